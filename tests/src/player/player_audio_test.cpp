// The player's sounds and the match camera's listener, run as systems on a headless app.
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "player/camera.hpp"
#include "player/player.hpp"
#include "player/player_audio.hpp"
#include "shell/engine.hpp"

namespace player_test {
namespace {

// Runs the sound system on a headless app and reads back which clips it started. Every test first
// updates once, which gives the system a state to compare with, then changes the player and
// updates again.
class PlayerAudio : public ::testing::Test {
protected:
    PlayerAudio() {
        // Every key gets exactly one clip of its own, so a started sound can be traced back to its
        // key and no random choice between clips can arise.
        for (const char* key : {"player/jumpAudio", "player/damagePlayerSound", "player/deadPlayerSound", "player/killedByMonster"})
            library.clips[key] = {clips.add(assets::AudioClip{})};
        app.insert_resource(launch::LaunchOptions{});
        app.insert_resource(player::PlayerState{});
        app.insert_resource(library);
        app.add_systems(app::Update, ecs::sys<player::player_sounds>);
        // Starts on the ground, so the first update sees a standing player and a later change to
        // airborne is a real transition.
        body = app.world().spawn(player::Player{.grounded = true});
    }

    // The clips of the sounds started since the last call.
    std::vector<sound::Clip> started() {
        std::vector<sound::Clip> out;
        std::vector<ecs::Entity> sounds;
        for (auto [entity, sound] : app.world().query<ecs::Entity, const audio::AudioPlayer&>()) {
            out.push_back(sound.clip);
            sounds.push_back(entity);
        }
        // Despawned only after the query has ended, since removing entities while walking over
        // them would disturb the iteration. It also keeps the next call from reporting the same
        // sounds again.
        for (const ecs::Entity entity : sounds) app.world().despawn(entity);
        return out;
    }
    // Looks in the fixture's own library, which stays usable whatever a test does to the resource
    // in the app.
    sound::Clip clip(const char* key) const { return library.clips.at(key).front(); }

    assets::Assets<assets::AudioClip> clips;
    sound::SoundLibrary library;
    app::App app = app::App::headless();
    ecs::Entity body;
};

TEST_F(PlayerAudio, AJumpSoundsAfterTheFirstRun) {
    app.update(1.0 / 60.0);
    EXPECT_TRUE(started().empty());
    app.world().get_mut<player::Player>(body)->grounded = false;
    // The upward speed goes with the lost ground contact, as it would in a real jump.
    app.world().get_mut<player::Player>(body)->velocity.y = 4.0f;
    app.update(1.0 / 60.0);
    EXPECT_EQ(started(), std::vector<sound::Clip>{clip("player/jumpAudio")});
}

TEST_F(PlayerAudio, DeathOutsideTeamFightAlsoPlaysKilled) {
    app.update(1.0 / 60.0);
    app.world().resource_mut<player::PlayerState>().health = 0.0f;
    app.update(1.0 / 60.0);
    // The comparison includes the order: the dead sound comes before the killed one.
    EXPECT_EQ(started(), (std::vector<sound::Clip>{clip("player/deadPlayerSound"), clip("player/killedByMonster")}));
}

TEST_F(PlayerAudio, DeathInTeamFightIsOnlyTheDeadSound) {
    // The mode is set before the first update, so both runs see the same one.
    app.world().resource_mut<launch::LaunchOptions>().mode = "TeamFight";
    app.update(1.0 / 60.0);
    app.world().resource_mut<player::PlayerState>().health = 0.0f;
    app.update(1.0 / 60.0);
    EXPECT_EQ(started(), std::vector<sound::Clip>{clip("player/deadPlayerSound")});
}

TEST_F(PlayerAudio, NothingWithoutTheLibrary) {
    // The death that follows would play sounds with the library present, so silence here comes
    // from its absence.
    app.world().remove_resource<sound::SoundLibrary>();
    app.update(1.0 / 60.0);
    app.world().resource_mut<player::PlayerState>().health = 0.0f;
    app.update(1.0 / 60.0);
    EXPECT_TRUE(started().empty());
}

TEST(SpatialListener, GoesOnTheMatchCameraWithEarsApart) {
    app::App app = app::App::headless();
    app.add_systems(app::Update, ecs::sys<camera::add_spatial_listener>);
    const auto camera = app.world().spawn(camera::PlayerCamera{});
    // An entity without the match camera, to show that the listener is not added to everything.
    const auto other = app.world().spawn(ecs::Transform{});
    app.update(1.0 / 60.0);
    // Stops the test here on failure, because the ear positions below are read from this
    // component.
    ASSERT_TRUE(app.world().has<audio::SpatialListener>(camera));
    EXPECT_FALSE(app.world().has<audio::SpatialListener>(other));
    const auto& ears = app.world().component<audio::SpatialListener>(camera);
    // The ears lie 0.15 to each side of the camera, 0.3 apart, with left on negative x.
    EXPECT_EQ(ears.left_ear, glm::vec3(-0.15f, 0.0f, 0.0f));
    EXPECT_EQ(ears.right_ear, glm::vec3(0.15f, 0.0f, 0.0f));
}

}  // namespace
}  // namespace player_test
