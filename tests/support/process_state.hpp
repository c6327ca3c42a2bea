#pragma once
// Whether a process still runs, for tests that end process trees: an ended process that nobody
// has collected yet (a zombie) counts as gone.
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

// Waits for the process to end, up to a generous limit that only catches a hang.
inline bool ends_soon(int pid) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (process_running(pid)) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace support
