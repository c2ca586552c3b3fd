// The notification-area icon on Windows: Shell_NotifyIconW, served by a hidden window on a
// thread of its own with its own message loop. A click or a double click opens the window, the
// right button shows the menu ("Abrir Fondara" in bold as the default item, the check item
// "Iniciar con Windows", "Salir"), and the icon comes back whenever Explorer restarts.

#include "app/bandeja.hpp"

#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/arranque.hpp"
#include "app/bandeja_icono.hpp"
#include "app/bandeja_sistema.hpp"
#include "app/estado.hpp"

namespace app {
namespace {

constexpr UINT MENSAJE_ICONO = WM_APP + 1;
constexpr UINT MENSAJE_CAMBIAR_INICIO = WM_APP + 2;
constexpr UINT ID_ICONO = 1;
constexpr UINT_PTR ORDEN_ABRIR = 1;
constexpr UINT_PTR ORDEN_INICIO = 2;
constexpr UINT_PTR ORDEN_SALIR = 3;
constexpr wchar_t CLASE_VENTANA[] = L"FondaraBandeja";
constexpr wchar_t TITULO[] = L"Fondara Personales";
constexpr auto ESPERA_ARRANQUE = std::chrono::seconds(2);

// The tray image as an icon: 32-bit colour with straight alpha, rows top to bottom.
HICON crear_icono() {
    const std::vector<std::uint8_t> argb = _crear_imagen_bandeja();
    BITMAPV5HEADER cabecera{};
    cabecera.bV5Size = sizeof cabecera;
    cabecera.bV5Width = LADO_IMAGEN_BANDEJA;
    cabecera.bV5Height = -LADO_IMAGEN_BANDEJA;
    cabecera.bV5Planes = 1;
    cabecera.bV5BitCount = 32;
    cabecera.bV5Compression = BI_BITFIELDS;
    cabecera.bV5RedMask = 0x00FF0000;
    cabecera.bV5GreenMask = 0x0000FF00;
    cabecera.bV5BlueMask = 0x000000FF;
    cabecera.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC pantalla = ::GetDC(nullptr);
    HBITMAP color = ::CreateDIBSection(pantalla, reinterpret_cast<BITMAPINFO*>(&cabecera),
                                       DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, pantalla);
    if (!color) {
        return nullptr;
    }
    auto* destino = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i + 3 < argb.size(); i += 4) {
        destino[i] = argb[i + 3];      // blue
        destino[i + 1] = argb[i + 2];  // green
        destino[i + 2] = argb[i + 1];  // red
        destino[i + 3] = argb[i];      // alpha
    }
    HBITMAP mascara = ::CreateBitmap(LADO_IMAGEN_BANDEJA, LADO_IMAGEN_BANDEJA, 1, 1, nullptr);
    ICONINFO datos{TRUE, 0, 0, mascara, color};
    HICON icono = ::CreateIconIndirect(&datos);
    ::DeleteObject(mascara);
    ::DeleteObject(color);
    return icono;
}

class Bandeja final : public BandejaDelSistema {
  public:
    Bandeja(tk::Interprete& tk, bool habilitado) : tk_(&tk), habilitado_(habilitado) {
        hilo_ = std::thread([this] { correr(); });
    }
    ~Bandeja() override {
        {
            // The thread must have its window (or have given up) before it can be told to end.
            std::unique_lock<std::mutex> cerrado(cerrojo_);
            cambio_.wait(cerrado, [this] { return respondio_; });
        }
        if (HWND ventana = ventana_.load()) {
            ::PostMessageW(ventana, WM_CLOSE, 0, 0);
        }
        hilo_.join();
    }
    Bandeja(const Bandeja&) = delete;
    Bandeja& operator=(const Bandeja&) = delete;

    // Waits until the shell took the icon or refused it, at most ESPERA_ARRANQUE; false when
    // the icon cannot run at all (no window for it, or no image).
    bool esperar_arranque() override {
        std::unique_lock<std::mutex> cerrado(cerrojo_);
        cambio_.wait_for(cerrado, ESPERA_ARRANQUE, [this] { return respondio_; });
        return !imposible_;
    }
    bool visible() const override { return visible_.load(); }
    void cambiar_inicio_en_su_hilo() override {
        if (HWND ventana = ventana_.load()) {
            ::PostMessageW(ventana, MENSAJE_CAMBIAR_INICIO, 0, 0);
        }
    }

  private:
    void informar(bool imposible) {
        {
            std::lock_guard<std::mutex> cerrado(cerrojo_);
            respondio_ = true;
            imposible_ = imposible;
        }
        cambio_.notify_all();
    }

    void correr() {
        const HINSTANCE instancia = ::GetModuleHandleW(nullptr);
        WNDCLASSEXW clase{};
        clase.cbSize = sizeof clase;
        clase.lpfnWndProc = &Bandeja::procedimiento;
        clase.hInstance = instancia;
        clase.lpszClassName = CLASE_VENTANA;
        ::RegisterClassExW(&clase);
        // A top-level window that is never shown: only top-level windows hear that Explorer
        // restarted ("TaskbarCreated").
        HWND ventana = ::CreateWindowExW(0, CLASE_VENTANA, TITULO, WS_OVERLAPPED, 0, 0, 0, 0,
                                         nullptr, nullptr, instancia, this);
        icono_ = crear_icono();
        if (!ventana || !icono_) {
            if (ventana) {
                ::DestroyWindow(ventana);
            }
            informar(true);
            return;
        }
        taskbar_creada_ = ::RegisterWindowMessageW(L"TaskbarCreated");
        ventana_ = ventana;
        mostrar_icono();
        informar(false);
        MSG mensaje;
        while (::GetMessageW(&mensaje, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&mensaje);
            ::DispatchMessageW(&mensaje);
        }
        ::DestroyIcon(icono_);
    }

