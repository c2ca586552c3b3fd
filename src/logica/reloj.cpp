/*
 * Answers the current local time and date from the system clock, or from one process-wide fixed
 * moment while fijar has set it.
 */
#include "logica/reloj.hpp"

#include <ctime>

#include "plataforma/archivos.hpp"

namespace logica::reloj {
namespace {

std::optional<Instante>& instante_fijado() {
    static std::optional<Instante> instante;
    return instante;
}

}  // namespace

Instante ahora() {
    if (instante_fijado()) {
        return *instante_fijado();
    }
    const std::tm local = plataforma::hora_local(std::time(nullptr));
    using namespace std::chrono;
    // std::tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
    auto dia = local_days{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
    return dia + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

std::chrono::year_month_day hoy() {
    return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(ahora())};
}

void fijar(std::optional<Instante> instante) {
    instante_fijado() = instante;
}

}  // namespace logica::reloj
