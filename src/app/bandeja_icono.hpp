#pragma once
// What a tray icon (StatusNotifierItem or XEmbed) asks of the tray that owns it. Every call is
// made on the tray thread, which runs GLib's default main context.

namespace app {

// Where an icon stands, as its owner hears it.
enum class SituacionIcono {
    sin_respuesta,  // still asking
    imposible,      // its bus or display cannot be reached
    sin_anfitrion,  // it runs, but nothing on the desktop shows it
    visible,        // a host shows it
};

class DuenoIcono {
  public:
    virtual ~DuenoIcono() = default;
    // The default item ("Abrir Fondara"), also what a click on the icon does.
    virtual void abrir() = 0;
    // "Salir".
    virtual void salir() = 0;
    // "Iniciar con Windows": switches start at login; the icons' check marks follow.
    virtual void cambiar_inicio() = 0;
    virtual bool inicio_habilitado() const = 0;
    virtual void informar_sni(SituacionIcono situacion) = 0;
    virtual void informar_xembed(SituacionIcono situacion) = 0;
};

}  // namespace app