    NOTIFYICONDATAW datos_icono() const {
        NOTIFYICONDATAW datos{};
        datos.cbSize = sizeof datos;
        datos.hWnd = ventana_.load();
        datos.uID = ID_ICONO;
        datos.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
        datos.uCallbackMessage = MENSAJE_ICONO;
        datos.hIcon = icono_;
        wcsncpy(datos.szTip, TITULO, ARRAYSIZE(datos.szTip) - 1);
        return datos;
    }

    void mostrar_icono() {
        NOTIFYICONDATAW datos = datos_icono();
        visible_ = ::Shell_NotifyIconW(NIM_ADD, &datos) != FALSE;
    }

    void abrir() { tk_->desde_otro_hilo(mostrar_ventana_desde_bandeja); }

    // The start-at-login switch runs here, on the tray thread.
    void cambiar_inicio() {
        if (cambiar_inicio_desde_bandeja(*tk_, !habilitado_)) {
            habilitado_ = !habilitado_;
        }
    }

    void mostrar_menu() {
        HMENU menu = ::CreatePopupMenu();
        ::AppendMenuW(menu, MF_STRING, ORDEN_ABRIR, L"Abrir Fondara");
        ::AppendMenuW(menu, MF_STRING | (habilitado_ ? MF_CHECKED : MF_UNCHECKED), ORDEN_INICIO,
                      L"Iniciar con Windows");
        ::AppendMenuW(menu, MF_STRING, ORDEN_SALIR, L"Salir");
        ::SetMenuDefaultItem(menu, ORDEN_ABRIR, FALSE);
        POINT cursor{};
        ::GetCursorPos(&cursor);
        // The menu closes when the user clicks elsewhere only if our window is in front.
        ::SetForegroundWindow(ventana_.load());
        const auto orden = static_cast<UINT_PTR>(
            ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, cursor.x,
                             cursor.y, 0, ventana_.load(), nullptr));
        ::PostMessageW(ventana_.load(), WM_NULL, 0, 0);
        ::DestroyMenu(menu);
        if (orden == ORDEN_ABRIR) {
            abrir();
        } else if (orden == ORDEN_INICIO) {
            cambiar_inicio();
        } else if (orden == ORDEN_SALIR) {
            tk_->desde_otro_hilo(cerrar_aplicacion);
        }
    }

    LRESULT atender(HWND ventana, UINT mensaje, WPARAM w, LPARAM l) {
        if (mensaje == MENSAJE_ICONO) {
            switch (LOWORD(l)) {
                case WM_LBUTTONUP:
                case WM_LBUTTONDBLCLK:
                    abrir();
                    break;
                case WM_RBUTTONUP:
                case WM_CONTEXTMENU:
                    mostrar_menu();
                    break;
                default:
                    break;
            }
            return 0;
        }
        if (mensaje == MENSAJE_CAMBIAR_INICIO) {
            cambiar_inicio();
            return 0;
        }
        if (mensaje == taskbar_creada_ && taskbar_creada_ != 0) {
            mostrar_icono();
            return 0;
        }
        if (mensaje == WM_CLOSE) {
            NOTIFYICONDATAW datos = datos_icono();
            ::Shell_NotifyIconW(NIM_DELETE, &datos);
            visible_ = false;
            ::DestroyWindow(ventana);
            return 0;
        }
        if (mensaje == WM_DESTROY) {
            ::PostQuitMessage(0);
            return 0;
        }
        return ::DefWindowProcW(ventana, mensaje, w, l);
    }

    static LRESULT CALLBACK procedimiento(HWND ventana, UINT mensaje, WPARAM w, LPARAM l) {
        if (mensaje == WM_NCCREATE) {
            auto* creacion = reinterpret_cast<CREATESTRUCTW*>(l);
            ::SetWindowLongPtrW(ventana, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(creacion->lpCreateParams));
        }
        auto* yo = reinterpret_cast<Bandeja*>(::GetWindowLongPtrW(ventana, GWLP_USERDATA));
        return yo ? yo->atender(ventana, mensaje, w, l) : ::DefWindowProcW(ventana, mensaje, w, l);
    }

    tk::Interprete* tk_;
    bool habilitado_;  // tray thread only, once it runs
    std::atomic<HWND> ventana_{nullptr};
    std::atomic<bool> visible_{false};
    HICON icono_ = nullptr;    // tray thread only
    UINT taskbar_creada_ = 0;  // tray thread only
    std::mutex cerrojo_;
    std::condition_variable cambio_;
    bool respondio_ = false;
    bool imposible_ = false;
    std::thread hilo_;  // last: starts once everything above exists
};

}  // namespace

std::unique_ptr<BandejaDelSistema> crear_bandeja_del_sistema(tk::Interprete& tk,
                                                             bool inicio_habilitado) {
    return std::make_unique<Bandeja>(tk, inicio_habilitado);
}

std::string piezas_de_la_bandeja() {
    return "Shell_NotifyIcon del area de notificacion de Windows";
}

}  // namespace app
