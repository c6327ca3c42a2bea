/*
 * Pins down the conversions from a map's light and probe numbers to the renderer's units, one
 * plain function at a time. No world or file is involved; the inputs include missing, zero,
 * negative, NaN and overflowing values, because the set-up code relies on the fallbacks checked
 * here.
 */
#include <bit>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/render/photometry.hpp"
#include "engine/render/render.hpp"
#include "shell/engine.hpp"
#include "world/lighting_units.hpp"

namespace lighting {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

struct PowerCase {
    float range;
    float intensity;
    float lumens;
};

class PointPower : public ::testing::TestWithParam<PowerCase> {};

TEST_P(PointPower, IsRangeOverFiveSquaredTimesTwoPiSquaredTimesIntensity) {
    const PowerCase& c = GetParam();
    EXPECT_NEAR(point_light_lumens(c.range, c.intensity), c.lumens, c.lumens * 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PointPower,
                         ::testing::Values(PowerCase{5.0f, 1.0f, 19.7392088f}, PowerCase{10.0f, 2.0f, 4.0f * 2.0f * 19.7392088f},
                                           PowerCase{0.0f, 1.0f, 0.02f * 0.02f * 19.7392088f},
                                           PowerCase{-3.0f, 1.0f, 0.02f * 0.02f * 19.7392088f}));

TEST(LightRange, NeverFallsBelowATenthOfAMetre) {
    EXPECT_EQ(light_range(0.0f), 0.1f);
    EXPECT_EQ(light_range(7.5f), 7.5f);
}

TEST(SpotCone, HalfTheExportedAngleWithAnInnerConeOfThreeQuarters) {
    // Without an angle the cone counts as 60 degrees wide, hence 30 for the outer half and 22.5
    // for the inner.
    const SpotCone fallback = spot_cone(std::nullopt);
    EXPECT_NEAR(fallback.outer, 30.0f * PI / 180.0f, 1e-6f);
    EXPECT_NEAR(fallback.inner, 22.5f * PI / 180.0f, 1e-6f);
    const SpotCone wide = spot_cone(90.0f);
    EXPECT_NEAR(wide.outer, 45.0f * PI / 180.0f, 1e-6f);
    EXPECT_NEAR(wide.inner, 33.75f * PI / 180.0f, 1e-6f);
}

TEST(DirectionalLux, IsIntensityTimesPi) {
    EXPECT_FLOAT_EQ(directional_lux(1.0f), PI);
    EXPECT_FLOAT_EQ(directional_lux(0.5f), 0.5f * PI);
}

TEST(Exposure, UnitEv100GivesFactorOneExactly) {
    // Comparing the bits ties the constant to one exact float, where a rounded literal could slip
    // past a tolerance.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(UNIT_EV100), 0xBE86AC72u);
    EXPECT_FLOAT_EQ(render::exposure_factor(UNIT_EV100), 1.0f);
    EXPECT_EQ(render::Exposure{}.ev100, UNIT_EV100);
    // One more EV halves the factor.
    EXPECT_FLOAT_EQ(render::exposure_factor(UNIT_EV100 + 1.0f), 0.5f);
}

TEST(ProbeVolumeScale, AddsOneProbeSpacingPerAxis) {
    // The spacing is the extent divided by one less than the probe count: 10 / 5 = 2 along x and 4
    // / 2 = 2 along y.
    const glm::vec3 scale = probe_volume_scale({0, 0, 0}, {10, 4, 10}, {6, 3, 6});
    EXPECT_FLOAT_EQ(scale.x, 12.0f);
    EXPECT_FLOAT_EQ(scale.y, 6.0f);
    EXPECT_FLOAT_EQ(scale.z, 12.0f);
    // One probe along an axis: the spacing counts as the whole extent.
    EXPECT_FLOAT_EQ(probe_volume_scale({0, 0, 0}, {2, 2, 2}, {1, 1, 1}).x, 4.0f);
    // One layer of probes: the flat axis takes the widest size, so the volume still holds meshes.
    const glm::vec3 layer = probe_volume_scale({0, 1, 0}, {10, 1, 4}, {6, 1, 3});
    EXPECT_FLOAT_EQ(layer.x, 12.0f);
    EXPECT_FLOAT_EQ(layer.y, 12.0f);
    EXPECT_FLOAT_EQ(layer.z, 6.0f);
    // When all axes are flat there is no widest size to borrow, so each falls back to 1 and the
    // volume never collapses to nothing.
    EXPECT_EQ(probe_volume_scale({5, 5, 5}, {5, 5, 5}, {1, 1, 1}), glm::vec3(1.0f));
}

TEST(ProbeFileBytes, FortyEightPerProbeAndNoneWhenTheProductOverflows) {
    EXPECT_EQ(probe_file_bytes({4, 2, 3}), std::optional<std::uint64_t>(1152));
    // A zero axis gives 0 bytes, not nullopt, so a caller has to refuse an empty grid itself. The
    // grid below comes close to 2 to the power 96 and cannot fit in 64 bits.
    EXPECT_EQ(probe_file_bytes({0, 2, 3}), std::optional<std::uint64_t>(0));
    EXPECT_EQ(probe_file_bytes({4294967295u, 4294967295u, 4294967295u}), std::nullopt);
}

TEST(LightRotation, TurnsForwardAlongTheDirectionAndZeroPointsDown) {
    auto forward = [](glm::vec3 direction) { return light_rotation(direction) * glm::vec3(0, 0, -1); };
    const glm::vec3 slanted = forward({1, -1, 0});
    EXPECT_NEAR(slanted.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(slanted.y, -std::sqrt(0.5f), 1e-5f);
    const glm::vec3 down = forward({0, 0, 0});
    EXPECT_NEAR(down.y, -1.0f, 1e-5f);
    // One NaN component spoils the whole direction, so it is treated like the zero vector, which
    // cannot be normalised either.
    const glm::vec3 nan_down = forward({NAN, 0, 0});
    EXPECT_NEAR(nan_down.y, -1.0f, 1e-5f);
}

}  // namespace
}  // namespace lighting
