/*
 * Ties processes together through prctl and finds a process's descendants by reading the parent
 * links in /proc. live_descendants first collects parent and ended flag by pid through read_stat,
 * then grows a set outwards from root. The entries are read one after another, so a process
 * started meanwhile can be missing, and a caller that must catch them all has to ask again.
 */
#include <sys/prctl.h>

#include <charconv>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/process/process_tree.hpp"

namespace quill::process::tree {
namespace {

struct Entry {
    int parent = 0;
    bool ended = false;
};

// "pid (name) S ppid ...": the name may hold blanks and parentheses, so the fields are read
// after its last ")".
bool read_stat(const std::filesystem::path& stat_file, Entry& entry) {
    std::ifstream in(stat_file);
    std::string line;
    if (!std::getline(in, line)) return false;
    const auto close = line.rfind(") ");
    // In "12 (a) b) S 7" the last ") " is at 8, so the state is at 10 and the parent starts at 12.
    if (close == std::string::npos || close + 4 >= line.size()) return false;
    const char state = line[close + 2];
    const char* first = line.data() + close + 4;
    const auto parsed = std::from_chars(first, line.data() + line.size(), entry.parent);
    entry.ended = state == 'Z' || state == 'X';
    return parsed.ec == std::errc{};
}

}  // namespace

void become_subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

void end_with_parent() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

std::vector<int> live_descendants(int root) {
    std::unordered_map<int, Entry> processes;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = item.path().filename().string();
        int pid = 0;
        const auto parsed = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (parsed.ec != std::errc{} || parsed.ptr != name.data() + name.size()) continue;
        Entry entry;
        if (read_stat(item.path() / "stat", entry)) processes.emplace(pid, entry);
    }
    std::unordered_set<int> tree{root};
    // The map has no order, so one pass may not do: with root 10, 11 under 10 and 12 under 11,
    // meeting 12 first adds just 11, and the next pass adds 12.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, entry] : processes)
            if (!tree.contains(pid) && tree.contains(entry.parent)) grew = tree.insert(pid).second || grew;
    }
    std::vector<int> live;
    for (const int pid : tree)
        if (pid != root && !processes[pid].ended) live.push_back(pid);
    return live;
}

}  // namespace quill::process::tree
