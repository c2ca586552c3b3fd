#pragma once
// Dialogs for tests: each one shown is recorded, and the answers come from queues the test
// fills beforehand (an empty queue answers "no" / cancel).

#include <deque>

#include "tk/dialogos.hpp"

namespace tk {

struct DialogoMostrado {
    std::string clase;  // "info", "advertencia", "error", "si_no", "texto", "numero", "abrir",
                        // "abrir_varios", "guardar"
    std::string titulo;
    std::string texto;
    bool operator==(const DialogoMostrado&) const = default;
};

class DialogosGuion : public Dialogos {
  public:
    std::vector<DialogoMostrado> mostrados;
    std::deque<bool> respuestas_si_no;
    std::deque<std::optional<std::string>> respuestas_texto;
    std::deque<std::optional<double>> respuestas_numero;
    std::deque<std::optional<std::filesystem::path>> respuestas_archivo;
    std::deque<std::vector<std::filesystem::path>> respuestas_archivos;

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

    // The last dialog shown; fails the calling test's expectations with an empty record when none.
    DialogoMostrado ultimo() const {
        return mostrados.empty() ? DialogoMostrado{} : mostrados.back();
    }

  private:
    template <typename T>
    static T tomar(std::deque<T>& cola, T si_vacia) {
        if (cola.empty()) {
            return si_vacia;
        }
        T valor = std::move(cola.front());
        cola.pop_front();
        return valor;
    }
};

}  // namespace tk
