// Measures how long the program takes from its start to its main window being mapped.
//
//   medir_arranque PROGRAM [ARGS...]
//
// Starts PROGRAM, waits for the first top-level window of class "fondara" to be mapped on the
// display and prints the milliseconds elapsed and the program's process id ("ms pid"). The
// program is left running, so that a script can go on using it and end it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iostream>

#include "single_instance/linux/x11.hpp"

namespace {

using single_instance::x11::MemoriaX;

bool es_fondara(Display* pantalla, Window ventana) {
    XClassHint clase{};
    if (!XGetClassHint(pantalla, ventana, &clase)) {
        return false;
    }
    MemoriaX<char> nombre(clase.res_name);
    MemoriaX<char> tipo(clase.res_class);
    return nombre && std::strcmp(nombre.get(), "fondara") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "uso: medir_arranque PROGRAMA [ARGUMENTOS...]\n";
        return 2;
    }
    single_instance::x11::Pantalla propia = single_instance::x11::abrir_pantalla();
    Display* pantalla = propia.get();
    if (!pantalla) {
        std::cerr << "sin pantalla\n";
        return 1;
    }
    XSelectInput(pantalla, DefaultRootWindow(pantalla), SubstructureNotifyMask);
    XSync(pantalla, False);
    auto inicio = std::chrono::steady_clock::now();
    pid_t hijo = fork();
    if (hijo == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    XEvent evento;
    for (;;) {
        XNextEvent(pantalla, &evento);
        if (evento.type == MapNotify && es_fondara(pantalla, evento.xmap.window)) {
            break;
        }
    }
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio);
    std::cout << ms.count() << " " << hijo << std::endl;
    return 0;
}
