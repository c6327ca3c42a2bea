// The gallery map's post effects as drawn: the same view with the post effects forced off and
// forced on differs where its profile bends the picture (lens distortion toward the corners).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <map>
#include <optional>
#include <string>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// Settings with motion blur on, which TRWK_GFX=on keeps; everything else from TRWK_GFX.
constexpr const char* MOTION_BLUR_ON = R"({"motion_blur": true})";

// The gallery's checker wall from (0, 2, 4) straight ahead, at 320 x 180, after the map is in
// and its texture has had two seconds of game time to load.
std::optional<Png> gallery_shot(const std::string& gfx) {
    PrivateDisplay x_server;
    if (x_server.name().empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return std::nullopt;
    }
    Sandbox sandbox;
    sandbox.write_config("settings.json", MOTION_BLUR_ON);
    const auto work = sandbox.root.path / "work";
    const auto shot = work / "screenshots" / "shot-0.png";
    RunOptions options{{"gallery"},
                       {{"TRWK_DATA", demo_export().string()},
                        {"TRWK_NOBOTS", "1"},
                        {"TRWK_TRACE", "1"},
                        {"TRWK_RES", "320x180"},
                        {"TRWK_CAM", "0, 2, 4, 0, 2, -4"},
                        {"TRWK_GFX", gfx}},
                       work,
                       std::chrono::seconds(180)};
    const auto run = run_driven(sandbox, x_server, std::move(options),
                                [&shot](const std::string& display, const std::string& window, OutputWatch& watch) {
                                    const std::string trace = "player pos=";
                                    if (watch.wait_for(trace, 4)) take_key_shot(display, window, shot);
                                });
    EXPECT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output.find("gl error:"), std::string::npos) << run.output;
    auto png = read_png(shot);
    if (!png) ADD_FAILURE() << "no screenshot\n" << run.output;
    return png;
}

bool differs(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60; }

// The share of pixels in the w x h box at (x, y) that differ plainly between the two shots.
double differing_share(const Png& a, const Png& b, int x0, int y0, int w, int h) {
    int count = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) count += differs(a.pixel(x, y), b.pixel(x, y)) ? 1 : 0;
    return static_cast<double>(count) / (w * h);
}

int brightness(const Rgb& c) { return c.r + c.g + c.b; }

// Both the light and the dark checks are in the middle of the view: the wall is what it shows.
bool shows_the_checker(const Png& png) {
    int darkest = 765, brightest = 0;
    for (int y = png.height / 3; y < 2 * png.height / 3; ++y)
        for (int x = png.width / 3; x < 2 * png.width / 3; ++x) {
            darkest = std::min(darkest, brightness(png.pixel(x, y)));
            brightest = std::max(brightest, brightness(png.pixel(x, y)));
        }
    return brightest - darkest > 200;
}

TEST(PostEffectsRun, TheGalleryProfileBendsTheViewOnlyWithEffectsOn) {
    const auto off = gallery_shot("off");
    const auto on = gallery_shot("on");
    ASSERT_TRUE(off && on);
    ASSERT_EQ(off->width, on->width);
    ASSERT_EQ(off->height, on->height);
    EXPECT_TRUE(shows_the_checker(*off));
    EXPECT_TRUE(shows_the_checker(*on));
    // The checks are about 20 pixels wide: the anti-aliasing (MSAA off, SMAA on) changes only
    // their edges, while the distortion moves whole checks near the corners and leaves the middle
    // in place; the colour grading is the same in both (no setting turns it off).
    const int w = off->width / 5, h = off->height / 5;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{off->width - w, 0}, std::pair{0, off->height - h},
                              std::pair{off->width - w, off->height - h}})
        EXPECT_GT(differing_share(*off, *on, x, y, w, h), 0.2) << "corner at " << x << ", " << y;
    EXPECT_LT(differing_share(*off, *on, 2 * w, 2 * h, w, h), 0.15);
}

}  // namespace
}  // namespace e2e
