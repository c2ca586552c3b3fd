# Preferences file and start at login. Included from the top CMakeLists.txt.

find_package(nlohmann_json REQUIRED)

file(GLOB FONDARA_INICIO_FUENTES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/inicio_windows/*.cpp
    ${CMAKE_SOURCE_DIR}/src/inicio_windows/${FONDARA_SO}/*.cpp)
add_library(fondara_inicio STATIC ${FONDARA_INICIO_FUENTES})
target_include_directories(fondara_inicio PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(fondara_inicio PUBLIC fondara_plataforma nlohmann_json::nlohmann_json)
if(WIN32)
    target_link_libraries(fondara_inicio PRIVATE advapi32)
endif()

if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

file(GLOB FONDARA_INICIO_PRUEBAS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/inicio_windows/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/inicio_windows/${FONDARA_SO}/*.cpp)
add_executable(fondara_inicio_tests ${FONDARA_INICIO_PRUEBAS})
target_link_libraries(fondara_inicio_tests PRIVATE fondara_inicio GTest::gtest GTest::gtest_main)
if(NOT WIN32)
    # The tests start the autostart entry the way a desktop does, through GIO.
    pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-unix-2.0)
    target_link_libraries(fondara_inicio_tests PRIVATE PkgConfig::GIO)
endif()
gtest_discover_tests(fondara_inicio_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${FONDARA_ESPERA_LISTA})
