#pragma once
// bcrypt password hashes through libxcrypt.
//
// bcrypt reads at most 72 bytes, so a longer new password would sign in with any text sharing
// its first 72 bytes: new passwords longer than that are refused (ErrorContrasena with
// TEXTO_CONTRASENA_LARGA). Checking still cuts what is typed to 72 bytes, and so does the
// one-time upgrade of a plain password kept by older data, so such an account keeps signing in
// with the password it always had. A password holding a NUL byte is refused: bcrypt would
// silently stop reading at it.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace logica {

class ErrorContrasena : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t LONGITUD_MAXIMA_CONTRASENA = 72;
// What the user is told when a new password is too long.
inline constexpr const char* TEXTO_CONTRASENA_LARGA =
    "La contrasena no puede tener mas de 72 bytes (las letras con acento y los simbolos "
    "ocupan 2 o mas).";

// True when `contrasena` fits in bcrypt's input.
bool contrasena_cabe(std::string_view contrasena);

// "$2b$", cost 12, a fresh random salt. Throws ErrorContrasena when refused (too long, NUL).
std::string _hash_contrasena(std::string_view contrasena);

// The same hash for a plain password already stored by older data: cut to 72 bytes instead of
// refused, as checking does.
std::string _hash_contrasena_heredada(std::string_view contrasena);

// True when the stored value begins with "$2a$", "$2b$" or "$2y$".
bool _es_hash_bcrypt(std::string_view almacenado);

// True when `contrasena` matches the bcrypt hash. Throws ErrorContrasena for a malformed hash
// or a refused password.
bool verificar_contrasena(std::string_view contrasena, std::string_view hash);

}  // namespace logica
