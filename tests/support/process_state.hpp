#pragma once
// Whether a process still runs, for tests that end process trees: an ended process that nobody
// has collected yet (a zombie) counts as gone. Also the waiting helper such tests share.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace support {

inline bool process_running(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto after_name = line.rfind(") ");
    return after_name != std::string::npos && line.compare(after_name + 2, 1, "Z") != 0;
}

// The process's parent; 0 when it is gone.
inline int parent_of(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    const auto after_name = line.rfind(") ");
    return after_name == std::string::npos ? 0 : std::stoi(line.substr(after_name + 4));
}

// Waits until done() holds, up to a generous limit that only catches a hang; false after it.
template <class Done>
bool wait_until(Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits for the process to end (see wait_until).
inline bool ends_soon(int pid) {
    return wait_until([pid] { return !process_running(pid); });
}

}  // namespace support
