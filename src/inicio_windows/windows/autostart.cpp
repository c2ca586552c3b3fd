// Start with Windows: the value "Fondara Personales" of HKEY_CURRENT_USER\...\Run, of type
// REG_SZ, holding the quoted path of the running executable and "--start-minimized".

#include <windows.h>

#include <string>
#include <system_error>

#include "inicio_windows/autostart.hpp"
#include "inicio_windows/entrada_inicio.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/windows/texto_ancho.hpp"

namespace inicio_windows {
namespace {

// Owns an open registry key.
class Clave {
  public:
    // Takes over a key that was opened successfully; callers check the status before building one.
    explicit Clave(HKEY clave) : clave_(clave) {}
    ~Clave() { ::RegCloseKey(clave_); }
    // A copy would close the same handle a second time.
    Clave(const Clave&) = delete;
    Clave& operator=(const Clave&) = delete;
    HKEY get() const { return clave_; }

  private:
    HKEY clave_;
};

// Registry functions return their error code instead of leaving it for GetLastError, so it is
// passed in. configurar_inicio_windows catches this exception and adds its own text.
[[noreturn]] void fallar(LSTATUS estado) {
    throw std::system_error(static_cast<int>(estado), std::system_category());
}

const std::wstring& ruta_run() {
    // Converted once, on the first call, and kept so that c_str() stays valid for the registry
    // calls.
    static const std::wstring ruta = plataforma::a_utf16(RUTA_RUN);
    return ruta;
}

const std::wstring& nombre_valor() {
    static const std::wstring nombre = plataforma::a_utf16(NOMBRE_REGISTRO);
    return nombre;
}

}  // namespace

std::string crear_comando_inicio(std::optional<std::filesystem::path> ejecutable) {
    const std::filesystem::path programa = ejecutable.value_or(plataforma::ruta_ejecutable());
    return unir_argumentos_windows({plataforma::texto_ruta(programa), "--start-minimized"});
}

std::optional<std::string> leer_entrada_inicio() {
    HKEY abierta = nullptr;
    LSTATUS estado = ::RegOpenKeyExW(HKEY_CURRENT_USER, ruta_run().c_str(), 0, KEY_QUERY_VALUE,
                                     &abierta);
    // A missing Run key means the same as a missing value: start at login is off.
    if (estado == ERROR_FILE_NOT_FOUND) {
        return std::nullopt;
    }
    if (estado != ERROR_SUCCESS) {
        throw ErrorSistema(std::system_category().message(static_cast<int>(estado)));
    }
    const Clave clave(abierta);
    DWORD tipo = 0;
    DWORD bytes = 0;
    // With no buffer, this call only reports the type and the size in bytes.
    estado = ::RegQueryValueExW(clave.get(), nombre_valor().c_str(), nullptr, &tipo, nullptr,
                                &bytes);
    if (estado == ERROR_FILE_NOT_FOUND) {
        return std::nullopt;
    }
    // Read again while the value grows under us (another copy rewriting it).
    std::wstring valor;
    // The first pass follows the successful size query. A successful read returns from inside, so
    // the loop repeats only on ERROR_MORE_DATA, when `bytes` already holds the larger size needed.
    while (estado == ERROR_SUCCESS || estado == ERROR_MORE_DATA) {
        // One character more than reported: a 20-byte value gets 11 characters, and 22 bytes are
        // offered to the call.
        valor.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(valor.size() * sizeof(wchar_t));
        estado = ::RegQueryValueExW(clave.get(), nombre_valor().c_str(), nullptr, &tipo,
                                    reinterpret_cast<BYTE*>(valor.data()), &bytes);
        if (estado == ERROR_SUCCESS) {
            // `bytes` now holds what was really read, so the spare characters are cut off.
            valor.resize(bytes / sizeof(wchar_t));
            // A REG_SZ usually carries its terminating NUL; the command does not.
            while (!valor.empty() && valor.back() == L'\0') {
                valor.pop_back();
            }
            // A value of another type exists but holds no command. The empty text tells it apart
            // from a missing value and never equals the built command, so estado_inicio_windows
            // answers false.
            return tipo == REG_SZ || tipo == REG_EXPAND_SZ ? plataforma::a_utf8(valor)
                                                            : std::string();
        }
    }
    // The value was deleted between the size query and the read, which counts as off.
    if (estado == ERROR_FILE_NOT_FOUND) {
        return std::nullopt;
    }
    throw ErrorSistema(std::system_category().message(static_cast<int>(estado)));
}

void escribir_entrada_inicio(const std::optional<std::string>& comando) {
    HKEY abierta = nullptr;
    // Opens the Run key or creates it when missing, so storing does not depend on the key being
    // there already.
    LSTATUS estado =
        ::RegCreateKeyExW(HKEY_CURRENT_USER, ruta_run().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, &abierta, nullptr);
    if (estado != ERROR_SUCCESS) {
        fallar(estado);
    }
    const Clave clave(abierta);
    if (!comando) {
        estado = ::RegDeleteValueW(clave.get(), nombre_valor().c_str());
        // Removing a value that is already gone succeeds, so turning start at login off twice is
        // no failure.
        if (estado != ERROR_SUCCESS && estado != ERROR_FILE_NOT_FOUND) {
            fallar(estado);
        }
        return;
    }
    const std::wstring valor = plataforma::a_utf16(*comando);
    // The size is in bytes and must include the terminating NUL: a two-character text takes (2 +
    // 1) * 2 = 6 bytes.
    estado = ::RegSetValueExW(clave.get(), nombre_valor().c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(valor.c_str()),
                              static_cast<DWORD>((valor.size() + 1) * sizeof(wchar_t)));
    if (estado != ERROR_SUCCESS) {
        fallar(estado);
    }
}

}  // namespace inicio_windows
