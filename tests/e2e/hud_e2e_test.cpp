// An Arena match on the demo arena ends at the player's first death: the loading caption, the
// match-over line with the best score kept in best_scores.json, and the results' button back to
// the lobby. A pause holds the death off.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <string>

#include <fmt/format.h>

#include "e2e_support.hpp"

namespace e2e {
namespace {

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RunOptions arena_death(std::map<std::string, std::optional<std::string>> extra = {}) {
    RunOptions options{{"arena"},
                       {{"TRWK_DATA", demo_export().string()},
                        {"TRWK_DIE", "2.5"},
                        {"TRWK_RES", "640x360"},
                        {"TRWK_TRACE_HITS", "1"}},
                       {},
                       std::chrono::seconds(180)};
    options.env.merge(extra);
    return options;
}

// Clicks the centre of the last hit area the game logged for the node path's tail.
void click_hit_area(const std::string& display, const std::string& window, const std::string& output,
                    const std::string& tail) {
    const std::regex area(tail + R"( \[(-?[0-9.]+), (-?[0-9.]+)\]-\[(-?[0-9.]+), (-?[0-9.]+)\])");
    std::smatch found;
    std::string rest = output;
    std::optional<std::pair<int, int>> centre;
    while (std::regex_search(rest, found, area)) {
        centre = {static_cast<int>(std::lround((std::stod(found[1]) + std::stod(found[3])) / 2)),
                  static_cast<int>(std::lround((std::stod(found[2]) + std::stod(found[4])) / 2))};
        rest = found.suffix();
    }
    if (!centre) return;
    xdotool(display, fmt::format("mousemove --window {} {} {}", window, centre->first, centre->second));
    xdotool(display, fmt::format("click --window {} 1", window));
}

// Dies, waits for the results and clicks the lobby button until the lobby comes.
void die_and_leave(const std::string& display, const std::string& window, OutputWatch& watch) {
    // The pointer over the window gives it the focus, so the game runs at its full rate.
    xdotool(display, fmt::format("mousemove --window {} 10 10", window));
    if (!watch.wait_for("match over: ", 1, std::chrono::seconds(120))) return;
    const std::string quit = "BottomLeftCorner/QuitButton [";
    // The results' layout after the match-over line logs the button's place; counted from the
    // output up to that line, since both lines can arrive in one read.
    const std::string output = watch.output();
    const std::size_t before = count_of(output.substr(0, output.find("match over: ")), quit);
    watch.wait_for(quit, before + 1);
    for (int attempt = 0; attempt < 3 && watch.count("scene: Menu") == 0; ++attempt) {
        click_hit_area(display, window, watch.output(), "BottomLeftCorner/QuitButton");
        watch.wait_for("scene: Menu", 1, std::chrono::seconds(30));
    }
}

TEST(ArenaEndRun, TheFirstDeathEndsTheMatchKeepsTheBestAndTheResultsLeadToTheLobby) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    sandbox.write_config("best_scores.json", "{\"arena\": 40, \"gallery\": 7}");
    const auto run = run_driven(sandbox, x_server, arena_death(), die_and_leave);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(count_of(run.output, "player died: loading screen"), 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "match over: waves survived 0, kills 0, score 0, best 40"), 1u) << run.output;
    EXPECT_LT(run.output.find("player died: loading screen"), run.output.find("match over: "));
    EXPECT_NE(run.output.find("scene: Menu"), std::string::npos) << run.output;
    EXPECT_EQ(file_text(sandbox.config_dir() / "best_scores.json"), "{\n  \"arena\": 40,\n  \"gallery\": 7\n}");
}

TEST(ArenaEndRun, WithoutAFileTheEndWritesTheMapsScoreAlone) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const auto run = run_driven(sandbox, x_server, arena_death(), die_and_leave);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(count_of(run.output, "match over: waves survived 0, kills 0, score 0, best 0"), 1u) << run.output;
    EXPECT_EQ(file_text(sandbox.config_dir() / "best_scores.json"), "{\n  \"arena\": 0\n}");
}

TEST(ArenaEndRun, APauseHoldsTheDeathOffUntilTheMatchResumes) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    bool died_while_paused = true;
    std::size_t traces_while_paused = 0;
    const auto drive = [&](const std::string& display, const std::string& window, OutputWatch& watch) {
        xdotool(display, fmt::format("mousemove --window {} 10 10", window));
        // Trace lines come every half second of game time: the third is at 1.5 s, before the pause
        // at 2 s (the fourth may share the pausing frame, so it is not waited for); the death is
        // due at 2.5 s. Three frame-rate lines (6 s of real time) of the paused game must pass
        // without it, and without game time.
        const std::string trace = "player pos=";
        if (!watch.wait_for(trace, 3, std::chrono::seconds(120))) return;
        const std::size_t traces = watch.count(trace);
        const std::string fps = "fps ";
        if (!watch.wait_for(fps, watch.count(fps) + 3, std::chrono::seconds(120))) return;
        died_while_paused = watch.count("player died") > 0;
        traces_while_paused = watch.count(trace) - traces;
        xdotool(display, "key Escape");
        watch.wait_for("match over: ", 1, std::chrono::seconds(60));
    };
    const auto run = run_driven(sandbox, x_server, arena_death({{"TRWK_PAUSE", "1"}, {"TRWK_FPS", "1"}, {"TRWK_TRACE", "1"}}), drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_FALSE(died_while_paused) << run.output;
    EXPECT_LE(traces_while_paused, 1u) << run.output;  // the trace at 2 s, of the frame that paused, at most
    EXPECT_EQ(count_of(run.output, "player died: loading screen"), 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "match over: "), 1u) << run.output;
}

}  // namespace
}  // namespace e2e
