#pragma once
// Keeps one copy of the program running.
//
// The first copy owns a TCP port on the loopback address and runs a small server thread that
// answers a second copy's "SHOW" with "OK" and raises an activation flag; the GUI thread takes
// that flag with poll_activation() on a timer. A second copy asks the first one over the port
// and, failing that, looks for its top-level window on the desktop and raises it.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "single_instance/red.hpp"

namespace single_instance {

inline constexpr const char* INSTANCE_HOST = "127.0.0.1";
inline constexpr int INSTANCE_PORT = 47931;

class SingleInstance {
  public:
    // Tries to own (host, port); port 0 lets the system choose one (tests). When binding fails
    // for any reason the guard is secondary: no socket, no thread.
    explicit SingleInstance(const std::string& host = INSTANCE_HOST, int port = INSTANCE_PORT);
    ~SingleInstance();  // close()
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this copy owns the port.
    bool is_primary() const { return is_primary_; }
    // The bound port when primary, the one asked for otherwise.
    int port() const { return port_; }

    // True once for each time the flag was found raised (several requests between two polls
    // give one true).
    bool poll_activation();

    // Stops the server thread (waiting at most 1 s) and frees the port. Safe to call twice.
    void close();

  private:
    void _serve();
    // Reads the request once and answers "SHOW"; false when nothing has arrived yet.
    bool _answer(const Descriptor& connection);

    bool is_primary_ = false;
    int port_ = 0;
    std::atomic<bool> _activation_requested{false};
    std::atomic<bool> _closed{false};
    Descriptor _server;
    Despertador _wake;  // close() signals it to stop every wait of the thread at once
    std::thread _thread;
};

// Sends "SHOW" and answers true when "OK" comes back; every step is bounded by `timeout` seconds.
bool activate_existing_instance(const std::string& host = INSTANCE_HOST, int port = INSTANCE_PORT,
                                double timeout = 1.0);

// Raises the first copy's top-level window: a window of another process whose executable has the
// same file name, the one titled `preferred_title` (ignoring case) first. True when one was
// raised and is visible. Throws std::system_error when the desktop cannot be searched.
bool activate_existing_window(const std::string& executable_name,
                              const std::string& preferred_title = "");

}  // namespace single_instance
