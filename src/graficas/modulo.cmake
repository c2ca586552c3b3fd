# Charts of our own: figures laid out and drawn with cairo and pango into images in memory.
# Knows nothing of Tk or of the accounts. Included from the top CMakeLists.txt.

pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)

file(GLOB FONDARA_GRAFICAS_FUENTES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/graficas/*.cpp)
add_library(fondara_graficas STATIC ${FONDARA_GRAFICAS_FUENTES})
target_include_directories(fondara_graficas PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(fondara_graficas PUBLIC fondara_plataforma PkgConfig::CAIRO PkgConfig::PANGOCAIRO)

if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Display-free tests: charts drawn into images and read back.
file(GLOB FONDARA_GRAFICAS_PRUEBAS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/graficas/*.cpp)
if(FONDARA_GRAFICAS_PRUEBAS)
    add_executable(fondara_graficas_tests ${FONDARA_GRAFICAS_PRUEBAS})
    target_include_directories(fondara_graficas_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(fondara_graficas_tests PRIVATE fondara_graficas GTest::gtest
                          GTest::gtest_main)
    # fontconfig and pango keep caches until exit that are not ours to free.
    gtest_discover_tests(fondara_graficas_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${FONDARA_ESPERA_LISTA}
        PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/ui/lsan.supp:print_suppressions=0")
endif()
