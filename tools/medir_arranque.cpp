// Measures how long the program takes from its start to its main window being mapped.
//
//   medir_arranque PROGRAM [ARGS...]
//
// Starts PROGRAM, waits for the first top-level window of class "fondara" to be mapped on the
// display and prints the milliseconds elapsed, the program's process id and the processor time
// the program had used by then, all its threads together ("ms pid cpu_ms"): on a busy machine
// the last still tells what the start itself costs. The program is left running, so that a
// script can go on using it and end it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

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

// Milliseconds of processor time the process has run, every thread summed (the first field of
// each thread's schedstat, in nanoseconds).
double cpu_ms(pid_t pid) {
    double total = 0;
    std::error_code error;
    for (const auto& hilo :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream estadistica(hilo.path() / "schedstat");
        double ns = 0;
        if (estadistica >> ns) {
            total += ns / 1e6;
        }
    }
    return total;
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
    std::cout << ms.count() << " " << hijo << " " << cpu_ms(hijo) << std::endl;
    return 0;
}
