# Everything with a window: the Tk layer, the design system, the application and its tests.
# Included from the top CMakeLists.txt.

if(WIN32)
    # Tcl/Tk's own Windows build installs no pkg-config files: its headers and import libraries.
    find_path(FONDARA_TK_INCLUDE tk.h REQUIRED)
    find_library(FONDARA_TCL_LIB NAMES tcl86 tcl86t REQUIRED)
    find_library(FONDARA_TK_LIB NAMES tk86 tk86t REQUIRED)
    add_library(PkgConfig::TK INTERFACE IMPORTED)
    target_include_directories(PkgConfig::TK INTERFACE ${FONDARA_TK_INCLUDE})
    target_link_libraries(PkgConfig::TK INTERFACE ${FONDARA_TK_LIB} ${FONDARA_TCL_LIB})
else()
    pkg_check_modules(TK REQUIRED IMPORTED_TARGET tk)
endif()
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)

# The desktop services of each system: src/app/linux (X11, D-Bus tray, libnotify) or
# src/app/windows (the Win32 shell, the desktop window manager and the Windows Runtime toasts).
file(GLOB FONDARA_UI_FUENTES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/tk/*.cpp
    ${CMAKE_SOURCE_DIR}/src/estilos/*.cpp
    ${CMAKE_SOURCE_DIR}/src/app/*.cpp
    ${CMAKE_SOURCE_DIR}/src/app/${FONDARA_SO}/*.cpp)
list(REMOVE_ITEM FONDARA_UI_FUENTES ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
add_library(fondara_ui STATIC ${FONDARA_UI_FUENTES})
target_include_directories(fondara_ui PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(fondara_ui PUBLIC fondara_core fondara_guardia fondara_graficas fondara_inicio
                      PkgConfig::TK PkgConfig::CAIRO)
if(WIN32)
    target_link_libraries(fondara_ui PUBLIC dwmapi shell32 user32 runtimeobject)
else()
    pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
    pkg_check_modules(NOTIFY REQUIRED IMPORTED_TARGET libnotify)
    pkg_check_modules(DBUSMENU REQUIRED IMPORTED_TARGET dbusmenu-glib-0.4)
    pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb cairo-xcb)
    target_link_libraries(fondara_ui PUBLIC PkgConfig::X11 PkgConfig::NOTIFY PkgConfig::DBUSMENU
                          PkgConfig::XCB)
    # Tk's own window record, for the input contexts of windows that never take the keyboard
    # (src/tk/widget.cpp); its headers come with Tk's development files.
    pkg_get_variable(FONDARA_TK_INCLUDEDIR tk includedir)
    set(FONDARA_TK_PRIVADO ${FONDARA_TK_INCLUDEDIR}/tk-private/generic
                           ${FONDARA_TK_INCLUDEDIR}/tk-private/unix)
    target_include_directories(fondara_ui SYSTEM PRIVATE ${FONDARA_TK_PRIVADO})
    target_compile_definitions(fondara_ui PRIVATE FONDARA_TK_X11=1)
endif()
# Widget options are passed as designated initializers that leave the other members at their
# defaults; GCC 12 warns about every omitted member, which here is the point.
target_compile_options(fondara_ui PUBLIC -Wno-missing-field-initializers)

# The icon: drawn by our own generator. `cmake --build build --target iconos` rewrites the
# copies kept in resources/; the build copies those beside the program.
add_executable(generar_icono ${CMAKE_SOURCE_DIR}/tools/generar_icono.cpp)
target_link_libraries(generar_icono PRIVATE PkgConfig::CAIRO)
add_custom_target(iconos
    COMMAND generar_icono ${CMAKE_SOURCE_DIR}/resources
    COMMENT "Dibujando resources/fondara.ico y fondara.png")

# The program sits in the build folder's root, so config.ini, datos.db and app_error.log lie
# beside it, and its own files in resources/ next to it.
add_executable(fondara ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
target_link_libraries(fondara PRIVATE fondara_ui)
if(WIN32)
    # A window program (no console) with its icon, and a manifest that makes the narrow
    # system calls speak UTF-8 like the rest of the program.
    set(FONDARA_RC ${CMAKE_BINARY_DIR}/fondara.rc)
    file(WRITE ${FONDARA_RC}
        "#include <winuser.h>\n"
        "1 ICON \"${CMAKE_SOURCE_DIR}/resources/fondara.ico\"\n"
        "1 RT_MANIFEST \"${CMAKE_SOURCE_DIR}/resources/fondara.manifest\"\n")
    target_sources(fondara PRIVATE ${FONDARA_RC})
    set_target_properties(fondara PROPERTIES WIN32_EXECUTABLE ON)
endif()
set_target_properties(fondara PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
file(GLOB FONDARA_RECURSOS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.png
    ${CMAKE_SOURCE_DIR}/resources/*.ico)
foreach(recurso ${FONDARA_RECURSOS})
    get_filename_component(nombre ${recurso} NAME)
    configure_file(${recurso} ${CMAKE_BINARY_DIR}/resources/${nombre} COPYONLY)
endforeach()

if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# GUI tests: the real screens under Xvfb (scripts/test provides the display).
file(GLOB FONDARA_UI_PRUEBAS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/ui/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/ui/${FONDARA_SO}/*.cpp)
add_executable(fondara_ui_tests ${FONDARA_UI_PRUEBAS} ${CMAKE_SOURCE_DIR}/tests/core/entorno.cpp)
set_target_properties(fondara_ui_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_include_directories(fondara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(fondara_ui_tests PRIVATE fondara_ui GTest::gtest GTest::gmock GTest::gtest_main)
target_compile_definitions(fondara_ui_tests PRIVATE
    FONDARA_FUENTE_SIMBOLOS="${FONDARA_FUENTE_SIMBOLOS}")
if(NOT WIN32)
    target_include_directories(fondara_ui_tests SYSTEM PRIVATE ${FONDARA_TK_PRIVADO})
endif()
# Tcl/Tk and fontconfig keep allocations until exit that are not ours to free.
set(FONDARA_UI_LSAN "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/ui/lsan.supp:print_suppressions=0")
# Tests of where the display's keyboard focus goes: another test's window taking it at the same
# moment would answer for them, so they run with nothing else beside them.
set(FONDARA_UI_FOCO "Errores.CadaCajaTomaElTecladoAlAparecerYEscapeLaCierra")
# Under Wine, Tk's message boxes are the system's own, which the tests cannot answer.
if(WIN32)
    set(FONDARA_FILTRO_UI "-Errores.LasCajasDeTkHablanEspanol:${FONDARA_UI_FOCO}")
else()
    set(FONDARA_FILTRO_UI "-${FONDARA_UI_FOCO}")
    gtest_discover_tests(fondara_ui_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${FONDARA_ESPERA_LISTA} TEST_FILTER "${FONDARA_UI_FOCO}"
        PROPERTIES RUN_SERIAL TRUE ENVIRONMENT "${FONDARA_UI_LSAN}")
endif()
# Under Wine, two test programs with windows at once make each other's window sizes and focus
# come late: there the GUI tests run one at a time, while the windowless tests run beside them.
if(WIN32)
    set(FONDARA_UI_BLOQUEO RESOURCE_LOCK ventanas_wine)
endif()
gtest_discover_tests(fondara_ui_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${FONDARA_ESPERA_LISTA} TEST_FILTER "${FONDARA_FILTRO_UI}"
    PROPERTIES ENVIRONMENT "${FONDARA_UI_LSAN}" ${FONDARA_UI_BLOQUEO})

# Start-up time to the mapped window (tools/medir.sh runs it under Xvfb).
if(NOT WIN32)
    add_executable(medir_arranque ${CMAKE_SOURCE_DIR}/tools/medir_arranque.cpp)
    target_link_libraries(medir_arranque PRIVATE fondara_guardia PkgConfig::X11)
endif()
