/*
 * Builds small animation curves by hand and compares the sampled values with results that can be
 * worked out on paper, for linear, step, spherical and cubic spline keys and for a curve without
 * keys. The last tests cover finishing a clip and the ids made from name paths.
 */
#include <gtest/gtest.h>

#include "engine/anim/anim.hpp"

namespace {

namespace anim = quill::anim;

// Cubic splines need three values per key (in-tangent, value, out-tangent), the other modes one.
// The target keeps its default, so a test that needs one sets it afterwards.
anim::Curve curve(anim::TargetProperty property, anim::Interpolation interpolation, std::vector<float> times,
                  std::vector<glm::vec4> values) {
    anim::Curve c;
    c.property = property;
    c.interpolation = interpolation;
    c.times = std::move(times);
    c.values = std::move(values);
    return c;
}

struct SampleCase {
    const char* name;
    anim::Interpolation interpolation;
    float time;
    float expected_x;
};

class TranslationSampleTest : public ::testing::TestWithParam<SampleCase> {};

// The keys are unevenly spaced, so the fraction has to come from the span in hand: time 3 lies
// halfway from 2 to 4 and gives 10 + 0.5 * 20 = 20.
TEST_P(TranslationSampleTest, KeysAreInterpolatedAndClampedAtTheEnds) {
    const auto& p = GetParam();
    const auto c = curve(anim::TargetProperty::Translation, p.interpolation, {1, 2, 4}, {glm::vec4(0), glm::vec4(10, 0, 0, 0), glm::vec4(30, 0, 0, 0)});
    EXPECT_NEAR(anim::sample_curve(c, p.time).x, p.expected_x, 1e-5f);
}

// A step key takes effect exactly at its own time: 1.99 still gives 0, 2.0 gives 10.
INSTANTIATE_TEST_SUITE_P(Samples, TranslationSampleTest,
                         ::testing::Values(SampleCase{"BeforeFirst", anim::Interpolation::Linear, 0.0f, 0.0f},
                                           SampleCase{"Between", anim::Interpolation::Linear, 1.5f, 5.0f},
                                           SampleCase{"SecondSpan", anim::Interpolation::Linear, 3.0f, 20.0f},
                                           SampleCase{"AfterLast", anim::Interpolation::Linear, 9.0f, 30.0f},
                                           SampleCase{"StepHolds", anim::Interpolation::Step, 1.99f, 0.0f},
                                           SampleCase{"StepOnKey", anim::Interpolation::Step, 2.0f, 10.0f}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Curves, RotationsAreSphericallyInterpolatedAndNormalised) {
    const float h = 0.70710678f;
    const auto c = curve(anim::TargetProperty::Rotation, anim::Interpolation::Linear, {0, 1}, {glm::vec4(0, 0, 0, 1), glm::vec4(0, h, 0, h)});
    // The second key is a 90 degree turn about Y. A plain average of the two keys would have a
    // length of about 0.924, which the length check rejects.
    const glm::vec4 q = anim::sample_curve(c, 0.5f);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    EXPECT_NEAR(q.y, std::sin(glm::radians(22.5f)), 1e-4f);  // half of 45 degrees about Y
}

TEST(Curves, CubicSplineUsesTheTangents) {
    // Flat tangents: a smooth step from 0 to 1, one half at the middle; slope 2 at both ends gives a straight line.
    const auto flat = curve(anim::TargetProperty::Translation, anim::Interpolation::CubicSpline, {0, 1},
                            {glm::vec4(0), glm::vec4(0), glm::vec4(0), glm::vec4(0), glm::vec4(1, 0, 0, 0), glm::vec4(0)});
    // 3 * 0.25^2 - 2 * 0.25^3 = 0.15625.
    EXPECT_NEAR(anim::sample_curve(flat, 0.25f).x, 0.15625f, 1e-5f);
    const auto line = curve(anim::TargetProperty::Translation, anim::Interpolation::CubicSpline, {0, 2},
                            {glm::vec4(0), glm::vec4(0), glm::vec4(0.5f, 0, 0, 0), glm::vec4(0.5f, 0, 0, 0), glm::vec4(1, 0, 0, 0), glm::vec4(0)});
    // Tangents are per second and get scaled by the 2 s span: 0.5 * 2 matches the rise of 1, so
    // time 0.5 gives 0.25. Unscaled they would give about 0.203.
    EXPECT_NEAR(anim::sample_curve(line, 0.5f).x, 0.25f, 1e-5f);
}

TEST(Curves, AnEmptyCurveGivesTheRestValue) {
    // The property picks the rest value: for scale it is one, since zero would collapse the
    // target.
    EXPECT_EQ(anim::sample_curve(curve(anim::TargetProperty::Scale, anim::Interpolation::Linear, {}, {}), 1.0f), glm::vec4(1.0f));
}

TEST(Curves, FinishClipSortsByTargetAndTakesTheLastKey) {
    anim::AnimationClip clip;
    auto a = curve(anim::TargetProperty::Scale, anim::Interpolation::Linear, {0, 3}, {glm::vec4(1), glm::vec4(1)});
    a.target = anim::AnimationTargetId{9};
    auto b = curve(anim::TargetProperty::Translation, anim::Interpolation::Linear, {0, 1.5f}, {glm::vec4(0), glm::vec4(0)});
    b.target = anim::AnimationTargetId{2};
    clip.curves = {a, b};
    anim::finish_clip(clip);
    EXPECT_EQ(clip.curves[0].target.value, 2u);
    EXPECT_FLOAT_EQ(clip.duration, 3.0f);
}

TEST(Curves, TargetIdsDependOnTheWholePath) {
    // Joined with slashes, both lists read a/b/c, so the id must also depend on where one name
    // ends.
    const std::vector<std::string> ab_c{"a/b", "c"}, a_bc{"a", "b/c"}, same{"a/b", "c"};
    EXPECT_NE(anim::AnimationTargetId::from_names(ab_c), anim::AnimationTargetId::from_names(a_bc));
    EXPECT_EQ(anim::AnimationTargetId::from_names(ab_c), anim::AnimationTargetId::from_names(same));
}

}  // namespace
