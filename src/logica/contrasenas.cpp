/*
 * Creates and checks bcrypt hashes with libxcrypt. Hashing and checking both pass the text through
 * preparar and then cifrar, so they apply the same NUL rule and the same 72-byte cut; only the
 * path for new passwords refuses longer ones beforehand. Refusals and library failures are thrown
 * as ErrorContrasena, whereas a wrong password is simply false.
 */
#include "logica/contrasenas.hpp"

#include <crypt.h>

#include <memory>

namespace logica {
namespace {

// bcrypt's cost is an exponent: 12 means 2^12 = 4096 rounds. Each hash carries its own cost, so
// changing this affects only hashes made afterwards and the stored ones can still be checked.
constexpr unsigned long kCoste = 12;

std::string preparar(std::string_view contrasena) {
    // The whole text is searched before it is cut, so a NUL beyond byte 72 is refused too.
    if (contrasena.find('\0') != std::string_view::npos) {
        throw ErrorContrasena("La contrasena no puede contener el caracter nulo");
    }
    return std::string(contrasena.substr(0, LONGITUD_MAXIMA_CONTRASENA));
}

// crypt_rn with its scratch area on the heap (it is about 32 KB).
std::string cifrar(const std::string& frase, const char* ajuste) {
    // make_unique also zeroes the structure, which crypt_rn needs before its first use.
    auto datos = std::make_unique<crypt_data>();
    const char* resultado = crypt_rn(frase.c_str(), ajuste, datos.get(), sizeof(crypt_data));
    if (resultado == nullptr || resultado[0] == '*') {
        throw ErrorContrasena("Invalid salt");
    }
    // The result points into datos, so it must be copied into the returned string before datos is
    // released on return.
    return resultado;
}

// Compares without stopping at the first difference.
bool iguales(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diferencia = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // A XOR is zero only for equal bytes, and the OR keeps every bit that ever differed, so
        // one difference anywhere leaves a value other than zero.
        diferencia |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diferencia == 0;
}

}  // namespace

bool contrasena_cabe(std::string_view contrasena) {
    return contrasena.size() <= LONGITUD_MAXIMA_CONTRASENA;
}

std::string _hash_contrasena(std::string_view contrasena) {
    if (!contrasena_cabe(contrasena)) {
        throw ErrorContrasena(TEXTO_CONTRASENA_LARGA);
    }
    // The length is already known to fit, so the cut made by the shared function has no effect on
    // this path.
    return _hash_contrasena_heredada(contrasena);
}

std::string _hash_contrasena_heredada(std::string_view contrasena) {
    std::string frase = preparar(contrasena);
    char ajuste[CRYPT_GENSALT_OUTPUT_SIZE];
    // With a null pointer and 0 as the random bytes, libxcrypt takes them from the operating
    // system, so two hashes of the same password differ.
    if (crypt_gensalt_rn("$2b$", kCoste, nullptr, 0, ajuste, sizeof ajuste) == nullptr) {
        throw ErrorContrasena("No se pudo generar la sal de bcrypt");
    }
    return cifrar(frase, ajuste);
}

bool _es_hash_bcrypt(std::string_view almacenado) {
    return almacenado.starts_with("$2a$") || almacenado.starts_with("$2b$") ||
           almacenado.starts_with("$2y$");
}

bool verificar_contrasena(std::string_view contrasena, std::string_view hash) {
    std::string frase = preparar(contrasena);
    // A bcrypt hash has 60 characters: 7 for a prefix such as "$2b$12$", 22 of salt and 31 of
    // digest. Anything else throws, so callers must be ready for an exception as well as for
    // false.
    if (!_es_hash_bcrypt(hash) || hash.size() != 60) {
        throw ErrorContrasena("Invalid salt");
    }
    // The stored hash serves as the setting, since it begins with the variant, cost and salt to
    // repeat; the same password then yields the same 60 characters. The std::string copy supplies
    // the terminating NUL that a string_view does not promise.
    return iguales(cifrar(frase, std::string(hash).c_str()), hash);
}

}  // namespace logica
