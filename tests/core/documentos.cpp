/*
 * Runs pdftotext, unzip and xmllint through the shell and picks their output apart with regular
 * expressions, so tests can check finished PDF and XLSX files. Each reader builds a command with a
 * quoted path, passes it to salida_comando and works on the returned text. The tools have to be on
 * the PATH; a command that prints nothing simply yields empty results in the readers.
 */
#include "documentos.hpp"

#include <cstdio>
#include <memory>
#include <regex>

namespace prueba {
namespace {

// Quotes a path for the shell. Nothing is special inside single quotes except the quote itself,
// which is closed, escaped and reopened: a'b becomes 'a'\''b'.
std::string citar(const std::filesystem::path& ruta) {
    std::string texto = "'";
    for (char c : ruta.string()) {
        texto += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return texto + "'";
}

std::string desescapar(std::string s) {
    // The ampersand goes last. Done first, it would turn "&amp;lt;" into "&lt;" and then into "<",
    // although the original text was "&lt;".
    const std::pair<const char*, const char*> entidades[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [de, a] : entidades) {
        for (std::size_t pos = 0; (pos = s.find(de, pos)) != std::string::npos; pos += 1) {
            s.replace(pos, std::string(de).size(), a);
        }
    }
    return s;
}

}  // namespace

std::string salida_comando(const std::string& comando) {
    // The deleter closes the pipe on every way out. The exit status is dropped, so callers can
    // judge a command only by what it printed.
    std::unique_ptr<FILE, int (*)(FILE*)> tubo(::popen(comando.c_str(), "r"), ::pclose);
    std::string salida;
    if (!tubo) {
        return salida;
    }
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, tubo.get())) > 0) {
        salida.append(buffer, n);
    }
    return salida;
}

std::string texto_pdf(const std::filesystem::path& ruta) {
    return salida_comando("pdftotext -layout " + citar(ruta) + " - 2>/dev/null");
}

std::vector<std::string> nombres_hojas(const std::filesystem::path& ruta) {
    std::string xml = salida_comando("unzip -p " + citar(ruta) + " xl/workbook.xml");
    std::vector<std::string> nombres;
    std::regex hoja(R"re(<sheet name="([^"]*)")re");
    for (std::sregex_iterator it(xml.begin(), xml.end(), hoja), fin; it != fin; ++it) {
        nombres.push_back(desescapar((*it)[1]));
    }
    return nombres;
}

std::string errores_xml_hoja(const std::filesystem::path& ruta, int n) {
    // A pipeline returns the status of its last command, so "fallo" is added when xmllint fails,
    // even if it printed nothing.
    return salida_comando("unzip -p " + citar(ruta) + " xl/worksheets/sheet" + std::to_string(n) +
                          ".xml | xmllint --noout - 2>&1 || echo fallo");
}

HojaLeida leer_hoja(const std::filesystem::path& ruta, int n) {
    std::string xml = salida_comando("unzip -p " + citar(ruta) + " xl/worksheets/sheet" +
                                     std::to_string(n) + ".xml");
    HojaLeida hoja;
    std::regex columna(R"re(<col min="(\d+)" max="(\d+)" width="([0-9.]+)")re");
    for (std::sregex_iterator it(xml.begin(), xml.end(), columna), fin; it != fin; ++it) {
        // One element can cover a range: min 2 and max 4 store the same width for columns 2, 3 and
        // 4.
        for (int c = std::stoi((*it)[1]); c <= std::stoi((*it)[2]); ++c) {
            hoja.anchos[c] = std::stod((*it)[3]);
        }
    }
    std::regex fila(R"(<row [^>]*>)");
    hoja.filas = static_cast<int>(
        std::distance(std::sregex_iterator(xml.begin(), xml.end(), fila), std::sregex_iterator()));
    // The attributes must come in the order r, s, t. A self-closing cell without content does not
    // match, so it is absent from the map.
    std::regex celda(R"re(<c r="([A-Z]+[0-9]+)"(?: s="\d+")?(?: t="(\w+)")?>(.*?)</c>)re");
    std::regex valor(R"(<v>(.*?)</v>)"), texto(R"(<t[^>]*>(.*?)</t>)");
    for (std::sregex_iterator it(xml.begin(), xml.end(), celda), fin; it != fin; ++it) {
        CeldaLeida leida;
        // A cell without a type is a number in this format. Numbers are read from the v element,
        // other types from t.
        leida.tipo = (*it)[2].matched ? (*it)[2].str() : "n";
        std::string cuerpo = (*it)[3];
        std::smatch m;
        leida.formula = cuerpo.find("<f>") != std::string::npos;
        if (std::regex_search(cuerpo, m, leida.tipo == "n" ? valor : texto)) {
            leida.texto = desescapar(m[1]);
        }
        hoja.celdas[(*it)[1]] = leida;
    }
    return hoja;
}

// For 10 characters: 75 pixels, 75 / 7 * 256 = 2742.86, cut to 2742, which gives 10.7109375.
double ancho_guardado(double caracteres) {
    // Excel's rule for a column of n characters of the default font: n + 5 pixels of margins,
    // in units of 7 pixels, truncated to 1/256.
    return static_cast<int>((caracteres * 7 + 5) / 7 * 256) / 256.0;
}

}  // namespace prueba
