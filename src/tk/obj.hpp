#pragma once
// An owned reference to a Tcl value.
//
// Every argument that reaches Tcl travels as one of these, never pasted into a script, so text
// typed by the user is always a plain value and never code.

#include <tcl.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

class Obj {
  public:
    Obj() = default;
    // Takes a new reference to `obj` (which may be null).
    explicit Obj(Tcl_Obj* obj);
    Obj(std::string_view texto);
    Obj(const std::string& texto) : Obj(std::string_view(texto)) {}
    Obj(const char* texto) : Obj(std::string_view(texto)) {}
    Obj(int valor);
    Obj(std::int64_t valor);
    Obj(double valor);
    Obj(const Obj& otro);
    Obj(Obj&& otro) noexcept;
    Obj& operator=(Obj otro) noexcept;
    ~Obj();

    // A Tcl list of the given values.
    static Obj lista(std::initializer_list<Obj> elementos);
    static Obj lista(const std::vector<Obj>& elementos);

    Tcl_Obj* get() const { return obj_; }
    explicit operator bool() const { return obj_ != nullptr; }

    std::string texto() const;
    // The elements of the value read as a list; one element per word.
    std::vector<Obj> elementos() const;

  private:
    Tcl_Obj* obj_ = nullptr;
};

// Builds a list of arguments: a few fixed ones followed by a variable tail.
std::vector<Obj> unir(std::initializer_list<Obj> cabeza, const std::vector<Obj>& cola);

}  // namespace tk
