// How long each screen takes to build over the large installation: the program's window under
// the current $DISPLAY, signed in to an account of 100,000 movements, and every screen of the
// navigation table timed from the call that opens it until Tk is idle with everything drawn.
//
//   fondara_bench_pantallas [builds per screen, 9 by default] [screen...]
//
// Prints a table with one row per screen: its builder's name, the median of its builds on the
// wall clock, the median of this process's processor time over the same builds, and the goal.
// Screens whose builder does not exist yet are left out; naming screens (as a profiler
// wants) times only those. On a machine busy with other work the
// processor time still shows what the screen itself costs, though not the X server's share of
// drawing it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/arranque.hpp"
#include "app/auth.hpp"
#include "app/estado.hpp"
#include "app/pantallas.hpp"
#include "instalacion.hpp"
#include "logica/configuracion.hpp"
#include "logica/cuentas.hpp"
#include "tk/dialogos_guion.hpp"

namespace {

constexpr const char* kContrasena = "banco-de-pruebas";
constexpr int kBuildsPorDefecto = 9;
// Every screen is held to this, on the wall clock of a quiet machine.
constexpr double kMetaMs = 50.0;

struct Pantalla {
    std::string nombre;
    app::AbrirPantalla abrir;
};

// Every screen the navigation table can open, entries first.
std::vector<Pantalla> pantallas() {
    std::vector<Pantalla> lista;
    for (const app::EntradaNav& entrada : app::NAVEGACION) {
        if (entrada.abrir) {
            lista.push_back({entrada.pantalla, entrada.abrir});
        }
    }
    for (const app::PantallaSinEntrada& pantalla : app::PANTALLAS_SIN_ENTRADA) {
        if (pantalla.abrir) {
            lista.push_back({pantalla.pantalla, pantalla.abrir});
        }
    }
    return lista;
}

// Lets every pending event, idle call and redraw run. Tk's update also waits for the X server
// to have handled every request, so the exposures of the new widgets are painted too.
void hasta_quedar_libre(tk::Interprete& tk) {
    tk.llamar({"update", "idletasks"});
    tk.llamar({"update"});
}

// The window as the program shows it, signed in through the sign-in form.
void abrir_ventana(const bench::Instalacion& instalacion) {
    app::Estado& e = app::app();
    e.configuracion_negocio = logica::obtener_configuracion();
    e.tk = std::make_unique<tk::Interprete>();
    // No screen asks anything while it is built; scripted dialogs keep a stray box from
    // stopping the run.
    e.dialogos = std::make_shared<tk::DialogosGuion>();
    app::preparar_ventana();
    hasta_quedar_libre(*e.tk);

    auto datos = logica::obtenerDatos(instalacion.cuenta);
    if (datos.empty() || !logica::editarCuenta(datos.front().nombre, datos.front().edad,
                                               kContrasena, instalacion.cuenta)) {
        throw std::runtime_error("no se pudo preparar la cuenta de pruebas");
    }
    e.auth.campos.at(0).llamar({"delete", 0, "end"});
    e.auth.campos.at(0).llamar({"insert", 0, datos.front().nombre});
    e.auth.campos.at(1).llamar({"delete", 0, "end"});
    e.auth.campos.at(1).llamar({"insert", 0, kContrasena});
    app::iniciar_sesion_fin();
    if (e.cuenta_id_actual != instalacion.cuenta) {
        throw std::runtime_error("no se pudo iniciar sesion en la cuenta de pruebas");
    }
    hasta_quedar_libre(*e.tk);
}

double mediana(std::vector<double> valores) {
    std::sort(valores.begin(), valores.end());
    std::size_t n = valores.size();
    return n % 2 ? valores[n / 2] : (valores[n / 2 - 1] + valores[n / 2]) / 2;
}

// Milliseconds on the wall clock, or of this process's processor time.
double ahora_ms(clockid_t reloj) {
    timespec t{};
    clock_gettime(reloj, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Medida {
    double pared;
    double cpu;
};

Medida medir(const Pantalla& pantalla, int builds, tk::Interprete& tk) {
    // The first build fills the caches (fonts, the database's pages) that every later visit
    // finds warm.
    pantalla.abrir();
    hasta_quedar_libre(tk);
    std::vector<double> pared;
    std::vector<double> cpu;
    for (int i = 0; i < builds; ++i) {
        double inicio_pared = ahora_ms(CLOCK_MONOTONIC);
        double inicio_cpu = ahora_ms(CLOCK_PROCESS_CPUTIME_ID);
        pantalla.abrir();
        hasta_quedar_libre(tk);
        cpu.push_back(ahora_ms(CLOCK_PROCESS_CPUTIME_ID) - inicio_cpu);
        pared.push_back(ahora_ms(CLOCK_MONOTONIC) - inicio_pared);
    }
    return {mediana(std::move(pared)), mediana(std::move(cpu))};
}

}  // namespace

int main(int argc, char** argv) {
    int builds = argc > 1 ? std::atoi(argv[1]) : kBuildsPorDefecto;
    if (builds < 1) {
        std::fprintf(stderr, "uso: %s [builds por pantalla, 1 o mas] [pantalla...]\n", argv[0]);
        return 2;
    }
    std::fprintf(stderr, "Generando la instalacion grande...\n");
    bench::Instalacion instalacion = bench::crear_instalacion();
    int estado = 0;
    try {
        abrir_ventana(instalacion);
        tk::Interprete& tk = *app::app().tk;
        std::printf("| pantalla | pared (ms) | CPU (ms) | meta (ms) |\n|---|---:|---:|---:|\n");
        std::vector<std::string> elegidas(argv + std::min(argc, 2), argv + argc);
        for (const Pantalla& pantalla : pantallas()) {
            if (!elegidas.empty() &&
                std::find(elegidas.begin(), elegidas.end(), pantalla.nombre) == elegidas.end()) {
                continue;
            }
            Medida m = medir(pantalla, builds, tk);
            std::printf("| %s | %.1f | %.1f | %.0f |\n", pantalla.nombre.c_str(), m.pared, m.cpu,
                        kMetaMs);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fondara_bench_pantallas: %s\n", e.what());
        estado = 1;
    }
    app::reiniciar_app();
    bench::borrar_instalacion(instalacion);
    return estado;
}
