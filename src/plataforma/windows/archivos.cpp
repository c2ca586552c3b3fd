/*
 * Serves the platform functions through the wide Win32 calls, reporting most failures as
 * GetLastError codes in the system category. Paths cross into UTF-8 through a_utf16 and a_utf8.
 * ArchivoNuevo owns a handle from creation to flush; for a file written by name,
 * sincronizar_archivo comes before reemplazar_con, which puts it in the target's place. Whole-file
 * reads give detalle::leer_todo a callback around ReadFile.
 */
#include "plataforma/archivos.hpp"

#include <windows.h>

#include <shlobj.h>

#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "plataforma/lectura.hpp"
#include "plataforma/windows/texto_ancho.hpp"

namespace plataforma {
namespace {

// Callers fetch the code before any cleanup, because a later call such as CloseHandle may replace
// the thread's last error.
[[noreturn]] void fallar(DWORD numero, const std::filesystem::path& ruta) {
    throw std::system_error(static_cast<int>(numero), std::system_category(), texto_ruta(ruta));
}

HANDLE manejador_de(std::intptr_t valor) {
    return reinterpret_cast<HANDLE>(valor);
}

// The Windows codes that mean "already there" answer as the portable condition.
std::error_code codigo_creacion(DWORD numero) {
    // ArchivoDestino tries another random name only when the error equals std::errc::file_exists,
    // so both codes have to compare equal to it.
    if (numero == ERROR_FILE_EXISTS || numero == ERROR_ALREADY_EXISTS) {
        return std::make_error_code(std::errc::file_exists);
    }
    return {static_cast<int>(numero), std::system_category()};
}

}  // namespace

std::filesystem::path ruta_utf8(std::string_view texto) {
    return std::filesystem::path(a_utf16(texto));
}

std::string texto_ruta(const std::filesystem::path& ruta) {
    return a_utf8(ruta.native());
}

ArchivoNuevo::ArchivoNuevo(const std::filesystem::path& ruta)
    // CREATE_NEW fails on any existing name, a link included; the handle is not shared for
    // writing while it is open.
    : manejador_(reinterpret_cast<std::intptr_t>(::CreateFileW(ruta.c_str(), GENERIC_WRITE,
                                                               FILE_SHARE_READ, nullptr, CREATE_NEW,
                                                               FILE_ATTRIBUTE_NORMAL, nullptr))) {
    // CreateFileW signals failure with INVALID_HANDLE_VALUE, not null, so a null test would miss
    // it.
    if (manejador_de(manejador_) == INVALID_HANDLE_VALUE) {
        throw std::system_error(codigo_creacion(::GetLastError()), texto_ruta(ruta));
    }
}

ArchivoNuevo::~ArchivoNuevo() {
    if (manejador_de(manejador_) != INVALID_HANDLE_VALUE) {
        ::CloseHandle(manejador_de(manejador_));
    }
}

void ArchivoNuevo::escribir(std::string_view datos) {
    while (!datos.empty()) {
        // WriteFile takes a 32-bit count, so larger data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        const DWORD pedir = static_cast<DWORD>(std::min<std::size_t>(datos.size(), 1u << 30));
        DWORD escritos = 0;
        if (!::WriteFile(manejador_de(manejador_), datos.data(), pedir, &escritos, nullptr)) {
            throw std::system_error(static_cast<int>(::GetLastError()), std::system_category());
        }
        // Advances by what was really written, not by what was asked for.
        datos.remove_prefix(escritos);
    }
}

void ArchivoNuevo::cerrar_sincronizado() {
    // The member becomes INVALID_HANDLE_VALUE before anything can throw, which stops the
    // destructor from closing the handle twice.
    HANDLE archivo = manejador_de(
        std::exchange(manejador_, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)));
    const bool sincronizado = ::FlushFileBuffers(archivo);
    // Kept before CloseHandle can overwrite it. If the flush worked and only the close failed, the
    // code is fetched afresh below.
    const DWORD numero = ::GetLastError();
    const bool cerrado = ::CloseHandle(archivo);
    if (!sincronizado || !cerrado) {
        throw std::system_error(static_cast<int>(sincronizado ? ::GetLastError() : numero),
                                std::system_category());
    }
}

std::FILE* abrir_flujo(const std::filesystem::path& ruta, const char* modo) {
    // Widens the mode one char at a time, which is enough for ASCII modes such as "rb".
    const std::wstring modo_ancho(modo, modo + std::char_traits<char>::length(modo));
    return ::_wfopen(ruta.c_str(), modo_ancho.c_str());
}

