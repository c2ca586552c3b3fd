#pragma once
// Every message box, question, input dialog and file dialog the program shows goes through this
// one interface: the program uses DialogosTk, tests a scripted implementation.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tk {

// A file type for the file dialogs: its description and its patterns ("*.json").
struct TipoArchivo {
    std::string descripcion;
    std::vector<std::string> patrones;
};

class Dialogos {
  public:
    virtual ~Dialogos() = default;

    virtual void info(const std::string& titulo, const std::string& texto) = 0;
    virtual void advertencia(const std::string& titulo, const std::string& texto) = 0;
    virtual void error(const std::string& titulo, const std::string& texto) = 0;
    // True for "yes".
    virtual bool si_no(const std::string& titulo, const std::string& texto) = 0;
    // The text typed, or no value when cancelled.
    virtual std::optional<std::string> pedir_texto(const std::string& titulo,
                                                   const std::string& texto,
                                                   const std::string& inicial = "") = 0;
    // A number typed (a whole one when `entero`), or no value when cancelled. The dialog keeps
    // asking while the text does not read as such a number.
    virtual std::optional<double> pedir_numero(const std::string& titulo, const std::string& texto,
                                               bool entero = false) = 0;
    virtual std::optional<std::filesystem::path> abrir_archivo(
        const std::string& titulo, const std::vector<TipoArchivo>& tipos) = 0;
    // Several files chosen at once (a folder of invoices); empty when cancelled.
    virtual std::vector<std::filesystem::path> abrir_archivos(
        const std::string& titulo, const std::vector<TipoArchivo>& tipos) = 0;
    virtual std::optional<std::filesystem::path> guardar_archivo(
        const std::string& titulo, const std::vector<TipoArchivo>& tipos,
        const std::string& extension, const std::string& nombre_inicial = "") = 0;
};

class Interprete;

// The real dialogs: tk_messageBox, tk_getOpenFile, tk_getSaveFile and a modal input dialog of
// our own, all children of the main window. Tk's own texts in them (buttons, the file
// dialog's labels) are Spanish, as the rest of the program, whatever the system's language.
class DialogosTk : public Dialogos {
  public:
    explicit DialogosTk(Interprete& tk);

    void info(const std::string& titulo, const std::string& texto) override;
    void advertencia(const std::string& titulo, const std::string& texto) override;
    void error(const std::string& titulo, const std::string& texto) override;
    bool si_no(const std::string& titulo, const std::string& texto) override;
    std::optional<std::string> pedir_texto(const std::string& titulo, const std::string& texto,
                                           const std::string& inicial) override;
    std::optional<double> pedir_numero(const std::string& titulo, const std::string& texto,
                                       bool entero) override;
    std::optional<std::filesystem::path> abrir_archivo(
        const std::string& titulo, const std::vector<TipoArchivo>& tipos) override;
    std::vector<std::filesystem::path> abrir_archivos(
        const std::string& titulo, const std::vector<TipoArchivo>& tipos) override;
    std::optional<std::filesystem::path> guardar_archivo(
        const std::string& titulo, const std::vector<TipoArchivo>& tipos,
        const std::string& extension, const std::string& nombre_inicial) override;

  private:
    std::string caja(const std::string& icono, const std::string& tipo, const std::string& titulo,
                     const std::string& texto);

    Interprete& tk_;
};

// Reads a number as the input dialog does: blanks around allowed; a whole number when `entero`.
std::optional<double> leer_numero(const std::string& texto, bool entero);

}  // namespace tk
