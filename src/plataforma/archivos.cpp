#include "plataforma/archivos.hpp"

#include <random>

namespace plataforma {

std::string sufijo_aleatorio() {
    // The system's random source on every platform (getrandom, rand_s).
    std::random_device fuente;
    std::uniform_int_distribution<std::uint32_t> palabra;
    constexpr char cifras[] = "0123456789abcdef";
    std::string texto;
    for (int mitad = 0; mitad < 2; ++mitad) {
        std::uint32_t valor = palabra(fuente);
        for (int i = 0; i < 8; ++i, valor >>= 4) {
            texto += cifras[valor & 0xf];
        }
    }
    return texto;
}

}  // namespace plataforma
