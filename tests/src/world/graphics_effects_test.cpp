// The post effects' values derived from a profile's numbers, one row per rule.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "world/graphics.hpp"

namespace graphics {
namespace {

// One row holds an effect with few or no fields set, a function that derives a single number from
// it, and the number expected. Reducing each result to a float lets one table cover conversions
// that return different component types.
struct DerivedCase {
    std::string_view name;
    Effect effect;
    std::function<float(const Effect&)> derive;
    float expected;
};

float bloom_intensity(const Effect& e) { return bloom_from(e).intensity; }
// Diffusion is divided by 10 and kept between 0.15 and 1: 12 gives 1.2 and is cut to 1, 0.5 gives
// 0.05 and is raised to 0.15, and an unset value counts as 7 and gives 0.7.
float bloom_high_pass(const Effect& e) { return bloom_from(e).high_pass_frequency; }
// The threshold goes from gamma to linear space: 0.5 to the power 2.2 is 0.21764. An unset one
// counts as 1, which the power leaves at 1.
float bloom_threshold(const Effect& e) { return bloom_from(e).prefilter.threshold; }
// Exposure is log2(1 + brightness/100). At -100 the sum is 0, which has no finite logarithm, so it
// is held at 0.01 and gives log2(0.01) = -6.643856.
float exposure(const Effect& e) { return color_grading_from(e).exposure; }
// Saturation and contrast are offsets in percent around 1: -100 gives 0, 50 gives 1.5, and
// contrast 20 gives 1.2. The three sections get the same values, so the rows read a different
// section in turn.
float midtone_saturation(const Effect& e) { return color_grading_from(e).midtones.saturation; }
float shadow_contrast(const Effect& e) { return color_grading_from(e).shadows.contrast; }
float highlight_saturation(const Effect& e) { return color_grading_from(e).highlights.saturation; }
float temperature(const Effect& e) { return color_grading_from(e).temperature; }
float hue(const Effect& e) { return color_grading_from(e).hue; }
// The angle is divided by 360. An unset one counts as 270 degrees, hence 270/360 = 0.75.
float shutter(const Effect& e) { return motion_blur_from(e).shutter_angle; }
// The sample count is an integer and is cast to fit the table's float signature; values this small
// convert exactly.
float blur_samples(const Effect& e) { return static_cast<float>(motion_blur_from(e).samples); }
float aberration(const Effect& e) { return chromatic_aberration_from(e).intensity; }
float distortion(const Effect& e) { return lens_distortion_from(e).intensity; }

class DerivedValue : public testing::TestWithParam<DerivedCase> {};

// The tolerance covers expected values that are rounded decimals, such as the logarithm and the
// power.
TEST_P(DerivedValue, FollowsItsRule) {
    EXPECT_NEAR(GetParam().derive(GetParam().effect), GetParam().expected, 1e-4f);
}

// The remaining rows are plain scalings: bloom 5 * 0.12 = 0.6 is capped at 0.5, hue 180 degrees is
// pi, aberration 0.5 * 0.05 = 0.025, and distortion -12 * 0.005 = -0.06, which keeps its sign. An
// effect written as {} has all of its fields unset and shows the fallback.
INSTANTIATE_TEST_SUITE_P(
    Graphics, DerivedValue,
    testing::Values(
        DerivedCase{"BloomIntensityIsCappedAtAHalf", {.intensity = 5.0f}, bloom_intensity, 0.5f},
        DerivedCase{"BloomIntensityIsTwelvePercent", {.intensity = 2.0f}, bloom_intensity, 0.24f},
        DerivedCase{"BloomWithoutIntensityIsNone", {}, bloom_intensity, 0.0f},
        DerivedCase{"WideDiffusionKeepsTheWholeHighPass", {.diffusion = 12.0f}, bloom_high_pass, 1.0f},
        DerivedCase{"NarrowDiffusionIsRaisedToTheFloor", {.diffusion = 0.5f}, bloom_high_pass, 0.15f},
        DerivedCase{"DiffusionFallsBackToSeven", {}, bloom_high_pass, 0.7f},
        DerivedCase{"ThresholdIsRaisedToTwoPointTwo", {.threshold = 0.5f}, bloom_threshold, 0.21764f},
        DerivedCase{"ThresholdFallsBackToOne", {}, bloom_threshold, 1.0f},
        DerivedCase{"DarkestBrightnessIsFloored", {.brightness = -100.0f}, exposure, -6.643856f},
        DerivedCase{"BrightestBrightnessIsOneStop", {.brightness = 100.0f}, exposure, 1.0f},
        DerivedCase{"NoBrightnessIsNoExposure", {}, exposure, 0.0f},
        DerivedCase{"NoSaturationIsGrey", {.saturation = -100.0f}, midtone_saturation, 0.0f},
        DerivedCase{"SaturationReachesEverySection", {.saturation = 50.0f}, highlight_saturation, 1.5f},
        DerivedCase{"ContrastIsAroundOne", {.contrast = 20.0f}, shadow_contrast, 1.2f},
        DerivedCase{"NeutralSaturationIsOne", {}, midtone_saturation, 1.0f},
        DerivedCase{"TemperatureIsAHundredth", {.temperature = 8.0f}, temperature, 0.08f},
        DerivedCase{"HueShiftTurnsDegreesToRadians", {.hue_shift = 180.0f}, hue, 3.1415927f},
        DerivedCase{"ShutterAngleIsAFractionOfTheTurn", {.shutter_angle = 180.0f}, shutter, 0.5f},
        DerivedCase{"ShutterFallsBackToThreeQuarters", {}, shutter, 0.75f},
        DerivedCase{"SampleCountIsKept", {.sample_count = 6u}, blur_samples, 6.0f},
        DerivedCase{"SamplesFallBackToTen", {}, blur_samples, 10.0f},
        DerivedCase{"AberrationIsFivePercent", {.intensity = 0.5f}, aberration, 0.025f},
        DerivedCase{"DistortionIsHalfAPercentage", {.intensity = -12.0f}, distortion, -0.06f},
        DerivedCase{"NoDistortionIsNone", {}, distortion, 0.0f}),
    support::CaseName{});

// Most calls pass an effect with nothing set, so the values checked are constants of the
// conversion or its neutral defaults and not numbers from a profile.
TEST(DerivedValues, FixedPartsTakeTheRendererLook) {
    const auto bloom = bloom_from({});
    EXPECT_FLOAT_EQ(bloom.prefilter.threshold_softness, 0.5f);
    EXPECT_FLOAT_EQ(bloom.low_frequency_boost, 0.0f);
    EXPECT_FLOAT_EQ(bloom.low_frequency_boost_curvature, 0.95f);
    EXPECT_EQ(bloom.composite, render::BloomComposite::Additive);
    EXPECT_EQ(bloom.max_mip_dimension, 512u);
    EXPECT_EQ(chromatic_aberration_from({}).max_samples, 8u);
    const auto occlusion = ambient_occlusion_from({});
    EXPECT_EQ(occlusion.quality, render::AoQuality::Medium);
    EXPECT_FLOAT_EQ(occlusion.object_thickness, 0.25f);
    const auto grading = color_grading_from({});
    EXPECT_FLOAT_EQ(grading.midtones_range.x, 0.2f);
    EXPECT_FLOAT_EQ(grading.midtones_range.y, 0.7f);
    EXPECT_FLOAT_EQ(grading.post_saturation, 1.0f);
    EXPECT_FLOAT_EQ(grading.shadows.gamma, 1.0f);
    EXPECT_FLOAT_EQ(grading.highlights.lift, 0.0f);
    // The intensity is set here to show that scale, centre and edge curvature stay fixed while the
    // distortion is active.
    const auto lens = lens_distortion_from({.intensity = 10.0f});
    EXPECT_FLOAT_EQ(lens.scale, 1.0f);
    EXPECT_FLOAT_EQ(lens.center.x, 0.5f);
    EXPECT_FLOAT_EQ(lens.edge_curvature, 0.0f);
}

TEST(DerivedValues, OnlyMsaaMultisamples) {
    using settings::AntiAliasing;
    EXPECT_EQ(msaa_for(AntiAliasing::Msaa).samples, 4u);
    // The modes are written out by hand, so a further mode is checked only after it is added to
    // this list.
    for (const AntiAliasing other : {AntiAliasing::Off, AntiAliasing::Fxaa, AntiAliasing::Smaa, AntiAliasing::Taa})
        EXPECT_EQ(msaa_for(other).samples, 1u);
}

}  // namespace
}  // namespace graphics
