#pragma once
// Named worker threads whose failure ends only themselves.
#include <functional>
#include <string>
#include <thread>

namespace quill::core {

// Starts a thread with the given name that runs body. A panic or any other exception ends only
// this thread: a Panic has already been reported by the panic hook, any other exception is
// reported through the hook first; then an error is logged.
std::thread spawn_thread(std::string name, std::function<void()> body);

}  // namespace quill::core
