# The single-instance guard: loopback server and client, and the desktop's window search (X11
# here, EnumWindows on Windows). Included from the top CMakeLists.txt.

file(GLOB FONDARA_GUARDIA_FUENTES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/single_instance/*.cpp
    ${CMAKE_SOURCE_DIR}/src/single_instance/${FONDARA_SO}/*.cpp)
add_library(fondara_guardia STATIC ${FONDARA_GUARDIA_FUENTES})
target_include_directories(fondara_guardia PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(fondara_guardia PUBLIC fondara_plataforma Threads::Threads)
if(WIN32)
    target_link_libraries(fondara_guardia PRIVATE ws2_32)
else()
    pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
    pkg_check_modules(XRES REQUIRED IMPORTED_TARGET xres)
    target_link_libraries(fondara_guardia PRIVATE PkgConfig::X11 PkgConfig::XRES)
endif()

# This file may be read before the top level looks for GoogleTest: find it here as well.
if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

file(GLOB FONDARA_GUARDIA_PRUEBAS CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/tests/single_instance/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/single_instance/${FONDARA_SO}/*.cpp)
add_executable(fondara_guardia_tests ${FONDARA_GUARDIA_PRUEBAS})
target_include_directories(fondara_guardia_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(fondara_guardia_tests PRIVATE fondara_guardia GTest::gtest GTest::gmock
                      GTest::gtest_main)
if(NOT WIN32)
    target_link_libraries(fondara_guardia_tests PRIVATE PkgConfig::X11)
endif()
gtest_discover_tests(fondara_guardia_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${FONDARA_ESPERA_LISTA})
