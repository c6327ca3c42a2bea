#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace e2e {
namespace {

struct Trace {
    float x, y, z;
    bool grounded;
};

std::vector<Trace> trace_lines(const std::string& output) {
    static const std::regex line(R"(player pos=\[(-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\] vel=\[[^\]]*\] grounded=(true|false))");
    std::vector<Trace> out;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back(Trace{std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3]), (*it)[4] == "true"});
    return out;
}

// The driver acts on the game's own trace lines, never on the clock: after three of them it takes
// a key shot of the walk and ends the run, so a slow machine only makes the run longer.
TEST(PlayerRun, AutowalkOnTheArenaSpawnsWalksAndStaysGrounded) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const auto work = sandbox.root.path / "work";
    const auto shot = work / "screenshots" / "shot-0.png";
    const auto run = run_driven(sandbox, x_server, autowalk_on_the_arena(work),
                                [&shot](const std::string& display, const std::string& window, OutputWatch& watch) {
                                    if (watch.wait_for("player pos=", 3)) take_key_shot(display, window, shot);
                                });
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("player spawn at [0, 1, 6]"), std::string::npos) << run.output;
    const auto traces = trace_lines(run.output);
    ASSERT_GE(traces.size(), 3u) << run.output;
    int grounded = 0;
    for (const auto& t : traces) grounded += t.grounded;
    EXPECT_GE(grounded, 2) << run.output;
    // Forward at yaw 0 is -z: the walk carries the player from the spawn toward the arena's middle.
    EXPECT_LT(traces.back().z, traces.front().z - 1.0f) << run.output;
    // From the eyes 1.7 m above the floor the lower edge of the picture is floor and the upper
    // edge is wall or sky, never the same colour.
    const auto png = read_png(shot);
    ASSERT_TRUE(png) << run.output;
    const auto low = png->pixel(png->width / 2, png->height - 1);
    const auto high = png->pixel(png->width / 2, 0);
    EXPECT_FALSE(near(low, srgb_bytes(0.45f, 0.65f, 0.9f), 4)) << low.r << " " << low.g << " " << low.b;
    EXPECT_FALSE(near(low, high, 10));
}

}  // namespace
}  // namespace e2e
