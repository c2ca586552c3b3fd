// Desktop notifications on Windows: toasts through the Windows Runtime, under the application id
// "Fondara" that the installer's Start-menu shortcut registers.
//
// The few Windows Runtime interfaces a toast needs are declared here by hand (their layouts and
// interface ids are fixed by the system's metadata), so the build needs no generated headers.

#include "app/notificaciones.hpp"

#include <windows.h>

#include <inspectable.h>
#include <roapi.h>
#include <winstring.h>

#include <cstdio>
#include <string_view>

#include "app/toast_xml.hpp"
#include "plataforma/windows/texto_ancho.hpp"

namespace app {
namespace {

// Used only as opaque arguments.
struct IXmlDocument : IInspectable {};
struct IToastNotification : IInspectable {};

struct IToastNotifier : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Show(IToastNotification* aviso) = 0;
    // Hide, get_Setting and the schedule follow; they are not used.
};

struct IToastNotificationManagerStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** resultado) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING aplicacion,
                                                                IToastNotifier** resultado) = 0;
};

struct IToastNotificationFactory : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument* contenido,
                                                              IToastNotification** aviso) = 0;
};

struct IXmlDocumentIO : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
};

constexpr IID IID_GESTOR_TOASTS = {
    0x50ac103f, 0xd235, 0x4598, {0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4}};
constexpr IID IID_FABRICA_TOASTS = {
    0x04124b20, 0x82c6, 0x4229, {0xb1, 0x09, 0xfd, 0x9e, 0xd4, 0x66, 0x2b, 0x53}};
constexpr IID IID_XML_IO = {
    0x6cd0e74e, 0xee65, 0x4489, {0x9e, 0xbf, 0xca, 0x43, 0xe8, 0x7b, 0xa6, 0x37}};
constexpr IID IID_XML_DOCUMENTO = {
    0xf7f3a506, 0x1e87, 0x42d6, {0xbc, 0xfb, 0xb8, 0xc8, 0x09, 0xfa, 0x54, 0x94}};

// One reference to a Windows Runtime object, released on destruction.
template <typename T>
class Ref {
  public:
    Ref() = default;
    ~Ref() {
        if (p_) {
            p_->Release();
        }
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    T** poner() { return &p_; }
    void** poner_void() { return reinterpret_cast<void**>(&p_); }

  private:
    T* p_ = nullptr;
};

// A Windows Runtime string, deleted on destruction.
class Hstring {
  public:
    explicit Hstring(std::wstring_view texto) {
        if (FAILED(::WindowsCreateString(texto.data(), static_cast<UINT32>(texto.size()), &h_))) {
            h_ = nullptr;
        }
    }
    ~Hstring() { ::WindowsDeleteString(h_); }
    Hstring(const Hstring&) = delete;
    Hstring& operator=(const Hstring&) = delete;
    HSTRING get() const { return h_; }

  private:
    HSTRING h_ = nullptr;
};

// The system's text for `codigo`, with the code itself.
std::string detalle_de(HRESULT codigo) {
    wchar_t* texto = nullptr;
    const DWORD largo = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(codigo), 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
    std::string detalle;
    if (largo > 0 && texto) {
        detalle = plataforma::a_utf8(std::wstring_view(texto, largo));
        while (!detalle.empty() && (detalle.back() == '\n' || detalle.back() == '\r' ||
                                    detalle.back() == ' ' || detalle.back() == '.')) {
            detalle.pop_back();
        }
    }
    ::LocalFree(texto);
    char numero[16];
    std::snprintf(numero, sizeof numero, "0x%08lX", static_cast<unsigned long>(codigo));
    return detalle.empty() ? numero : detalle + " (" + numero + ")";
}

// The calling thread's Windows Runtime apartment, for as long as this lives. The GUI thread may
// already be in a single-threaded apartment (Tk's file dialogs): RPC_E_CHANGED_MODE then means
// usable as it is, and not ours to undo.
class Apartamento {
  public:
    Apartamento() {
        const HRESULT r = ::RoInitialize(RO_INIT_SINGLETHREADED);
        propio_ = SUCCEEDED(r);
        usable_ = propio_ || r == RPC_E_CHANGED_MODE;
    }
    ~Apartamento() {
        if (propio_) {
            ::RoUninitialize();
        }
    }
    Apartamento(const Apartamento&) = delete;
    Apartamento& operator=(const Apartamento&) = delete;
    bool usable() const { return usable_; }

  private:
    bool propio_ = false;
    bool usable_ = false;
};

class AvisosToast : public AvisosDelSistema {
  public:
    AvisosToast() {
        if (!apartamento_.usable()) {
            return;
        }
        Hstring clase(L"Windows.UI.Notifications.ToastNotificationManager");
        Hstring aplicacion(L"Fondara");
        if (SUCCEEDED(
                ::RoGetActivationFactory(clase.get(), IID_GESTOR_TOASTS, gestor_.poner_void()))) {
            gestor_->CreateToastNotifierWithId(aplicacion.get(), notificador_.poner());
        }
    }

    bool disponible() override { return notificador_.get() != nullptr; }

    std::string linea_no_disponible() const override {
        return "Notificaciones de Windows no disponibles: instala las dependencias de Fondara "
               "con su instalador (el acceso directo del menu Inicio registra la aplicacion).";
    }

    std::optional<std::string> mostrar(const std::string& titulo,
                                       const std::string& mensaje) override {
        Hstring clase_xml(L"Windows.Data.Xml.Dom.XmlDocument");
        Ref<IInspectable> documento;
        HRESULT r = ::RoActivateInstance(clase_xml.get(), documento.poner());
        Ref<IXmlDocumentIO> lector;
        if (SUCCEEDED(r)) {
            r = documento->QueryInterface(IID_XML_IO, lector.poner_void());
        }
        if (SUCCEEDED(r)) {
            Hstring xml(plataforma::a_utf16(xml_de_toast(titulo, mensaje)));
            r = lector->LoadXml(xml.get());
        }
        Ref<IXmlDocument> contenido;
        if (SUCCEEDED(r)) {
            r = documento->QueryInterface(IID_XML_DOCUMENTO, contenido.poner_void());
        }
        Ref<IToastNotificationFactory> fabrica;
        if (SUCCEEDED(r)) {
            Hstring clase(L"Windows.UI.Notifications.ToastNotification");
            r = ::RoGetActivationFactory(clase.get(), IID_FABRICA_TOASTS, fabrica.poner_void());
        }
        Ref<IToastNotification> aviso;
        if (SUCCEEDED(r)) {
            r = fabrica->CreateToastNotification(contenido.get(), aviso.poner());
        }
        if (SUCCEEDED(r)) {
            r = notificador_->Show(aviso.get());
        }
        if (SUCCEEDED(r)) {
            return std::nullopt;
        }
        return detalle_de(r);
    }

  private:
    // First, so that it goes last, after every reference.
    Apartamento apartamento_;
    Ref<IToastNotificationManagerStatics> gestor_;
    Ref<IToastNotifier> notificador_;
};

}  // namespace

std::unique_ptr<AvisosDelSistema> avisos_del_sistema() {
    return std::make_unique<AvisosToast>();
}

}  // namespace app
