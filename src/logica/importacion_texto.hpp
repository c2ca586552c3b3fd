#pragma once
// Text handling shared by the statement readers: the refusals every reader makes before
// parsing, the conversion of a file's text to UTF-8, and the cleaning of descriptions.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "logica/importacion_lectores.hpp"

namespace logica::importacion {

// A reader's answer that refuses the file: the message and no movement.
LecturaImportacion lectura_fallida(std::string mensaje);

// The refusal of a file with more records than LIMITE_MOVIMIENTOS_IMPORTACION.
std::string demasiados_movimientos();

// Adds the movement of a signed amount to `lectura`: the sign gives the kind, and a zero amount
// is only counted in `omitidos`. The description is the first of `textos` with anything in it
// once cleaned, else DESCRIPCION_SIN_TEXTO.
void proponer(LecturaImportacion& lectura, std::string fecha, double importe,
              std::initializer_list<std::string_view> textos,
              std::optional<std::string> referencia = std::nullopt);

// Why the bytes cannot be a text statement at all (too large, empty, a spreadsheet, a ZIP, a
// PDF, another binary file), in Spanish; "" when they may be one.
std::string rechazo_previo(std::string_view bytes);

// The file's text in UTF-8, once rechazo_previo has nothing against it: a UTF-8 BOM is dropped,
// UTF-16 with BOM is converted, valid UTF-8 is kept, anything else is read as Windows-1252.
// Nothing, with `error` set, when the bytes are in none of those or hold control characters no text
// file has.
std::optional<std::string> texto_utf8(std::string_view bytes, std::string& error);

std::string_view recortar(std::string_view texto);

// A description as the program stores it: control characters and runs of blanks become one
// space, ends trimmed. Empty when the text had nothing else.
std::string limpiar_descripcion(std::string_view texto);

// The tails of the readers' messages about one bad value, which they quote cleaned and cut to
// a readable length: "la fecha \"20241345\" no es una fecha válida."
std::string fecha_no_valida(std::string_view valor);
std::string citado(std::string_view valor);
std::string importe_no_valido(std::string_view valor);

// Lower case, the accented Latin letters folded to their base letter, blanks collapsed and
// ends trimmed: the form in which header names are compared and remembered.
std::string normalizar_nombre(std::string_view texto);

}  // namespace logica::importacion
