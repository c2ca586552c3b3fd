/*
 * Holds one counted reference to a Tcl value for the life of a C++ object and converts text,
 * numbers and lists both ways. Copies and new values go through the Tcl_Obj* constructor, which
 * raises the count; a move hands the pointer over and leaves null behind. Null reads as empty text
 * and no elements.
 */
#include "tk/obj.hpp"

#include <utility>

namespace tk {

Obj::Obj(Tcl_Obj* obj) : obj_(obj) {
    if (obj_) {
        Tcl_IncrRefCount(obj_);
    }
}

Obj::Obj(std::string_view texto)
    : Obj(Tcl_NewStringObj(texto.data(), static_cast<int>(texto.size()))) {}

Obj::Obj(int valor) : Obj(Tcl_NewIntObj(valor)) {}

Obj::Obj(std::int64_t valor) : Obj(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(valor))) {}

Obj::Obj(double valor) : Obj(Tcl_NewDoubleObj(valor)) {}

Obj::Obj(const Obj& otro) : Obj(otro.obj_) {}

Obj::Obj(Obj&& otro) noexcept : obj_(std::exchange(otro.obj_, nullptr)) {}

// The by-value parameter already owns its reference, so self-assignment is harmless and the old
// value is released with `otro`.
Obj& Obj::operator=(Obj otro) noexcept {
    std::swap(obj_, otro.obj_);
    return *this;
}

Obj::~Obj() {
    if (obj_) {
        Tcl_DecrRefCount(obj_);
    }
}

Obj Obj::lista(std::initializer_list<Obj> elementos) {
    return lista(std::vector<Obj>(elementos));
}

Obj Obj::lista(const std::vector<Obj>& elementos) {
    Obj resultado(Tcl_NewListObj(0, nullptr));
    for (const Obj& e : elementos) {
        Tcl_ListObjAppendElement(nullptr, resultado.get(), e ? e.get() : Tcl_NewObj());
    }
    return resultado;
}

std::string Obj::texto() const {
    if (!obj_) {
        return {};
    }
    int largo = 0;
    const char* bytes = Tcl_GetStringFromObj(obj_, &largo);
    return std::string(bytes, static_cast<std::size_t>(largo));
}

std::vector<Obj> Obj::elementos() const {
    std::vector<Obj> resultado;
    if (!obj_) {
        return resultado;
    }
    int n = 0;
    Tcl_Obj** items = nullptr;
    // Text that is no valid list, such as "a {b", gives no elements instead of an error.
    if (Tcl_ListObjGetElements(nullptr, obj_, &n, &items) != TCL_OK) {
        return resultado;
    }
    for (int i = 0; i < n; ++i) {
        resultado.emplace_back(items[i]);
    }
    return resultado;
}

std::vector<Obj> unir(std::initializer_list<Obj> cabeza, const std::vector<Obj>& cola) {
    std::vector<Obj> todo(cabeza);
    todo.insert(todo.end(), cola.begin(), cola.end());
    return todo;
}

}  // namespace tk
