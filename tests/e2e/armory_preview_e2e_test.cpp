// The armory's preview as a player sees it: the lobby opened on the armory, the character beside
// the list holding the selected rifle, and TRWK_HOLD_SHOOT firing it without a click.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// The demo character's suit and sleeves, unlit in the preview: their linear colours as sRGB bytes.
const Rgb SUIT{161, 179, 218};
const Rgb SLEEVE{149, 166, 203};

struct Counts {
    int suit_in_picture = 0;
    int suit_elsewhere = 0;
    int sleeve = 0;
};

// A pixel of sleeve colour with its four neighbours in it too: a drawn arm, not the antialiased
// edge of the darker-lit suit, which passes through the sleeve's colour for one pixel.
bool inside_sleeve_colour(const Png& png, int x, int y) {
    if (x < 1 || y < 1 || x + 1 >= png.width || y + 1 >= png.height) return false;
    for (const auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        if (!near(png.pixel(x + dx, y + dy), SLEEVE, 5)) return false;
    return true;
}

// The preview picture covers the right quarter of the window between 8.3 % and 91.7 % of its height.
Counts count_colours(const Png& png) {
    Counts counts;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            const Rgb p = png.pixel(x, y);
            const bool in_picture = x >= png.width * 3 / 4 && y >= png.height / 12 && y < png.height * 11 / 12;
            if (near(p, SUIT, 5)) ++(in_picture ? counts.suit_in_picture : counts.suit_elsewhere);
            if (inside_sleeve_colour(png, x, y)) ++counts.sleeve;
        }
    return counts;
}

struct PreviewRun {
    std::string output;
    std::optional<Counts> counts;
};

// The armory at 640x360 until the automatic shot at frame 400; `hold` sets TRWK_HOLD_SHOOT.
PreviewRun armory_run(std::optional<std::string> hold) {
    Sandbox sandbox;
    const auto shot = sandbox.root.path / "shot.png";
    RunOptions options{{},
                       {{"TRWK_DATA", demo_export().string()},
                        {"TRWK_RES", "640x360"},
                        {"TRWK_ARMORY", "1"},
                        {"TRWK_TRACE_FX", "1"},
                        {"TRWK_AUTOSHOT", shot.string()},
                        {"TRWK_AUTOSHOT_FRAME", "400"}},
                       {},
                       std::chrono::seconds(240)};
    if (hold) options.env["TRWK_HOLD_SHOOT"] = *hold;
    const auto run = sandbox.run(game_binary(), options);
    EXPECT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const auto png = read_png(shot);
    EXPECT_TRUE(png) << run.output;
    return {run.output, png ? std::optional<Counts>(count_colours(*png)) : std::nullopt};
}

// Muzzle-flash particles the preview's rifle emitted: on the preview's layer only.
std::size_t preview_flashes(const std::string& output) { return count_of(output, "layer [3] flash="); }

TEST(ArmoryPreviewRun, HoldShootFiresTheRifleInTheHandsOfTheCharacterWithoutArms) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    // Set to the empty text, which counts as set.
    const PreviewRun held = armory_run(std::string());
    EXPECT_GE(preview_flashes(held.output), 2u) << held.output;
    ASSERT_TRUE(held.counts);
    EXPECT_GE(held.counts->suit_in_picture, 300) << "the character in the picture";
    EXPECT_EQ(held.counts->suit_elsewhere, 0) << "the preview draws into its picture only";
    EXPECT_EQ(held.counts->sleeve, 0) << "the arms are hidden";

    // Without the variable and without a click the rifle never fires.
    const PreviewRun idle = armory_run(std::nullopt);
    EXPECT_EQ(preview_flashes(idle.output), 0u) << idle.output;
    ASSERT_TRUE(idle.counts);
    EXPECT_GE(idle.counts->suit_in_picture, 300);
}

}  // namespace
}  // namespace e2e
