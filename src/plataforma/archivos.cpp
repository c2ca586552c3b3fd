#include "plataforma/archivos.hpp"

#include <algorithm>
#include <random>
#include <system_error>

#include "plataforma/lectura.hpp"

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

namespace detalle {

std::string leer_todo(std::size_t previsto, std::size_t maximo, const std::filesystem::path& ruta,
                      const LeerBloque& leer) {
    auto demasiado = [&] {
        throw std::system_error(std::make_error_code(std::errc::file_too_large), texto_ruta(ruta));
    };
    // One byte more than reported, so that the end shows in the next call when it did not grow.
    std::string texto(std::min(previsto, maximo) + 1, '\0');
    std::size_t usados = 0;
    for (;;) {
        if (usados == texto.size()) {
            if (usados > maximo) {
                demasiado();
            }
            texto.resize(std::max<std::size_t>(2 * usados, 8192));
        }
        const std::size_t leidos =
            leer(texto.data() + usados, std::min(texto.size() - usados, kBloqueMaximo));
        if (leidos == 0) {
            break;
        }
        usados += leidos;
        if (usados > maximo) {
            demasiado();
        }
    }
    texto.resize(usados);
    return texto;
}

}  // namespace detalle
}  // namespace plataforma
