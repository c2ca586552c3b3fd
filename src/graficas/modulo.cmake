# Charts of our own: figures laid out and drawn with cairo and pango into images in memory.
# Knows nothing of Tk or of the accounts. Included from the top CMakeLists.txt.

pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
# Glyph outlines read straight from a font file.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

# The font the pictographs are drawn from where the system cannot draw them (the program carries
# it on Windows); the tests read it where the build machine has it.
execute_process(COMMAND fc-match -f "%{file}" Symbola OUTPUT_VARIABLE FONDARA_FUENTE_SIMBOLOS
    OUTPUT_STRIP_TRAILING_WHITESPACE)

file(GLOB FONDARA_GRAFICAS_FUENTES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/graficas/*.cpp)
add_library(fondara_graficas STATIC ${FONDARA_GRAFICAS_FUENTES})
target_include_directories(fondara_graficas PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(fondara_graficas PUBLIC fondara_plataforma PkgConfig::CAIRO PkgConfig::PANGOCAIRO
    PkgConfig::FREETYPE)

if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Display-free tests: charts drawn into images and read back.
file(GLOB FONDARA_GRAFICAS_PRUEBAS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/graficas/*.cpp)
if(FONDARA_GRAFICAS_PRUEBAS)
    add_executable(fondara_graficas_tests ${FONDARA_GRAFICAS_PRUEBAS})
    target_include_directories(fondara_graficas_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(fondara_graficas_tests PRIVATE
        FONDARA_FUENTE_SIMBOLOS="${FONDARA_FUENTE_SIMBOLOS}")
    target_link_libraries(fondara_graficas_tests PRIVATE fondara_graficas GTest::gtest
                          GTest::gtest_main)
    # fontconfig and pango keep caches until exit that are not ours to free.
    gtest_discover_tests(fondara_graficas_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${FONDARA_ESPERA_LISTA}
        PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/ui/lsan.supp:print_suppressions=0")
endif()
