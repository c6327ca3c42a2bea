/*
 * Pins down how the stored effects level becomes the volume that is played: limited to 0 to 1, and
 * 0 when effects are off.
 */
#include "shell/sound_volume.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace {

struct Case {
    float sfx;
    bool sfx_on;
    float expected;
};

class SfxVolume : public testing::TestWithParam<Case> {};

TEST_P(SfxVolume, IsTheClampedVolumeWhenOn) {
    settings::Settings s;
    // Infinity must end at 1 and NaN at 0, so 0.8 is the one level here that passes unchanged.
    s.sfx = GetParam().sfx;
    s.sfx_on = GetParam().sfx_on;
    EXPECT_EQ(sound::sfx_volume_from(s), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SfxVolume,
                         testing::Values(Case{0.8f, true, 0.8f}, Case{0.8f, false, 0.0f}, Case{1.5f, true, 1.0f},
                                         Case{-0.5f, true, 0.0f},
                                         Case{std::numeric_limits<float>::infinity(), true, 1.0f},
                                         Case{std::numeric_limits<float>::quiet_NaN(), true, 0.0f}));

TEST(SfxVolume, StartsAtFullVolume) {
    EXPECT_EQ(sound::SFX_VOLUME.load(), 1.0f);
}

}  // namespace
