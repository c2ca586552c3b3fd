// The dark title bar of Windows 10 (build 17763) and later, through the desktop window manager.

#include <windows.h>

#include <dwmapi.h>

#include <iostream>
#include <string>

#include "app/arranque.hpp"
#include "app/estado.hpp"

namespace app {
namespace {

constexpr DWORD PRIMERA_VERSION_OSCURA = 17763;
constexpr DWORD ATRIBUTO_OSCURO = 20;          // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr DWORD ATRIBUTO_OSCURO_ANTERIOR = 19;  // the same before Windows 10 20H1

// The true build number: GetVersionEx answers what the manifest claims, RtlGetVersion does not.
DWORD numero_de_compilacion() {
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    auto leer = ntdll ? reinterpret_cast<RtlGetVersion>(
                            reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                      : nullptr;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    return leer && leer(&version) == 0 ? version.dwBuildNumber : 0;
}

// The frame Windows draws around Tk's top-level window ("wm frame" gives it in hexadecimal).
HWND ventana_principal() {
    const std::string marco = app().tk->llamar({"wm", "frame", "."}).texto();
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(marco, nullptr, 16)));
}

}  // namespace

void dark_titlebar() {
    if (numero_de_compilacion() < PRIMERA_VERSION_OSCURA) {
        return;
    }
    const HWND ventana = ventana_principal();
    const BOOL uno = TRUE;
    for (DWORD atributo : {ATRIBUTO_OSCURO, ATRIBUTO_OSCURO_ANTERIOR}) {
        if (::DwmSetWindowAttribute(ventana, atributo, &uno, sizeof uno) == S_OK) {
            return;
        }
    }
    std::cout << "Windows no pudo aplicar el tema oscuro a la barra de titulo." << std::endl;
}

}  // namespace app
