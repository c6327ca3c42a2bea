// A click into the running match locks the cursor, and only then does the mouse turn the view:
// the autowalk follows the view, so the walk's direction shows the turn.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// The walk's heading in each trace line, in radians to the right of -z; the autowalk goes along
// the view, so this is how far the mouse turned it.
std::vector<float> walk_headings(const std::string& output) {
    static const std::regex line(R"(player pos=\[[^\]]*\] vel=\[(-?[0-9.]+), -?[0-9.]+, (-?[0-9.]+)\])");
    std::vector<float> out;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back(std::atan2(std::stof((*it)[1]), -std::stof((*it)[2])));
    return out;
}

TEST(CursorRun, TheMouseTurnsTheViewOnlyAfterAClickLockedTheCursor) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const auto drive = [](const std::string& display, const std::string& window, OutputWatch& watch) {
        const std::string trace = "player pos=";
        // The first trace line: the match runs and has not seen any mouse motion yet.
        if (!watch.wait_for(trace, 1)) return;
        xdotool(display, fmt::format("mousemove --window {} 160 90", window));
        for (int i = 0; i < 3; ++i) xdotool(display, "mousemove_relative -- 100 0");  // not locked yet: no turn
        watch.wait_for(trace, watch.count(trace) + 1);
        xdotool(display, fmt::format("click --window {} 1", window));
        watch.wait_for(trace, watch.count(trace) + 1);
        for (int i = 0; i < 5; ++i) xdotool(display, "mousemove_relative -- 100 0");
        watch.wait_for(trace, watch.count(trace) + 2);
    };
    const auto run = run_driven(sandbox, x_server, autowalk_on_the_arena(), drive);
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
