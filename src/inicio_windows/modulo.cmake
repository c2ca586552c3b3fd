# Preferences file and start at login. Included from the top CMakeLists.txt.

pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-unix-2.0)
find_package(nlohmann_json REQUIRED)

file(GLOB FONDARA_INICIO_FUENTES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/inicio_windows/*.cpp)
add_library(fondara_inicio STATIC ${FONDARA_INICIO_FUENTES})
target_include_directories(fondara_inicio PUBLIC ${CMAKE_SOURCE_DIR}/src)
# Files are replaced through the domain layer's one temporary-file writer.
target_link_libraries(fondara_inicio PUBLIC fondara_core nlohmann_json::nlohmann_json)

if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

file(GLOB FONDARA_INICIO_PRUEBAS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/inicio_windows/*.cpp)
add_executable(fondara_inicio_tests ${FONDARA_INICIO_PRUEBAS})
target_link_libraries(fondara_inicio_tests PRIVATE fondara_inicio PkgConfig::GIO GTest::gtest
                      GTest::gtest_main)
gtest_discover_tests(fondara_inicio_tests DISCOVERY_MODE PRE_TEST)
