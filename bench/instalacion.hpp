#pragma once
// A generated installation in a temporary folder: two accounts of 100,000 movements each over
// three years, 10 wallets, the 14 default categories, transfers, 40 budgets, 50 recurring
// payments and 20 goals with 2,000 contributions per account.

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

// The clock's "now" while the benchmarks run; the data ends on this day.
inline constexpr int kAnio = 2026;
inline constexpr unsigned kMes = 12;
inline constexpr unsigned kDia = 15;

struct Instalacion {
    std::filesystem::path base;
    std::int64_t cuenta = 0;     // the account the benchmarks read
    std::int64_t cartera = 0;    // one of its wallets
    std::int64_t categoria = 0;  // one of its expense categories
    std::int64_t meta = 0;       // one of its goals
    std::string mes;             // the current month, "YYYY-MM"
};

// Creates the folder, points the program at it, fixes the clock and fills the database.
Instalacion crear_instalacion();
// Removes the folder and returns the program to its own folder and the system clock.
void borrar_instalacion(const Instalacion& instalacion);

}  // namespace bench
