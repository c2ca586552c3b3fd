#pragma once
// Read-only sums and lists of an account's movements for the dashboard, the statistics screen
// and the cash-cut reports. Dates are read with SQLite's date functions: the calendar date
// written in `fecha` is the date used, and a fecha SQLite cannot read has no key (no value).
// On a database error each operation prints its one line and answers its empty result.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace logica {

inline constexpr const char* SIN_CATEGORIA = "Sin categoria";

struct TotalDia {
    std::optional<std::string> dia;
    double total;
    bool operator==(const TotalDia&) const = default;
};

struct TotalCategoria {
    std::string categoria;
    double total;
    bool operator==(const TotalCategoria&) const = default;
};

struct TotalCategoriaId {
    std::optional<std::int64_t> categoria_id;  // no value for the "Sin categoria" group
    std::string categoria;
    double total;
    bool operator==(const TotalCategoriaId&) const = default;
};

struct TotalesMes {
    std::optional<std::string> mes;
    double ingresos;
    double egresos;
    bool operator==(const TotalesMes&) const = default;
};

struct Totales {
    double ingresos = 0.0;
    double egresos = 0.0;
    bool operator==(const Totales&) const = default;
};

// A movement without its wallet columns.
struct MovimientoCorto {
    std::int64_t id;
    std::string nombre;
    std::string comentario;
    double cantidad;
    std::string tipo;
    std::optional<std::int64_t> categoria_id;
    std::int64_t cuenta_id;
    std::string fecha;
    std::optional<std::string> ticket_id;
    bool operator==(const MovimientoCorto&) const = default;
};

// Income plus expense of each day (transfers left out), by day ascending, a null day first.
std::vector<TotalDia> obtener_movimientos_por_fecha(std::int64_t cuenta_id);
// All-time expenses per category, largest first; expenses without a category, or whose
// category no longer exists, form one "Sin categoria" group.
std::vector<TotalCategoria> obtener_gastos_por_categoria(std::int64_t cuenta_id);
// Income and expense of each month that has any movement (transfers add zero), by month.
std::vector<TotalesMes> obtener_totales_por_mes(std::int64_t cuenta_id);
// The same rows for the months from `desde` to `hasta`, both included, reading only the
// movements that can fall in them (a chart of a few months over years of data).
std::vector<TotalesMes> obtener_totales_por_mes(std::int64_t cuenta_id,
                                                std::chrono::year_month desde,
                                                std::chrono::year_month hasta);
// Income and expense of the month "YYYY-MM" (zero-padded; "2026-3" matches nothing).
Totales obtener_resumen_mes(std::int64_t cuenta_id, const std::string& mes);
// The month's expenses per category, largest first.
std::vector<TotalCategoriaId> obtener_gastos_categoria_mes(std::int64_t cuenta_id,
                                                           const std::string& mes);
// The month's expenses of one category (without a category when no value), newest first.
std::vector<MovimientoCorto> obtener_movimientos_categoria_mes(
    std::int64_t cuenta_id, std::optional<std::int64_t> categoria_id, const std::string& mes);
// Income and expense of a year (2026 and "2026" alike).
Totales obtener_totales_anio(std::int64_t cuenta_id, std::int64_t anio);
Totales obtener_totales_anio(std::int64_t cuenta_id, const std::string& anio);
// Income and expense of the days from `desde` to `hasta`, both included; each bound is reduced
// to its day, so "2026-03-01 18:00:00" means the whole of 2026-03-01.
Totales obtener_totales_periodo(std::int64_t cuenta_id, const std::string& desde,
                                const std::string& hasta);
// Movements of every kind of those days, by fecha ascending.
std::vector<MovimientoCorto> obtener_movimientos_periodo(std::int64_t cuenta_id,
                                                         const std::string& desde,
                                                         const std::string& hasta);

}  // namespace logica
