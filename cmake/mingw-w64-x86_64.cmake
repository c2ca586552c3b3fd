# Cross build for 64-bit Windows with mingw-w64 (POSIX threads model), against the dependency
# prefix that scripts/windows/dependencias builds:
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DFONDARA_WINDOWS_PREFIJO="$(scripts/windows/dependencias | tail -1)" ...
#
# The prefix may also come from the environment variable of the same name. Libraries, headers,
# CMake packages and pkg-config files are looked up in the prefix (and the mingw-w64 sysroot)
# only, never on the build machine; test programs run through Wine (scripts/windows/wine).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_fondara_triplete x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_fondara_triplete}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_fondara_triplete}-g++-posix)
set(CMAKE_RC_COMPILER ${_fondara_triplete}-windres)

if(NOT FONDARA_WINDOWS_PREFIJO AND DEFINED ENV{FONDARA_WINDOWS_PREFIJO})
    set(FONDARA_WINDOWS_PREFIJO "$ENV{FONDARA_WINDOWS_PREFIJO}")
endif()
set(FONDARA_WINDOWS_PREFIJO "${FONDARA_WINDOWS_PREFIJO}"
    CACHE PATH "Prefix with the Windows builds of the dependencies")
if(NOT FONDARA_WINDOWS_PREFIJO)
    message(FATAL_ERROR "FONDARA_WINDOWS_PREFIJO is not set: pass the prefix printed by "
                        "scripts/windows/dependencias")
endif()
# try_compile projects read this file again; hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FONDARA_WINDOWS_PREFIJO)

set(CMAKE_FIND_ROOT_PATH "${FONDARA_WINDOWS_PREFIJO}" /usr/${_fondara_triplete})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the prefix's .pc files alone; their prefix= lines name the prefix itself.
set(ENV{PKG_CONFIG_LIBDIR}
    "${FONDARA_WINDOWS_PREFIJO}/lib/pkgconfig:${FONDARA_WINDOWS_PREFIJO}/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# Test programs (CTest, gtest_discover_tests) run under Wine with the prefix's DLLs on the path.
get_filename_component(_fondara_wine "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env "FONDARA_WINDOWS_PREFIJO=${FONDARA_WINDOWS_PREFIJO}" "${_fondara_wine}")
