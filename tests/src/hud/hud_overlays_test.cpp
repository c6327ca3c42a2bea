/*
 * Checks the arithmetic behind the HUD's overlays: the vignette's strength and gradient, the place
 * and picture of a hit arrow, and the course of the heal tint. The functions are called directly
 * with numbers, without a window or an app. Only the heal tint carries state: its HealWatch goes
 * from call to call, so the order and the time steps of those calls are part of the test.
 */
#include "hud/hud.hpp"
#include "shell/engine.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace hud {
namespace {

TEST(Vignette, GrowsWithLowHealthThrobsBelowAThirdAndFlashesAtHits) {
    const double peak = 0.25 / 1.4;  // a heartbeat's top
    EXPECT_EQ(vignette_intensity(0.0f, 9.0f, peak), 0.0f);
    EXPECT_EQ(vignette_intensity(0.0f, 4.5f, peak), 0.0f);
    // The steady part fits 0.3 * (1 - health / 4.5): 2.7 gives 0.3 * 0.4 = 0.12, 0 gives 0.3, and
    // from 4.5 up nothing is left. At time 0 the heartbeat adds nothing; a quarter period later it
    // adds 0.0375.
    EXPECT_NEAR(vignette_intensity(0.0f, 2.7f, 0.0), 0.12f, 1e-6f);
    EXPECT_NEAR(vignette_intensity(0.0f, 2.7f, peak), 0.12f + 0.0375f, 1e-5f);
    EXPECT_NEAR(vignette_intensity(0.0f, 0.0f, peak), 0.3f, 1e-6f);  // the dead have no heartbeat
    EXPECT_NEAR(vignette_intensity(1.0f, 0.0f, peak), 0.45f, 1e-6f);
    EXPECT_NEAR(vignette_intensity(0.5f, 9.0f, 0.0), 0.15f, 1e-6f);
}

TEST(Vignette, IsTransparentAtZeroAndRedAtItsEdge) {
    const auto gradient = overlay_gradient(0.0f);
    ASSERT_EQ(gradient.stops.size(), 3u);
    for (const auto& stop : gradient.stops) EXPECT_EQ(stop.srgb.a, 0.0f);
    const auto strong = overlay_gradient(0.4f);
    EXPECT_EQ(strong.kind, ui::GradientKind::Radial);
    EXPECT_FLOAT_EQ(strong.stops[1].srgb.a, 0.16f);
    EXPECT_FLOAT_EQ(strong.stops[2].srgb.a, 0.4f);
    EXPECT_FLOAT_EQ(strong.stops[0].at, 0.78f);
}

TEST(HitArrows, AHitFromBehindSitsBelowTheCentreTurnedHalfRound) {
    // The arrow's centre lies 70 pixels from the window's centre, and left and top name its
    // corner, so half its size, 48 and 24, comes off. With an identity matrix +z is behind the
    // viewer; the hit's height of 1 does not move the arrow.
    const auto place = place_arrow({0.0f, 1.0f, 5.0f}, glm::mat4(1.0f), 1280.0f, 720.0f);
    EXPECT_NEAR(place.left, 640.0f - 48.0f, 1e-3f);
    EXPECT_NEAR(place.top, 360.0f + 70.0f - 24.0f, 1e-3f);
    // A half turn may come out as plus or minus pi, hence the absolute value.
    EXPECT_NEAR(std::abs(place.radians), std::numbers::pi_v<float>, 1e-5f);
    const auto right = place_arrow({5.0f, 0.0f, 0.0f}, glm::mat4(1.0f), 1280.0f, 720.0f);
    EXPECT_NEAR(right.left, 640.0f + 70.0f - 48.0f, 1e-3f);
    EXPECT_NEAR(right.radians, std::numbers::pi_v<float> / 2.0f, 1e-5f);
}

TEST(HitArrows, TheImageIsAChevronOnTransparentTexels) {
    const auto image = arrow_image();
    ASSERT_EQ(image.data.size(), std::size_t{ARROW_WIDTH} * ARROW_HEIGHT * 4);
    // Texels are four bytes each, row after row, so the alpha is byte 3 of texel j * ARROW_WIDTH +
    // k.
    const auto alpha = [&](std::uint32_t k, std::uint32_t j) { return image.data[(j * ARROW_WIDTH + k) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(48, 14), 255);
    EXPECT_EQ(image.data[(14 * ARROW_WIDTH + 48) * 4], 255);
}

TEST(HealTint, StartsAboveAHundredthAndRunsHalfASecond) {
    HealWatch watch;
    EXPECT_FALSE(heal_strength(watch, 0.0f, 0.016f));
    EXPECT_FALSE(heal_strength(watch, 0.01f, 0.016f));  // exactly 0.01 starts nothing
    // The calls that repeat 0.03 bring no new rise and only move time on: to 0.3 s, half way down
    // between 0.1 and 0.5, and then past the end.
    const auto start = heal_strength(watch, 0.03f, 0.1f);
    ASSERT_TRUE(start);
    EXPECT_NEAR(*start, 0.55f, 1e-5f);  // 0.1 s in: the top of the rise
    EXPECT_NEAR(heal_strength(watch, 0.03f, 0.2f).value_or(0.0f), 0.55f * 0.5f, 1e-5f);  // on the way down
    const auto last = heal_strength(watch, 0.03f, 0.5f);
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, 0.0f);  // the last update leaves it invisible
    EXPECT_FALSE(heal_strength(watch, 0.03f, 0.1f));
    // A heal while it runs starts it again.
    heal_strength(watch, 6.0f, 0.05f);
    EXPECT_NEAR(watch.remaining, 0.45f, 1e-6f);
    // Without a restart 0.40 would be left here instead of 0.5 - 0.05 = 0.45.
    heal_strength(watch, 7.0f, 0.05f);
    EXPECT_NEAR(watch.remaining, 0.45f, 1e-6f);
}

}  // namespace
}  // namespace hud
