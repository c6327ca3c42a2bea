// The arena as the renderer draws it: lit floor, a wall in the sun's shadow lit by the probes,
// and the clear colour, with the sun and the probes switched off in turn.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// Regions of the 320 x 180 view from (0, 6, 14) toward (0, 1, 0).
constexpr int FLOOR_X = 160, FLOOR_Y = 140;            // the arena floor in sunlight
constexpr int SHADOWED_X = 300, SHADOWED_Y = 90;       // the east wall, facing away from the sun
constexpr int CLEAR_X = 25, CLEAR_Y = 82;              // open sky beyond the west wall: the clear colour

struct Shot {
    Rgb floor, shadowed, clear;
};

int brightness(const Rgb& c) { return c.r + c.g + c.b; }

// The game runs until its map is in and its textures have had two seconds of game time to load
// (the game clock never runs ahead of the real one), then a key shot is taken.
Shot shoot(std::optional<std::string> switch_off) {
    PrivateDisplay x_server;
    if (x_server.name().empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return {};
    }
    Sandbox sandbox;
    const auto work = sandbox.root.path / "work";
    const auto shot = work / "screenshots" / "shot-0.png";
    RunOptions options{{"arena"},
                       {{"TRWK_DATA", demo_export().string()},
                        {"TRWK_CAM", "0, 6, 14, 0, 1, 0"},
                        {"TRWK_NOBOTS", "1"},
                        {"TRWK_TRACE", "1"},
                        {"TRWK_RES", "320x180"}},
                       work,
                       std::chrono::seconds(180)};
    if (switch_off) options.env[*switch_off] = "1";
    const auto run = run_driven(sandbox, x_server, std::move(options),
                                [&shot](const std::string& display, const std::string& window, OutputWatch& watch) {
                                    const std::string trace = "player pos=";
                                    if (watch.wait_for("campaign teleporter removed", 1) &&
                                        watch.wait_for(trace, watch.count(trace) + 4))
                                        take_key_shot(display, window, shot);
                                });
    EXPECT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output.find("gl error:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("renderer disabled"), std::string::npos) << run.output;
    const auto png = read_png(shot);
    if (!png) {
        ADD_FAILURE() << "no screenshot\n" << run.output;
        return {};
    }
    return Shot{png->pixel(FLOOR_X, FLOOR_Y), png->pixel(SHADOWED_X, SHADOWED_Y), png->pixel(CLEAR_X, CLEAR_Y)};
}

TEST(RenderRun, ArenaRegionsHaveTheirRelativeBrightness) {
    const Shot lit = shoot(std::nullopt);
    // The map's fog colour is also the clear colour.
    EXPECT_TRUE(near(lit.clear, srgb_bytes(0.62f, 0.7f, 0.8f), 3)) << lit.clear.r << " " << lit.clear.g << " " << lit.clear.b;
    EXPECT_GT(brightness(lit.floor), brightness(lit.shadowed) + 150);
    EXPECT_GT(brightness(lit.shadowed), 150);  // the probes light the shadowed wall

    const Shot no_sun = shoot("TRWK_NOSUN");
    EXPECT_LT(brightness(no_sun.floor), brightness(lit.floor) - 100);
    EXPECT_TRUE(near(no_sun.shadowed, lit.shadowed, 3));  // the sun never reached it
    EXPECT_TRUE(near(no_sun.clear, lit.clear, 1));

    const Shot no_probes = shoot("TRWK_NOPROBES");
    EXPECT_LT(brightness(no_probes.shadowed), brightness(lit.shadowed) - 50);
    EXPECT_GT(brightness(no_probes.floor), brightness(no_probes.shadowed));
    EXPECT_TRUE(near(no_probes.clear, lit.clear, 1));
}

}  // namespace
}  // namespace e2e
