// Fondara: personal finances on the desktop.

#include <iostream>
#include <string>
#include <vector>

#include "app/arranque.hpp"

int main(int argc, char** argv) {
    try {
        return app::arrancar(std::vector<std::string>(argv, argv + argc));
    } catch (const std::exception& e) {
        // Before the window exists there is nowhere else to say it.
        std::cerr << "Fondara no pudo iniciar: " << e.what() << "\n";
        return 1;
    }
}
