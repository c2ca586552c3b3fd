#pragma once
// bcrypt password hashes through libxcrypt.
//
// Passwords longer than bcrypt's 72-byte input are cut to their first 72 bytes, both when
// hashing and when checking, so a long password always keeps working. A password holding a
// NUL byte is refused (ErrorContrasena): bcrypt would silently stop reading at it.

#include <stdexcept>
#include <string>
#include <string_view>

namespace logica {

class ErrorContrasena : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "$2b$", cost 12, a fresh random salt. Throws ErrorContrasena when refused.
std::string _hash_contrasena(std::string_view contrasena);

// True when the stored value begins with "$2a$", "$2b$" or "$2y$".
bool _es_hash_bcrypt(std::string_view almacenado);

// True when `contrasena` matches the bcrypt hash. Throws ErrorContrasena for a malformed hash
// or a refused password.
bool verificar_contrasena(std::string_view contrasena, std::string_view hash);

}  // namespace logica
