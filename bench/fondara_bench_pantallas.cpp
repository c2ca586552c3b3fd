// How long each screen takes to build over the large installation: the program's window under
// the current $DISPLAY, signed in to an account of 100,000 movements, and every screen of the
// navigation table timed from the call that opens it until Tk is idle with everything drawn.
//
//   fondara_bench_pantallas [--cpu] [builds per screen, 9 by default]
//
// Prints one line per screen: its builder's name and the median of its builds in milliseconds.
// Screens whose builder does not exist yet are left out. With --cpu the time counted is this
// process's processor time instead of the time on the wall clock: on a machine busy with other
// work it shows what the screen itself costs, though not the X server's share of drawing it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
double ahora_ms(bool cpu) {
    timespec t{};
    clock_gettime(cpu ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double medir(const Pantalla& pantalla, int builds, bool cpu, tk::Interprete& tk) {
    // The first build fills the caches (fonts, the database's pages) that every later visit
    // finds warm.
    pantalla.abrir();
    hasta_quedar_libre(tk);
    std::vector<double> tiempos;
    for (int i = 0; i < builds; ++i) {
        double inicio = ahora_ms(cpu);
        pantalla.abrir();
        hasta_quedar_libre(tk);
        tiempos.push_back(ahora_ms(cpu) - inicio);
    }
    return mediana(std::move(tiempos));
}

}  // namespace

int main(int argc, char** argv) {
    bool cpu = argc > 1 && std::strcmp(argv[1], "--cpu") == 0;
    int primero = cpu ? 2 : 1;
    int builds = argc > primero ? std::atoi(argv[primero]) : kBuildsPorDefecto;
    if (builds < 1) {
        std::fprintf(stderr, "uso: %s [--cpu] [builds por pantalla, 1 o mas]\n", argv[0]);
        return 2;
    }
    std::fprintf(stderr, "Generando la instalacion grande...\n");
    bench::Instalacion instalacion = bench::crear_instalacion();
    int estado = 0;
    try {
        abrir_ventana(instalacion);
        tk::Interprete& tk = *app::app().tk;
        for (const Pantalla& pantalla : pantallas()) {
            std::printf("%s %.1f\n", pantalla.nombre.c_str(), medir(pantalla, builds, cpu, tk));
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
