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

namespace {

bool es_fondara(Display* pantalla, Window ventana) {
    XClassHint clase{};
    if (!XGetClassHint(pantalla, ventana, &clase)) {
        return false;
    }
    bool si = clase.res_name && std::strcmp(clase.res_name, "fondara") == 0;
    XFree(clase.res_name);
    XFree(clase.res_class);
    return si;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "uso: medir_arranque PROGRAMA [ARGUMENTOS...]\n";
        return 2;
    }
    Display* pantalla = XOpenDisplay(nullptr);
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
    XCloseDisplay(pantalla);
    return 0;
}
