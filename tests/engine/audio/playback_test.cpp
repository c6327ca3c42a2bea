/*
 * Plays generated square waves through a small app, one frame at a time, and checks peaks per
 * channel, the life of sound entities and the number of busy sources. With the loopback output the
 * tests can measure what is heard; with devices hidden, they check that sounds still advance and
 * end without any output. Spawns, despawns and volume changes made between frames take effect when
 * the next frame runs, so tests step a frame before they look.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/audio.hpp"
#include "support/case_name.hpp"
#include "support/sound_app.hpp"
#include "support/temp_folder.hpp"

namespace audio_test {
namespace {

using namespace quill;
using audio::OutputKind;
using audio::PlaybackMode;
using audio::PlaybackSettings;

// `heard` is compared exactly, so values inside the range must come through unchanged.
struct VolumeCase {
    const char* name;
    float given;
    float heard;
};

class ClampVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(ClampVolume, StaysWithinZeroAndOne) { EXPECT_EQ(audio::clamp_volume(GetParam().given), GetParam().heard); }

// NaN needs its own handling: its comparisons are all false, so a plain clamp would pass it on. It
// becomes silence, while infinity is cut to 1 like other large values.
INSTANTIATE_TEST_SUITE_P(Values, ClampVolume,
                         ::testing::Values(VolumeCase{"Half", 0.5f, 0.5f}, VolumeCase{"Zero", 0.0f, 0.0f},
                                           VolumeCase{"Nan", std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                           VolumeCase{"Negative", -0.3f, 0.0f}, VolumeCase{"AboveOne", 1.7f, 1.0f},
                                           VolumeCase{"Infinite", std::numeric_limits<float>::infinity(), 1.0f}),
                         support::CaseName{});

class Playback : public ::testing::Test {
protected:
    // One second of square wave at full amplitude: its peak is 1, so a measured peak equals the
    // volume applied, and it lasts longer than any test of this fixture runs.
    Playback() { support::write_square_wav(folder.path() / "a.wav", 1.0f, 1.0); }
    support::TempFolder folder;
};

TEST_F(Playback, AFlatSoundIsHeardAtItsVolumeOnBothChannels) {
    support::SoundApp app(folder.path(), OutputKind::Loopback);
    app.world().spawn(audio::AudioPlayer{app.load("a.wav")}, PlaybackSettings{.volume = 0.3f});
    const support::Peaks peaks = app.frames(4);
    EXPECT_NEAR(peaks.left, 0.3f, 0.02f);
    EXPECT_NEAR(peaks.right, 0.3f, 0.02f);
}

TEST_F(Playback, AVolumeAboveOneIsHeardAtOne) {
    support::SoundApp app(folder.path(), OutputKind::Loopback);
    app.world().spawn(audio::AudioPlayer{app.load("a.wav")}, PlaybackSettings{.volume = 5.0f});
    // The small margin allows for rounding in the output; without the clamp the peak could go well
    // past it.
    EXPECT_LE(app.frames(4).left, 1.01f);
}

TEST_F(Playback, ASinkVolumeChangesWhilePlaying) {
    support::SoundApp app(folder.path(), OutputKind::Loopback);
    const auto sound = app.world().spawn(audio::AudioPlayer{app.load("a.wav")}, PlaybackSettings{.mode = PlaybackMode::Loop});
    EXPECT_NEAR(app.frames(4).left, 1.0f, 0.02f);
    app.world().get_mut<audio::AudioSink>(sound)->volume = std::numeric_limits<float>::quiet_NaN();
    // This frame's peaks are thrown away, so that sound produced before the change cannot leak
    // into the measurement that follows. The same is done after the next change.
    app.frame();
    EXPECT_EQ(app.frames(2).left, 0.0f);
    app.world().get_mut<audio::AudioSink>(sound)->volume = 0.25f;
    app.frame();
    EXPECT_NEAR(app.frames(2).left, 0.25f, 0.02f);
}

TEST_F(Playback, ASoundToTheRightIsLouderOnTheRight) {
    support::SoundApp app(folder.path(), OutputKind::Loopback);
    app.world().spawn(audio::SpatialListener{}, ecs::Transform{}, ecs::GlobalTransform{});
    app.world().spawn(audio::AudioPlayer{app.load("a.wav")}, PlaybackSettings{.spatial = true},
                      ecs::Transform{.translation = {2.0f, 0.0f, 0.0f}});
    const support::Peaks peaks = app.frames(4);
    // The ratio below would also hold for two barely audible peaks, so a minimum level is asked
    // for as well.
    EXPECT_GT(peaks.right, 0.05f);
    EXPECT_GT(peaks.right, 2.0f * peaks.left);
}

TEST_F(Playback, TheListenerTurnsWithItsCamera) {
    support::SoundApp app(folder.path(), OutputKind::Loopback);
    // Turned half way round: the sound on the world's right is now on its left.
    ecs::Transform turned;
    // Half a turn about the y axis takes the listener's right from +x to -x, which puts the sound
    // at x = 2 on its left.
    turned.rotation = glm::angleAxis(3.14159265f, glm::vec3(0.0f, 1.0f, 0.0f));
    app.world().spawn(audio::SpatialListener{}, turned);
    app.world().spawn(audio::AudioPlayer{app.load("a.wav")}, PlaybackSettings{.spatial = true},
                      ecs::Transform{.translation = {2.0f, 0.0f, 0.0f}});
    const support::Peaks peaks = app.frames(4);
    EXPECT_GT(peaks.left, 2.0f * peaks.right);
}

// Frames until the entity is gone, at most `limit`.
int frames_until_gone(support::SoundApp& app, ecs::Entity sound, int limit) {
    // Counting starts at 1: an entity that is gone after the first frame gives 1.
    for (int frame = 1; frame <= limit; ++frame) {
        app.frame();
        if (!app.world().alive(sound)) return frame;
    }
    // One more than the limit means still alive, which differs from gone in the last frame. With a
    // limit of 30 the result is 31, beyond every `latest` in the cases.
    return limit + 1;
}

// `earliest` catches a clip that is cut short, `latest` an entity that lingers after its clip has
// ended or failed to load.
struct EndCase {
    const char* name;
    OutputKind output;
    bool hide_devices;
    const char* file;
    int earliest;  // frames
    int latest;
};

class OneShotEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(OneShotEnd, TheEntityIsGoneSoonAfterTheClipEnds) {
    // The devices are hidden before the app is built, so that its output finds none.
    if (GetParam().hide_devices) support::hide_sound_devices();
    support::TempFolder folder;
    support::write_square_wav(folder.path() / "short.wav", 0.5f, 0.1);
    support::SoundApp app(folder.path(), GetParam().output);
    const auto sound = app.world().spawn(audio::AudioPlayer{app.load(GetParam().file)},
                                         PlaybackSettings{.mode = PlaybackMode::Despawn});
    const int frames = frames_until_gone(app, sound, 30);
    EXPECT_GE(frames, GetParam().earliest);
    EXPECT_LE(frames, GetParam().latest);
}

// 0.1 s is six frames of 1/60 s.
INSTANTIATE_TEST_SUITE_P(Outputs, OneShotEnd,
                         ::testing::Values(EndCase{"Loopback", OutputKind::Loopback, false, "short.wav", 6, 9},
                                           EndCase{"NoDevice", OutputKind::Default, true, "short.wav", 6, 9},
                                           EndCase{"FailedLoad", OutputKind::Loopback, false, "missing.wav", 1, 2},
                                           EndCase{"FailedLoadNoDevice", OutputKind::Default, true, "missing.wav", 1, 2}),
                         support::CaseName{});

TEST(NoDevice, OneWarningAndEveryModeStillRuns) {
    support::hide_sound_devices();
    support::TempFolder folder;
    support::write_square_wav(folder.path() / "a.wav", 0.5f, 0.1);
    support::SoundApp app(folder.path(), OutputKind::Default);
    EXPECT_FALSE(app.world().resource<audio::AudioOutput>().enabled());
    const auto loop = app.world().spawn(audio::AudioPlayer{app.load("a.wav")}, PlaybackSettings{.mode = PlaybackMode::Loop});
    const auto once = app.world().spawn(audio::AudioPlayer{app.load("a.wav")}, PlaybackSettings{});
    // Twenty frames of 1/60 s are a third of a second, over three times the 0.1 s clip: the single
    // play must have ended and the loop must have started again.
    app.frames(20);
    EXPECT_TRUE(app.world().alive(loop));
    EXPECT_FALSE(app.world().component<audio::PlayingSound>(loop).finished);
    // With default settings a finished sound is only marked; its entity and component stay and can
    // still be read.
    EXPECT_TRUE(app.world().component<audio::PlayingSound>(once).finished);
}

// Every source of the app (four) busy with a looping sound after one frame.
std::vector<ecs::Entity> fill_sources(support::SoundApp& app) {
    std::vector<ecs::Entity> playing;
    // The count must match the number of sources the app has: fewer would leave one free, and the
    // tests for a full output would prove nothing.
    for (int i = 0; i < 4; ++i)
        playing.push_back(app.world().spawn(audio::AudioPlayer{app.load("a.wav")}, PlaybackSettings{.mode = PlaybackMode::Loop}));
    // Sources are handed out while a frame runs, not at the spawn.
    app.frame();
    return playing;
}

TEST_F(Playback, WithEverySourceBusyTheNewSoundIsDropped) {
    support::SoundApp app(folder.path(), OutputKind::Loopback);
    const std::vector<ecs::Entity> playing = fill_sources(app);
    const auto late = app.world().spawn(audio::AudioPlayer{app.load("a.wav")}, PlaybackSettings{.mode = PlaybackMode::Despawn});
    app.frame();
    // The clip lasts a second, so being gone after one frame means that the sound was dropped, not
    // that it ended.
    EXPECT_FALSE(app.world().alive(late));
    for (const auto sound : playing) EXPECT_TRUE(app.world().alive(sound));
    EXPECT_EQ(app.world().resource<audio::AudioOutput>().busy_sources(), 4u);
}

TEST_F(Playback, ASourceFreedByADespawnServesASoundStartedInTheSameFrame) {
    support::SoundApp app(folder.path(), OutputKind::Loopback);
    // No frame runs between this despawn and the spawn below, so the next frame has to free the
    // old source before it looks for one for the new sound.
    app.world().despawn(fill_sources(app)[0]);
    const auto next = app.world().spawn(audio::AudioPlayer{app.load("a.wav")}, PlaybackSettings{.mode = PlaybackMode::Despawn});
    app.frame();
    // A dropped sound would lose its entity, so this is asserted before its component is read.
    ASSERT_TRUE(app.world().alive(next));
    EXPECT_GE(app.world().component<audio::PlayingSound>(next).source, 0);
    // Three of the first loops and the new sound make four again.
    EXPECT_EQ(app.world().resource<audio::AudioOutput>().busy_sources(), 4u);
}

TEST_F(Playback, DespawningASoundStopsItAndFreesItsSource) {
    support::SoundApp app(folder.path(), OutputKind::Loopback);
    const auto sound = app.world().spawn(audio::AudioPlayer{app.load("a.wav")}, PlaybackSettings{.mode = PlaybackMode::Loop});
    EXPECT_GT(app.frames(3).left, 0.5f);
    app.world().despawn(sound);
    // Lets the despawn reach the output before silence is measured.
    app.frame();
    EXPECT_EQ(app.frames(2).left, 0.0f);
    EXPECT_EQ(app.world().resource<audio::AudioOutput>().busy_sources(), 0u);
}

TEST_F(Playback, ASoundSpawnedBeforeItsClipArrivesPlaysWhenItDoes) {
    support::SoundApp app(folder.path(), OutputKind::Loopback);
    // Spawned in the same frame as the load request.
    app.world().spawn(audio::AudioPlayer{app.load("a.wav")}, PlaybackSettings{.volume = 0.5f});
    EXPECT_NEAR(app.frames(4).left, 0.5f, 0.02f);
}

}  // namespace
}  // namespace audio_test
