#pragma once
// Categories of an account. Names are unique within an account when the letters A to Z are
// compared without regard to case.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conexion/sqlite.hpp"

namespace logica {

struct Categoria {
    std::int64_t id;
    std::string nombre;
    std::string comentario;
    std::int64_t cuenta_id;
};

inline constexpr std::array<std::string_view, 14> CATEGORIAS_POR_DEFECTO = {
    "Sueldo",         "Ingresos extra", "Vivienda",        "Alimentacion",
    "Transporte",     "Servicios",      "Salud",           "Educacion",
    "Deudas",         "Ahorro",         "Entretenimiento", "Ropa y cuidado personal",
    "Otros ingresos", "Otros gastos"};

// Inside the caller's transaction: the fourteen default categories, in order.
void _crear_categorias_por_defecto(conexion::CursorSQLite& cursor, std::int64_t cuenta_id);
// Inside the caller's transaction: the lowest id of a category of that name (A-Z folded), or a
// new category of that exact name.
std::int64_t _obtener_o_crear_categoria_id(conexion::CursorSQLite& cursor, std::int64_t cuenta_id,
                                           const std::string& nombre);

std::vector<Categoria> leer_categorias(std::int64_t cuenta_id);
// Inside the caller's transaction, by id; a database error reaches the caller.
std::vector<Categoria> _leer_categorias(conexion::CursorSQLite& cursor, std::int64_t cuenta_id);
bool agregar_categoria1(const std::string& nombre, std::int64_t cuenta_id);
bool editar_categoria(std::int64_t categoria_id, const std::string& nombre, std::int64_t cuenta_id);
// Clears the category from the account's movements, then deletes it.
bool eliminar_categoria(std::int64_t categoria_id, std::int64_t cuenta_id);

}  // namespace logica
