#pragma once
// The tray icon as a StatusNotifierItem ("org.kde.StatusNotifierItem-<pid>-1", object
// /StatusNotifierItem) with its menu served by libdbusmenu at /MenuBar. It registers with
// org.kde.StatusNotifierWatcher whenever one appears on the bus and tells its owner whether a
// host shows it. Made, used and destroyed on the tray thread.

#include <gio/gio.h>

#include <string>

#include "app/bandeja_icono.hpp"

typedef struct _DbusmenuServer DbusmenuServer;
typedef struct _DbusmenuMenuitem DbusmenuMenuitem;

namespace app {

class IconoSni {
  public:
    IconoSni(GDBusConnection* bus, DuenoIcono& dueno);
    ~IconoSni();
    IconoSni(const IconoSni&) = delete;
    IconoSni& operator=(const IconoSni&) = delete;

    // Puts the owner's start-at-login state on the menu's check mark.
    void marcar_inicio();

  private:
    void registrar();
    void preguntar_anfitrion();
    void construir_menu();

    static void vigilante_aparece(GDBusConnection*, const gchar*, const gchar*, gpointer);
    static void vigilante_desaparece(GDBusConnection*, const gchar*, gpointer);
    static void senal_vigilante(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar*, GVariant*, gpointer);
    static void registrado(GObject*, GAsyncResult*, gpointer);
    static void respuesta_anfitrion(GObject*, GAsyncResult*, gpointer);

    GDBusConnection* bus_;
    DuenoIcono& dueno_;
    std::string nombre_;
    GCancellable* cancelar_;
    GDBusNodeInfo* nodo_ = nullptr;
    guint dueno_nombre_ = 0;
    guint objeto_ = 0;
    guint senal_ = 0;
    guint vigilancia_ = 0;
    DbusmenuServer* servidor_menu_ = nullptr;
    DbusmenuMenuitem* item_inicio_ = nullptr;
};

}  // namespace app