std::optional<std::string> leer_archivo_regular(const std::filesystem::path& ruta,
                                                std::size_t maximo) {
    // Sharing everything lets the file be read while another process holds it open for writing,
    // and lets others rename or delete it meanwhile.
    HANDLE archivo = ::CreateFileW(ruta.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (archivo == INVALID_HANDLE_VALUE) {
        const DWORD numero = ::GetLastError();
        // The second code covers a missing folder on the way to the file; both count as no file.
        if (numero == ERROR_FILE_NOT_FOUND || numero == ERROR_PATH_NOT_FOUND) {
            return std::nullopt;
        }
        fallar(numero, ruta);
    }
    // Closes the handle on every way out, exceptions included.
    struct Cerrar {
        HANDLE archivo;
        ~Cerrar() { ::CloseHandle(archivo); }
    } cerrar{archivo};
    // A pipe or a device opened by name would block the read.
    if (::GetFileType(archivo) != FILE_TYPE_DISK) {
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                texto_ruta(ruta));
    }
    LARGE_INTEGER tamano{};
    if (!::GetFileSizeEx(archivo, &tamano)) {
        fallar(::GetLastError(), ruta);
    }
    // The reported size only sets the first buffer; the end is found when ReadFile succeeds with 0
    // bytes.
    return detalle::leer_todo(
        static_cast<std::size_t>(tamano.QuadPart), maximo, ruta,
        [&](char* destino, std::size_t cuanto) {
            DWORD leidos = 0;
            // The cast cannot truncate: leer_todo asks for at most kBloqueMaximo, 2^30 bytes.
            if (!::ReadFile(archivo, destino, static_cast<DWORD>(cuanto), &leidos, nullptr)) {
                fallar(::GetLastError(), ruta);
            }
            return static_cast<std::size_t>(leidos);
        });
}

void sincronizar_archivo(const std::filesystem::path& ruta) {
    // FlushFileBuffers requires a handle with write access, although nothing is written through
    // it.
    HANDLE archivo = ::CreateFileW(ruta.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (archivo == INVALID_HANDLE_VALUE) {
        fallar(::GetLastError(), ruta);
    }
    const bool sincronizado = ::FlushFileBuffers(archivo);
    // Saved because CloseHandle may change the last error.
    const DWORD numero = ::GetLastError();
    ::CloseHandle(archivo);
    if (!sincronizado) {
        fallar(numero, ruta);
    }
}

void reemplazar_con(const std::filesystem::path& origen, const std::filesystem::path& destino) {
    // Without MOVEFILE_REPLACE_EXISTING an existing target would make the move fail;
    // MOVEFILE_WRITE_THROUGH waits until the move is on disk. Copying is not allowed, so a move to
    // another volume fails instead of turning into a slow, divisible copy.
    if (!::MoveFileExW(origen.c_str(), destino.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        fallar(::GetLastError(), destino);
    }
}

std::tm hora_local(std::time_t segundos) {
    // The Windows localtime_s takes the result first and the time second, the reverse of the C
    // standard's order.
    std::tm local{};
    ::localtime_s(&local, &segundos);
    return local;
}

std::filesystem::path ruta_ejecutable() {
    std::vector<wchar_t> ruta(MAX_PATH);
    for (;;) {
        const DWORD largo =
            ::GetModuleFileNameW(nullptr, ruta.data(), static_cast<DWORD>(ruta.size()));
        if (largo == 0) {
            return {};
        }
        // A result that fits is shorter than the buffer, as the count leaves out the terminator. A
        // truncated one equals the buffer size, so the size doubles and the call is repeated: 260,
        // 520, 1040.
        if (largo < ruta.size()) {
            return std::filesystem::path(std::wstring(ruta.data(), largo));
        }
        ruta.resize(ruta.size() * 2);
    }
}

std::filesystem::path carpeta_configuracion_usuario() {
    // An empty variable is treated like an unset one.
    if (const wchar_t* appdata = ::_wgetenv(L"APPDATA"); appdata && *appdata) {
        return appdata;
    }
    // Starts null so that CoTaskMemFree, which accepts null, can run whether or not the lookup
    // succeeded. The path is copied before that, and stays empty on failure.
    PWSTR carpeta = nullptr;
    std::filesystem::path resultado;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &carpeta))) {
        resultado = carpeta;
    }
    ::CoTaskMemFree(carpeta);
    return resultado;
}

}  // namespace plataforma
