// A click into the running match locks the cursor, and only then does the mouse turn the view:
// the autowalk follows the view, so the walk's direction shows the turn.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// The game started by this test process; 0 when none shows up in time.
pid_t find_game_child() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string pid, comm, state;
            pid_t parent = 0;
            if (stat >> pid >> comm >> state >> parent && parent == ::getpid() && comm == "(tarnwick_quill)")
                return static_cast<pid_t>(std::stol(pid));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

bool xdotool(const std::string& arguments) {
    return std::system(("timeout 20 xdotool " + arguments + " >/dev/null").c_str()) == 0;
}

// The game's window id; empty when it does not appear in time.
std::string game_window(pid_t game) {
    const auto command = fmt::format("timeout 20 xdotool search --sync --pid {}", game);
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return {};
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    ::pclose(out);
    return read ? std::string(line, std::strcspn(line, "\n")) : std::string();
}

// The walk's heading in each trace line, in radians to the right of -z; the autowalk goes along
// the view, so this is how far the mouse turned it.
std::vector<float> walk_headings(const std::string& output) {
    static const std::regex line(R"(player pos=\[[^\]]*\] vel=\[(-?[0-9.]+), -?[0-9.]+, (-?[0-9.]+)\])");
    std::vector<float> out;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back(std::atan2(std::stof((*it)[1]), -std::stof((*it)[2])));
    return out;
}

// Counts the game's trace lines as they arrive; the driver waits on them, so each step lands in
// frames of its own however slowly the game runs (a sanitizer build, a loaded machine).
class TraceCounter {
public:
    void seen(const std::string& output) {
        std::size_t count = 0;
        for (auto at = output.find("player pos="); at != std::string::npos; at = output.find("player pos=", at + 1)) ++count;
        std::lock_guard lock(mutex_);
        count_ = count;
        changed_.notify_all();
    }
    // Waits until at least `count` lines have come; false after the time limit.
    bool wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return count_ >= count; });
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t count_ = 0;
};

TEST(CursorRun, TheMouseTurnsTheViewOnlyAfterAClickLockedTheCursor) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    Sandbox sandbox;
    TraceCounter traces;
    std::thread driver([&traces] {
        const pid_t game = find_game_child();
        if (!game) return;
        const std::string window = game_window(game);
        // The first trace line: the match runs and has not seen any mouse motion yet.
        if (!window.empty() && traces.wait_for(1)) {
            xdotool(fmt::format("mousemove --window {} 160 90", window));
            for (int i = 0; i < 3; ++i) xdotool("mousemove_relative -- 100 0");  // not locked yet: no turn
            traces.wait_for(traces.count() + 1);
            xdotool(fmt::format("click --window {} 1", window));
            traces.wait_for(traces.count() + 1);
            for (int i = 0; i < 5; ++i) xdotool("mousemove_relative -- 100 0");
            traces.wait_for(traces.count() + 2);
        }
        ::kill(game, SIGTERM);  // SDL turns it into a quit
    });
    RunOptions options{{"arena"},
                       {{"TRWK_DATA", (std::filesystem::path(QUILL_BINARY_DIR) / "demo-export").string()},
                        {"TRWK_AUTOWALK", "1"},
                        {"TRWK_TRACE", "1"},
                        {"TRWK_NOBOTS", "1"},
                        {"TRWK_RES", "320x180"}},
                       {},
                       std::chrono::seconds(120)};
    options.on_output = [&traces](const std::string& output) { traces.seen(output); };
    const auto run = sandbox.run(game_binary(), options);
    driver.join();
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const auto headings = walk_headings(run.output);
    ASSERT_GE(headings.size(), 2u) << run.output;
    EXPECT_EQ(headings.front(), 0.0f) << run.output;
    // 500 units of locked motion at the default 0.0025 rad each; the 300 before the click count
    // for nothing.
    EXPECT_NEAR(headings.back(), 1.25f, 0.05f) << run.output;
}

}  // namespace
}  // namespace e2e
