#include "conexion/ini.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace conexion {
namespace {

constexpr std::string_view kBlancos = " \t\r\n\f\v";

[[noreturn]] void fallar(const std::string& que, const std::filesystem::path& ruta) {
    throw std::filesystem::filesystem_error(que, ruta,
                                            std::error_code(errno, std::generic_category()));
}

// Owns the descriptor of the temporary file and removes the file unless it was renamed.
class ArchivoTemporal {
  public:
    explicit ArchivoTemporal(const std::filesystem::path& destino) {
        plantilla_ = (destino.parent_path() / (destino.filename().string() + ".XXXXXX")).string();
        descriptor_ = ::mkstemp(plantilla_.data());
        if (descriptor_ < 0) {
            fallar("No se pudo crear el archivo temporal", destino);
        }
    }
    ~ArchivoTemporal() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        if (!renombrado_) {
            ::unlink(plantilla_.c_str());
        }
    }
    ArchivoTemporal(const ArchivoTemporal&) = delete;
    ArchivoTemporal& operator=(const ArchivoTemporal&) = delete;

    void escribir_todo(std::string_view datos) {
        while (!datos.empty()) {
            ssize_t escritos = ::write(descriptor_, datos.data(), datos.size());
            if (escritos < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fallar("No se pudo escribir", plantilla_);
            }
            datos.remove_prefix(static_cast<size_t>(escritos));
        }
        if (::fchmod(descriptor_, 0644) != 0 || ::fsync(descriptor_) != 0) {
            fallar("No se pudo escribir", plantilla_);
        }
        int descriptor = std::exchange(descriptor_, -1);
        if (::close(descriptor) != 0) {
            fallar("No se pudo escribir", plantilla_);
        }
    }

    void renombrar_a(const std::filesystem::path& destino) {
        if (::rename(plantilla_.c_str(), destino.c_str()) != 0) {
            fallar("No se pudo reemplazar", destino);
        }
        renombrado_ = true;
    }

  private:
    std::string plantilla_;
    int descriptor_ = -1;
    bool renombrado_ = false;
};

// Moves the 26 letters starting at `desde` to those starting at `hasta`; other bytes stay.
std::string cambiar_letras(std::string_view texto, char desde, char hasta) {
    std::string resultado(texto);
    for (char& c : resultado) {
        if (c >= desde && c < desde + 26) {
            c = static_cast<char>(c - desde + hasta);
        }
    }
    return resultado;
}

// A carriage return, a line feed or a NUL inside a name or value would let one setting write
// lines of its own into the file (a new [admin] section with its master key, say).
void comprobar_una_linea(std::string_view texto) {
    if (texto.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        throw std::invalid_argument(
            "config.ini no admite saltos de linea ni caracteres nulos en un ajuste");
    }
}

}  // namespace

std::string recortar(std::string_view texto) {
    auto inicio = texto.find_first_not_of(kBlancos);
    if (inicio == std::string_view::npos) {
        return {};
    }
    auto fin = texto.find_last_not_of(kBlancos);
    return std::string(texto.substr(inicio, fin - inicio + 1));
}

std::string minusculas_ascii(std::string_view texto) {
    return cambiar_letras(texto, 'A', 'a');
}

std::string mayusculas_ascii(std::string_view texto) {
    return cambiar_letras(texto, 'a', 'A');
}

ModeloIni ModeloIni::desde_texto(std::string_view texto) {
    if (texto.starts_with("\xEF\xBB\xBF")) {
        texto.remove_prefix(3);
    }
    ModeloIni modelo;
    Seccion* actual = nullptr;
    std::istringstream lineas{std::string(texto)};
    std::string cruda;
    while (std::getline(lineas, cruda)) {
        std::string linea = recortar(cruda);
        if (linea.empty() || linea.front() == '#' || linea.front() == ';') {
            continue;
        }
        if (linea.front() == '[' && linea.back() == ']') {
            std::string nombre = linea.substr(1, linea.size() - 2);
            actual = modelo.buscar_seccion(nombre);
            if (actual == nullptr) {
                modelo.secciones_.push_back(Seccion{std::move(nombre), {}});
                actual = &modelo.secciones_.back();
            }
            continue;
        }
        auto separador = linea.find_first_of("=:");
        if (actual == nullptr || separador == std::string::npos) {
            continue;
        }
        std::string clave =
            minusculas_ascii(recortar(std::string_view(linea).substr(0, separador)));
        if (clave.empty()) {
            continue;
        }
        modelo.poner(*actual, std::move(clave),
                     recortar(std::string_view(linea).substr(separador + 1)));
    }
    return modelo;
}

ModeloIni ModeloIni::leer(const std::filesystem::path& ruta) {
    std::ifstream archivo(ruta, std::ios::binary);
    if (!archivo) {
        return {};
    }
    std::ostringstream contenido;
    contenido << archivo.rdbuf();
    return desde_texto(contenido.str());
}

ModeloIni::Seccion* ModeloIni::buscar_seccion(std::string_view nombre) {
    auto it = std::find_if(secciones_.begin(), secciones_.end(),
                           [&](const Seccion& s) { return s.nombre == nombre; });
    return it == secciones_.end() ? nullptr : &*it;
}

const ModeloIni::Seccion* ModeloIni::buscar_seccion(std::string_view nombre) const {
    return const_cast<ModeloIni*>(this)->buscar_seccion(nombre);
}

std::optional<std::string> ModeloIni::valor(std::string_view seccion,
                                            std::string_view clave) const {
    const Seccion* encontrada = buscar_seccion(seccion);
    if (encontrada == nullptr) {
        return std::nullopt;
    }
    std::string buscada = minusculas_ascii(clave);
    for (const auto& [nombre, valor] : encontrada->claves) {
        if (nombre == buscada) {
            return valor;
        }
    }
    return std::nullopt;
}

void ModeloIni::fijar(std::string_view seccion, std::string_view clave, std::string valor) {
    comprobar_una_linea(seccion);
    comprobar_una_linea(clave);
    comprobar_una_linea(valor);
    Seccion* destino = buscar_seccion(seccion);
    if (destino == nullptr) {
        secciones_.push_back(Seccion{std::string(seccion), {}});
        destino = &secciones_.back();
    }
    // Trimmed as reading trims it, so the model answers what the written file will.
    poner(*destino, minusculas_ascii(clave), recortar(valor));
}

void ModeloIni::poner(Seccion& destino, std::string nombre, std::string valor) {
    for (auto& par : destino.claves) {
        if (par.first == nombre) {
            par.second = std::move(valor);
            return;
        }
    }
    destino.claves.emplace_back(std::move(nombre), std::move(valor));
}

std::string ModeloIni::a_texto() const {
    std::string texto;
    for (const auto& seccion : secciones_) {
        texto += "[" + seccion.nombre + "]\n";
        for (const auto& [clave, valor] : seccion.claves) {
            texto += clave + " = " + valor + "\n";
        }
        texto += "\n";
    }
    return texto;
}

void ModeloIni::escribir(const std::filesystem::path& ruta) const {
    ArchivoTemporal temporal(ruta);
    temporal.escribir_todo(a_texto());
    temporal.renombrar_a(ruta);
}

}  // namespace conexion
