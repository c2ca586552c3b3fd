/*
 * Stands in for the real dialogs without opening a window: each call appends a record to
 * `mostrados` and returns at once. Calls that need an answer then take the front of the queue for
 * their kind through tomar, which falls back to "no" or cancel when the queue is empty. Answers
 * are therefore used up in call order and must be queued before the call.
 */
#include "tk/dialogos_guion.hpp"

namespace tk {

void DialogosGuion::info(const std::string& titulo, const std::string& texto) {
    mostrados.push_back({"info", titulo, texto});
}

void DialogosGuion::advertencia(const std::string& titulo, const std::string& texto) {
    mostrados.push_back({"advertencia", titulo, texto});
}

void DialogosGuion::error(const std::string& titulo, const std::string& texto) {
    mostrados.push_back({"error", titulo, texto});
}

bool DialogosGuion::si_no(const std::string& titulo, const std::string& texto) {
    mostrados.push_back({"si_no", titulo, texto});
    return tomar(respuestas_si_no, false);
}

std::optional<std::string> DialogosGuion::pedir_texto(const std::string& titulo,
                                                      const std::string& texto,
                                                      const std::string&) {
    mostrados.push_back({"texto", titulo, texto});
    // A queued empty optional is a scripted cancel and uses up its place, so later answers stay in
    // step. The initial text is ignored.
    return tomar(respuestas_texto, std::optional<std::string>());
}

std::optional<double> DialogosGuion::pedir_numero(const std::string& titulo,
                                                  const std::string& texto, bool) {
    mostrados.push_back({"numero", titulo, texto});
    // The number comes back unchecked: a queued 2.5 is returned even when a whole one was asked
    // for.
    return tomar(respuestas_numero, std::optional<double>());
}

std::optional<std::filesystem::path> DialogosGuion::abrir_archivo(const std::string& titulo,
                                                                  const std::vector<TipoArchivo>&) {
    mostrados.push_back({"abrir", titulo, ""});
    return tomar(respuestas_archivo, std::optional<std::filesystem::path>());
}

std::vector<std::filesystem::path> DialogosGuion::abrir_archivos(const std::string& titulo,
                                                                 const std::vector<TipoArchivo>&) {
    mostrados.push_back({"abrir_varios", titulo, ""});
    // Each queue element is one complete selection, not one file.
    return tomar(respuestas_archivos, std::vector<std::filesystem::path>());
}

std::optional<std::filesystem::path> DialogosGuion::guardar_archivo(const std::string& titulo,
                                                                    const std::vector<TipoArchivo>&,
                                                                    const std::string&,
                                                                    const std::string&) {
    mostrados.push_back({"guardar", titulo, ""});
    // Shares its queue with abrir_archivo, so a test that opens and then saves must queue both
    // paths in that order. The extension is not added to the path.
    return tomar(respuestas_archivo, std::optional<std::filesystem::path>());
}

}  // namespace tk
