// Panics on purpose under a crash log, for the crash-log tests.
// Usage: crash_child main|thread|throw CRASH_LOG
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "engine/core/panic.hpp"
#include "engine/core/thread.hpp"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string_view mode = argv[1];
    const std::filesystem::path log_path = argv[2];
    quill::core::install_terminate_handler();
    quill::core::install_crash_log([log_path] { return log_path; });

    if (mode == "thread") {
        quill::core::spawn_thread("import-worker-stdout", [] { quill::core::panic("worker gave up"); }).join();
        std::puts("main thread goes on");
        return 0;
    }
    if (mode == "throw") throw std::runtime_error("escaped exception");
    quill::core::panic("boom on the main thread");
}
