// The second copy's last resort: find the first copy's top-level Tk window among the desktop's
// windows and bring it forward.

#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "plataforma/windows/texto_ancho.hpp"
#include "single_instance/candidatas.hpp"
#include "single_instance/single_instance.hpp"

namespace single_instance {
namespace {

// The class of Tk's top-level frame windows.
constexpr wchar_t CLASE_TK[] = L"TkTopLevel";
constexpr int LARGO_CLASE = 128;
constexpr DWORD LARGO_RUTA = 32768;

struct Busqueda {
    DWORD propio;
    std::string nombre;  // the executable's file name, as asked
    std::vector<Candidata> candidatas;
};

// The process image's path, or an empty text when the process cannot be asked.
std::wstring imagen_de_proceso(DWORD proceso) {
    HANDLE abierto = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, proceso);
    if (!abierto) {
        return {};
    }
    std::wstring ruta(LARGO_RUTA, L'\0');
    DWORD largo = LARGO_RUTA;
    const bool leida = ::QueryFullProcessImageNameW(abierto, 0, ruta.data(), &largo);
    ::CloseHandle(abierto);
    return leida ? ruta.substr(0, largo) : std::wstring();
}

std::string titulo_de(HWND ventana) {
    const int largo = ::GetWindowTextLengthW(ventana);
    std::wstring titulo(static_cast<std::size_t>(largo) + 1, L'\0');
    const int leidos = ::GetWindowTextW(ventana, titulo.data(), largo + 1);
    titulo.resize(static_cast<std::size_t>(std::max(leidos, 0)));
    return plataforma::a_utf8(titulo);
}

// One window of EnumWindows; always goes on with the next one.
BOOL CALLBACK mirar_ventana(HWND ventana, LPARAM dato) {
    auto& busqueda = *reinterpret_cast<Busqueda*>(dato);
    DWORD proceso = 0;
    ::GetWindowThreadProcessId(ventana, &proceso);
    if (proceso == busqueda.propio) {
        return TRUE;
    }
    wchar_t clase[LARGO_CLASE] = {};
    if (::GetClassNameW(ventana, clase, LARGO_CLASE) == 0 ||
        std::wstring_view(clase) != CLASE_TK) {
        return TRUE;
    }
    const std::wstring imagen = imagen_de_proceso(proceso);
    if (imagen.empty() || !mismo_ejecutable(plataforma::a_utf8(imagen), busqueda.nombre)) {
        return TRUE;
    }
    busqueda.candidatas.push_back(
        {reinterpret_cast<std::uintptr_t>(ventana), titulo_de(ventana)});
    return TRUE;
}

bool levantar(HWND ventana) {
    ::ShowWindow(ventana, SW_RESTORE);
    ::BringWindowToTop(ventana);
    ::SetForegroundWindow(ventana);
    return ::IsWindowVisible(ventana);
}

}  // namespace

bool activate_existing_window(const std::string& executable_name,
                              const std::string& preferred_title) {
    Busqueda busqueda{::GetCurrentProcessId(), executable_name, {}};
    if (!::EnumWindows(mirar_ventana, reinterpret_cast<LPARAM>(&busqueda))) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "EnumWindows");
    }
    ordenar_candidatas(busqueda.candidatas, preferred_title);
    return std::any_of(busqueda.candidatas.begin(), busqueda.candidatas.end(),
                       [](const Candidata& c) {
                           return levantar(reinterpret_cast<HWND>(c.ventana));
                       });
}

}  // namespace single_instance
