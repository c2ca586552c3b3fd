#pragma once
// The two kinds of failure of the desktop-integration module, each with its Spanish text: a
// system failure (file system, registry, session) and invalid data. Callers show what() as it
// stands.

#include <stdexcept>

namespace inicio_windows {

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ErrorSistema : public Error {
  public:
    using Error::Error;
};

class ErrorDatos : public Error {
  public:
    using Error::Error;
};

}  // namespace inicio_windows
