// The arena as the renderer draws it: lit floor, a wall in the sun's shadow lit by the probes,
// and the cube-map sky, with the sun, the lightmaps and the probes switched off in turn; and no
// shader program built once the map is in.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// Regions of the 320 x 180 view from (0, 6, 14) toward (0, 1, 0).
constexpr int FLOOR_X = 160, FLOOR_Y = 140;            // the arena floor in sunlight
constexpr int SHADOWED_X = 300, SHADOWED_Y = 90;       // the east wall, facing away from the sun
constexpr int SKY_X = 25, SKY_Y = 82;                  // open sky beyond the west wall
constexpr int CENTRE_X = 160, CENTRE_Y = 90;

// The arena's sky strip faces (sRGB bytes) and its brightness for the tint (0.9, 0.95, 1.0).
const Rgb SKY_UP{110, 150, 230};
const Rgb SKY_NORTH{130, 160, 215};  // -z, which the camera faces once the sky's 30 degrees are undone
const float SKY_BRIGHTNESS = std::pow(0.21f * 0.9f + 0.72f * 0.95f + 0.07f * 1.0f, 2.2f);

float linear(int byte) {
    const float c = static_cast<float>(byte) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float srgb(float linear_value) {
    const float c = std::clamp(linear_value, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}
// A sky face as drawn: its light times the sky's brightness, encoded back to sRGB.
Rgb sky_shown(const Rgb& face) {
    return srgb_bytes(srgb(linear(face.r) * SKY_BRIGHTNESS), srgb(linear(face.g) * SKY_BRIGHTNESS), srgb(linear(face.b) * SKY_BRIGHTNESS));
}

struct Shot {
    Rgb floor, shadowed, sky;
};

int brightness(const Rgb& c) { return c.r + c.g + c.b; }

// The game runs until its map is in and its textures have had two seconds of game time to load
// (the game clock never runs ahead of the real one), then a key shot is taken.
std::optional<Png> arena_shot(const std::map<std::string, std::string>& env) {
    PrivateDisplay x_server;
    if (x_server.name().empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return std::nullopt;
    }
    Sandbox sandbox;
    // The probes sit near edges, which anti-aliasing would blend with their neighbours.
    sandbox.write_config("settings.json", R"({"anti_aliasing": "Off"})");
    const auto work = sandbox.root.path / "work";
    const auto shot = work / "screenshots" / "shot-0.png";
    RunOptions options{{"arena"},
                       {{"TRWK_DATA", demo_export().string()}, {"TRWK_NOBOTS", "1"}, {"TRWK_TRACE", "1"}, {"TRWK_RES", "320x180"}},
                       work,
                       std::chrono::seconds(180)};
    for (const auto& [name, value] : env) options.env[name] = value;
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
    EXPECT_NE(run.output.find("cubemap sky sky.png x0.88"), std::string::npos) << run.output;
    auto png = read_png(shot);
    if (!png) ADD_FAILURE() << "no screenshot\n" << run.output;
    return png;
}

Shot shoot(std::initializer_list<const char*> switched_off) {
    std::map<std::string, std::string> env{{"TRWK_CAM", "0, 6, 14, 0, 1, 0"}};
    for (const char* name : switched_off) env[name] = "1";
    const auto png = arena_shot(env);
    if (!png) return {};
    return Shot{png->pixel(FLOOR_X, FLOOR_Y), png->pixel(SHADOWED_X, SHADOWED_Y), png->pixel(SKY_X, SKY_Y)};
}

std::string text(const Rgb& c) { return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b); }

TEST(RenderRun, ArenaRegionsHaveTheirRelativeBrightness) {
    const Shot lit = shoot({});
    // The sky covers the clear colour, unfogged, turned by the map's 30 degrees.
    EXPECT_TRUE(near(lit.sky, sky_shown(SKY_NORTH), 3)) << text(lit.sky) << " want " << text(sky_shown(SKY_NORTH));
    EXPECT_GT(brightness(lit.floor), brightness(lit.shadowed) + 150);
    EXPECT_GT(brightness(lit.shadowed), 150);  // the baked light reaches the shadowed wall

    const Shot no_sun = shoot({"TRWK_NOSUN"});
    EXPECT_LT(brightness(no_sun.floor), brightness(lit.floor) - 100);
    EXPECT_TRUE(near(no_sun.shadowed, lit.shadowed, 3));  // the sun never reached it
    EXPECT_TRUE(near(no_sun.sky, lit.sky, 1));

    // The floor's baked light shows: without it the floor is another colour.
    const Shot unbaked = shoot({"TRWK_NOLIGHTMAPS"});
    EXPECT_FALSE(near(unbaked.floor, lit.floor, 6)) << text(unbaked.floor) << " and " << text(lit.floor);
    EXPECT_GT(brightness(unbaked.shadowed), 150);  // the probes light the unbaked shadowed wall
    EXPECT_TRUE(near(unbaked.sky, lit.sky, 1));

    // Lightmapped meshes skip the probes, so the probes are judged on the unbaked walls.
    const Shot no_probes = shoot({"TRWK_NOLIGHTMAPS", "TRWK_NOPROBES"});
    EXPECT_LT(brightness(no_probes.shadowed), brightness(unbaked.shadowed) - 50);
    EXPECT_GT(brightness(no_probes.floor), brightness(no_probes.shadowed));
    EXPECT_TRUE(near(no_probes.sky, lit.sky, 1));
}

// Straight up from the player's eyes the sky shows its +y face times the brightness.
TEST(RenderRun, LookingUpShowsTheSkysUpFace) {
    const auto png = arena_shot({{"TRWK_PITCH", "90"}});
    if (!png) return;
    const Rgb up = png->pixel(CENTRE_X, CENTRE_Y);
    EXPECT_TRUE(near(up, sky_shown(SKY_UP), 3)) << text(up) << " want " << text(sky_shown(SKY_UP));
}

// Every program the arena needs is built while it loads: turning the view all the way round once
// the map is in builds none.
TEST(RenderRun, TurningRoundOnceTheMapIsInBuildsNoShaderProgram) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    RunOptions options{{"arena"},
                       {{"TRWK_DATA", demo_export().string()}, {"TRWK_NOBOTS", "1"}, {"TRWK_TRACE", "1"}, {"TRWK_RES", "320x180"},
                        {"TRWK_LOG", "debug"}},
                       sandbox.root.path / "work",
                       std::chrono::seconds(180)};
    const std::string built = "forward program built:";
    std::size_t built_while_loading = 0;
    const auto drive = [&](const std::string& display, const std::string& window, OutputWatch& watch) {
        const std::string trace = "player pos=";
        if (!watch.wait_for("campaign teleporter removed", 1) || !watch.wait_for(trace, watch.count(trace) + 4)) return;
        built_while_loading = watch.count(built);
        xdotool(display, fmt::format("click --window {} 1", window));
        watch.wait_for(trace, watch.count(trace) + 1);
        // 2600 units at the default 0.0025 rad each: a little more than a full turn.
        for (int i = 0; i < 26; ++i) xdotool(display, "mousemove_relative -- 100 0");
        watch.wait_for(trace, watch.count(trace) + 2);
    };
    const auto run = run_driven(sandbox, x_server, std::move(options), drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_GT(built_while_loading, 0u) << run.output;
    EXPECT_EQ(count_of(run.output, built), built_while_loading) << run.output;
}

}  // namespace
}  // namespace e2e
