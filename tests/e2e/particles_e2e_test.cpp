#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// Magenta well apart from grey: the pistol's sprite, alone or added over the gun.
int magenta_pixels(const Png& png) {
    int count = 0;
    for (int y = png.height / 2; y < png.height; ++y)
        for (int x = png.width / 2; x < png.width; ++x) {
            const Rgb p = png.pixel(x, y);
            count += p.r > 200 && p.b > 180 && p.r - p.g > 40 && p.b - p.g > 30;
        }
    return count;
}

struct HeldRun {
    std::string output;
    int magenta = 0;
};

// The pistol fires by itself on the demo arena; its one sprite per shot is held at `hold` of its
// life, and the automatic shot at frame 240 shows what is held.
HeldRun pistol_run(const std::string& hold) {
    Sandbox sandbox;
    const auto shot = sandbox.root.path / "shot.png";
    const auto run = sandbox.run(game_binary(), {{"arena"},
                                                 {{"TRWK_DATA", demo_export().string()},
                                                  {"TRWK_NOBOTS", "1"},
                                                  {"TRWK_RES", "320x180"},
                                                  {"TRWK_LOADOUT", "Weapon1"},
                                                  {"TRWK_AUTOFIRE", "1"},
                                                  {"TRWK_TRACE_FX", "1"},
                                                  {"TRWK_FX_HOLD", hold},
                                                  {"TRWK_AUTOSHOT", shot.string()},
                                                  {"TRWK_AUTOSHOT_FRAME", "240"}},
                                                 {},
                                                 std::chrono::seconds(180)});
    EXPECT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const auto png = read_png(shot);
    EXPECT_TRUE(png) << run.output;
    return {run.output, png ? magenta_pixels(*png) : 0};
}

TEST(ParticlesRun, AHeldBurstShowsAtTheMuzzleInTheShot) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    const HeldRun held = pistol_run("0.5");
    // Every shot of the pistol's one-sprite emitter, on the view model's layer.
    EXPECT_GE(count_of(held.output, "fx emit 1 at "), 2u) << held.output;
    EXPECT_NE(held.output.find("layer [1] flash=None blend=None"), std::string::npos) << held.output;
    // The arena's smoke plays on its own from the start.
    EXPECT_NE(held.output.find("blend=Some(\"alpha\")"), std::string::npos) << held.output;
    EXPECT_GE(held.magenta, 40) << held.output;

    // Held at the end of their life, the sprites die as they are born: the same shots show none.
    const HeldRun gone = pistol_run("1");
    EXPECT_GE(count_of(gone.output, "fx emit 1 at "), 2u) << gone.output;
    EXPECT_EQ(gone.magenta, 0) << gone.output;
}

}  // namespace
}  // namespace e2e
