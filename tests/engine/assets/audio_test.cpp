/*
 * Checks sound decoding along two paths: files from write_sound loaded through the asset server,
 * and bytes in memory handed straight to decode_audio. The first shows which sample format each
 * kind of file ends up in, the second that sample values are kept and that bad input gives an
 * error.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include "asset_app.hpp"
#include "support/temp_folder.hpp"

namespace assets_test {
namespace {

struct SoundCase {
    const char* name;
    const char* file;
    int format;
    // May differ from the format in the file: 8-bit WAV widens to I16, and Vorbis comes out as
    // F32.
    assets::SampleFormat decoded;
};

class SoundTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundTest, ClipsDecodeToTheirPcmFormat) {
    support::TempFolder folder;
    write_sound(folder.path() / GetParam().file, GetParam().format, 2);
    AssetApp app(folder.path());
    const auto handle = app.server().load<assets::AudioClip>(GetParam().file);
    app.settle();
    const auto* clip = app.store<assets::AudioClip>().get(handle);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sample_rate, 8000u);
    EXPECT_EQ(clip->channels, 2u);
    EXPECT_EQ(clip->format, GetParam().decoded);
    // 16000 interleaved samples in 2 channels at 8000 Hz last 1 s; taking samples for frames would
    // give 2 s.
    EXPECT_NEAR(clip->duration_seconds(), 1.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundTest,
                         ::testing::Values(SoundCase{"Wav16", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, assets::SampleFormat::I16},
                                           SoundCase{"Wav8", "b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, assets::SampleFormat::I16},
                                           SoundCase{"WavFloat", "c.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, assets::SampleFormat::F32},
                                           SoundCase{"Ogg", "d.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, assets::SampleFormat::F32}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Sound, SixteenBitSamplesArriveExactly) {
    support::TempFolder folder;
    write_sound(folder.path() / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1);
    auto bytes = support::read_text(folder.path() / "a.wav");
    ASSERT_TRUE(bytes);
    auto clip = assets::decode_audio({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    ASSERT_TRUE(clip) << clip.error();
    ASSERT_EQ(clip->samples_i16.size(), 8000u);
    EXPECT_EQ(clip->samples_i16[0], 0);
    // Value 50 of the ramp is 50 / 200 = 0.25, so about 8192. The tolerance covers rounding and a
    // scale of 32768 in place of 32767.
    EXPECT_NEAR(clip->samples_i16[50], 0.25 * 32767, 2);
}

TEST(Sound, BytesThatAreNoSoundFail) {
    // Has the RIFF and WAVE marks where a real file has them but no chunks after them, so a check
    // of the marks alone would let it through.
    const std::string junk = "RIFF....WAVEjunk";
    EXPECT_FALSE(assets::decode_audio({reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()}));
    EXPECT_FALSE(assets::decode_audio({}));
}

}  // namespace
}  // namespace assets_test
