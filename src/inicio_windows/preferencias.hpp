#pragma once
// The per-user preferences file: "Fondara Personales/preferencias.json" under the user's
// configuration folder ($APPDATA when set, else $XDG_CONFIG_HOME, else ~/.config).
//
// The file is one JSON object. Every rewrite reads it afresh, overlays the changes (keys kept
// in place, new ones appended, unknown ones carried over), writes the whole object to
// preferencias.tmp beside it and renames that onto the file, so a reader never sees half a
// file. Rewrites from any thread are serialised by one lock held from the read to the rename.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "inicio_windows/errores.hpp"

namespace inicio_windows {

using Preferencias = nlohmann::ordered_json;

// The file, fixed the first time it is asked for (or by the test seam below).
std::filesystem::path RUTA_PREFERENCIAS();
// Test seam: the folder that holds "Fondara Personales"; no value returns to the environment's.
void fijar_carpeta_preferencias(std::optional<std::filesystem::path> carpeta);

// The object in the file; an empty object when there is no file. Throws ErrorDatos with
// "No se pudieron leer las preferencias: {detalle}" (unreadable, not JSON) or "El archivo de
// preferencias debe contener un objeto JSON.".
Preferencias leer_preferencias();

// Overlays `cambios` (an object) on the file and rewrites it. Throws what leer_preferencias
// throws, writing nothing, or ErrorSistema "No se pudieron guardar las preferencias: {detalle}".
void guardar_preferencias(const Preferencias& cambios);

// `cuenta_recordatorios_id` when it is a JSON integer above zero; otherwise no value.
std::optional<std::int64_t> obtener_cuenta_recordatorios();

// Throws ErrorDatos "El identificador de cuenta debe ser un entero positivo." for an id below 1.
void guardar_cuenta_recordatorios(std::int64_t cuenta_id);

// The written form: two-space indent, one member per line, UTF-8 unescaped, no final newline.
std::string texto_preferencias(const Preferencias& preferencias);

}  // namespace inicio_windows
