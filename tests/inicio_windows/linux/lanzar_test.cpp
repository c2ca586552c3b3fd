// A desktop reads the autostart command back: GLib's launcher (what GNOME, Xfce and others
// use) starts the program from it, whatever the executable's folder is called.

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "inicio_windows/autostart.hpp"

namespace {

namespace fs = std::filesystem;

// How the program at `programa` is started by an entry with the command built for it: its
// path and arguments, one a line.
std::string arranque_visto(const fs::path& base, const fs::path& programa) {
    fs::create_directories(programa.parent_path());
    fs::path salida = base / "salida.txt";
    fs::remove(salida);
    std::ofstream(programa) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$FONDARA_SALIDA\"\n";
    fs::permissions(programa, fs::perms::owner_all);
    ::setenv("FONDARA_SALIDA", salida.c_str(), 1);

    std::string comando = inicio_windows::crear_comando_inicio(programa);
    fs::path entrada = base / "prueba.desktop";
    std::ofstream(entrada) << "[Desktop Entry]\nType=Application\nName=Fondara Personales\nExec="
                           << comando << "\n";
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entrada.c_str());
    if (!info) {
        return "entrada rechazada: " + comando;
    }
    GError* error = nullptr;
    bool lanzado = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
    std::string motivo = error ? error->message : "";
    g_clear_error(&error);
    g_object_unref(info);
    if (!lanzado) {
        return "no se lanzo: " + motivo;
    }
    std::string visto;
    for (int i = 0; i < 500 && std::count(visto.begin(), visto.end(), '\n') < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream archivo(salida);
        visto.assign(std::istreambuf_iterator<char>(archivo), {});
    }
    return visto;
}

TEST(LanzarEntrada, CarpetasConTodoTipoDeCaracteresArrancanIgual) {
    std::string plantilla = (fs::temp_directory_path() / "fondara-lanzar-XXXXXX").string();
    ASSERT_NE(::mkdtemp(plantilla.data()), nullptr);
    fs::path base = plantilla;
    for (const char* carpeta :
         {"Mis cosas \"raras\" 'x' `y` \\ $HOME ñandú; (a) & b\t<c>", "Con 100% y $PATH"}) {
        fs::path programa = base / carpeta / "fondara";
        EXPECT_EQ(arranque_visto(base, programa), programa.string() + "\n--start-minimized\n");
    }
    ::unsetenv("FONDARA_SALIDA");
    fs::remove_all(base);
}

}  // namespace
