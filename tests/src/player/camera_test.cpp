/*
 * Checks the camera's rotation maths on plain values first, then single camera systems on a small
 * world. The maths turns yaw and pitch into a rotation and back, and builds a fixed view from an
 * eye and a target point. The fixture holds one camera and one player body; each test adds the
 * resources its system reads, runs that system once without a schedule, and looks at the camera's
 * transform. Yaw is also handed from the camera to the player, so some tests check both.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include <glm/gtc/constants.hpp>

#include "engine/window/window.hpp"
#include "player/camera.hpp"
#include "player/player.hpp"
#include "player/player_options.hpp"
#include "shell/engine.hpp"

namespace camera_test {

using namespace camera;

// An unrotated camera looks along -Z, so a negative yaw turns it to the right.
glm::vec3 forward_of(glm::quat rotation) { return rotation * glm::vec3(0, 0, -1); }

TEST(Camera, SensitivityComesFromTheSettingClamped) {
    EXPECT_FLOAT_EQ(look_sensitivity(0.5f), 0.0025f);
    EXPECT_FLOAT_EQ(look_sensitivity(3.0f), 0.0045f);
    EXPECT_FLOAT_EQ(look_sensitivity(-1.0f), 0.0005f);
}

// The pitches stay within a quarter turn up or down, where a rotation has just one yaw and pitch
// to split into.
TEST(Camera, YawAndPitchSplitBackOut) {
    for (const float yaw : {0.0f, 1.0f, -2.5f})
        for (const float pitch : {0.0f, 0.7f, -1.2f}) {
            const auto split = split_yaw_pitch(yaw_pitch_rotation(yaw, pitch));
            EXPECT_NEAR(split.yaw, yaw, 1e-5f);
            EXPECT_NEAR(split.pitch, pitch, 1e-5f);
        }
}

// glm::quat takes w first, so (1, 0, 0, 0) is no rotation. Moving the mouse up gives negative y:
// -10000 × 0.0025 asks for 25 rad upwards, and the clamp stops it just short of vertical instead
// of letting it turn over.
TEST(Camera, MouseLookClampsThePitchAndHonoursInvertY) {
    const glm::quat up = look(glm::quat(1, 0, 0, 0), 0, -10000, 0.0025f, false);
    EXPECT_NEAR(split_yaw_pitch(up).pitch, PITCH_LIMIT, 1e-5f);
    EXPECT_GT(forward_of(up).y, 0.99f);
    const glm::quat inverted = look(glm::quat(1, 0, 0, 0), 0, -100, 0.0025f, true);
    EXPECT_LT(forward_of(inverted).y, 0.0f);  // the mouse up looks down
    const glm::quat right = look(glm::quat(1, 0, 0, 0), 100, 0, 0.01f, false);
    EXPECT_NEAR(split_yaw_pitch(right).yaw, -1.0f, 1e-5f);
}

TEST(Camera, FixedViewStandsAtTheEyeAndLooksAtTheTarget) {
    const auto view = fixed_view({0, 10, 0, 0, 0, -10});
    EXPECT_EQ(view.translation, glm::vec3(0, 10, 0));
    const glm::vec3 f = forward_of(view.rotation);
    // From (0, 10, 0) to (0, 0, -10) the view drops as far as it goes forward, so both parts are
    // -√0.5.
    EXPECT_NEAR(f.y, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(f.z, -std::sqrt(0.5f), 1e-5f);
    // With eye and target in the same place there is no direction to look in, and the view stays
    // unrotated.
    EXPECT_EQ(fixed_view({1, 1, 1, 1, 1, 1}).rotation, glm::quat(1, 0, 0, 0));
}

// Also false for a rotation with NaN in it, since a comparison with NaN does not hold.
bool is_unit(glm::quat q) { return std::abs(glm::length(q) - 1.0f) < 1e-4f; }

// Looking along the up axis leaves the usual cross product with up at zero length, which would
// give NaN when normalised. The third case is off the vertical by only 0.0001 over 10 m and has to
// work as well.
TEST(Camera, FixedViewStraightDownOrUpIsAProperRotation) {
    struct Case {
        std::array<float, 6> numbers;
        float forward_y;
    };
    const Case cases[] = {{{0, 10, 0, 0, 0, 0}, -1.0f}, {{2, 0, 2, 2, 5, 2}, 1.0f}, {{0, 10, 0, 0.0001f, 0, 0}, -1.0f}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        const auto view = fixed_view(c.numbers);
        ASSERT_TRUE(is_unit(view.rotation));
        EXPECT_NEAR(forward_of(view.rotation).y, c.forward_y, 1e-4f);
        // The camera's right axis stays level.
        EXPECT_NEAR((view.rotation * glm::vec3(1, 0, 0)).y, 0.0f, 1e-4f);  // no roll
    }
}

// The world comes first because the two entities are spawned from it in their member initialisers.
struct CameraSystems : ::testing::Test {
    ecs::World world;
    ecs::Entity cam = world.spawn(ecs::Transform{}, PlayerCamera{});
    ecs::Entity body = world.spawn(ecs::Transform::from_xyz(1, 2, 3), player::Player{});

    CameraSystems() { world.insert_resource(player::PlayerOptions{}); }
    player::PlayerOptions& options() { return world.resource_mut<player::PlayerOptions>(); }
    void run(auto system) { ecs::make_system(system)->run(world, "system"); }
    const ecs::Transform& cam_transform() const { return world.component<ecs::Transform>(cam); }
};

// A yaw of 90° turns the view from -Z to -X, and a pitch of -30° lowers it: x = -cos 30° ≈ -0.866,
// y = -sin 30° = -0.5.
TEST_F(CameraSystems, InitialViewFromTheOptionsInDegrees) {
    options().yaw_degrees = 90;
    options().pitch_degrees = -30;
    run(ecs::sys<initial_view_from_env>);
    const glm::vec3 f = forward_of(cam_transform().rotation);
    EXPECT_NEAR(f.x, -std::cos(glm::radians(30.0f)), 1e-5f);
    EXPECT_NEAR(f.y, -0.5f, 1e-5f);
}

// The yaw of 90° is set on purpose, to show that the fixed view wins and the rotation is left
// untouched.
TEST_F(CameraSystems, AFixedViewKeepsTheStartingAngles) {
    options().yaw_degrees = 90;
    options().camera.set = true;
    run(ecs::sys<initial_view_from_env>);
    EXPECT_EQ(cam_transform().rotation, glm::quat(1, 0, 0, 0));
}

struct GrabCase {
    std::optional<window::CursorGrabMode> grab;  // none: no window, so no cursor options
    bool turns;
};

TEST_F(CameraSystems, MouseLookTurnsOnlyWhileTheWindowGrabsTheCursorAndAlwaysHandsTheYawOn) {
    using enum window::CursorGrabMode;
    const GrabCase cases[] = {{std::nullopt, false}, {None, false}, {Locked, true}, {Confined, true}};
    world.insert_resource(window::MouseMotion{100, 0});
    world.insert_resource(settings::Settings{});
    world.insert(cam, PlayerCamera{10, 0.01f});
    for (const auto& c : cases) {
        // Each case starts without cursor options and with yaw 0.5, so nothing is inherited from
        // the case before.
        world.remove_resource<window::CursorOptions>();
        if (c.grab) world.insert_resource(window::CursorOptions{*c.grab, true});
        world.insert(cam, ecs::Transform{glm::vec3(0), yaw_pitch_rotation(0.5f, 0)});
        run(ecs::sys<mouse_look>);
        // 100 units × 0.01 rad turn the yaw from 0.5 to -0.5. The player is given the camera's yaw
        // in either case, turned or not.
        const float expected = c.turns ? -0.5f : 0.5f;
        EXPECT_NEAR(split_yaw_pitch(cam_transform().rotation).yaw, expected, 1e-5f) << static_cast<int>(c.grab.value_or(None));
        EXPECT_NEAR(world.component<player::Player>(body).yaw, expected, 1e-5f);
    }
}

// The cursor is locked, so only the missing player holds the camera back. Once one is spawned, the
// same motion turns both. No Settings are inserted, so the system has to run without them too.
TEST_F(CameraSystems, MouseLookLeavesTheCameraAloneWhileThereIsNoPlayer) {
    world.insert_resource(window::MouseMotion{100, 0});
    world.insert_resource(window::CursorOptions{window::CursorGrabMode::Locked, true});
    world.insert(cam, PlayerCamera{10, 0.01f});
    world.insert(cam, ecs::Transform{glm::vec3(0), yaw_pitch_rotation(0.5f, 0)});
    world.despawn(body);
    run(ecs::sys<mouse_look>);
    EXPECT_NEAR(split_yaw_pitch(cam_transform().rotation).yaw, 0.5f, 1e-5f);

    body = world.spawn(ecs::Transform{}, player::Player{});
    run(ecs::sys<mouse_look>);
    EXPECT_NEAR(split_yaw_pitch(cam_transform().rotation).yaw, -0.5f, 1e-5f);
    EXPECT_NEAR(world.component<player::Player>(body).yaw, -0.5f, 1e-5f);
}

TEST_F(CameraSystems, FollowPutsTheCameraAtTheEyes) {
    run(ecs::sys<camera_follow>);
    // The eyes are 0.7 m above the body's origin: 2 + 0.7 = 2.7.
    EXPECT_EQ(cam_transform().translation, glm::vec3(1, 2.7f, 3));
}

TEST_F(CameraSystems, FlyMovesAlongTheViewAndShiftFliesFourTimesFaster) {
    world.insert_resource(controls::Controls{});
    world.insert_resource(window::MouseButtonInput{});
    window::KeyboardInput keys;
    window::press(keys, window::KeyCode::KeyW);
    window::press(keys, window::KeyCode::ShiftLeft);
    world.insert_resource(keys);
    world.insert_resource(app::GameTime{0.5, 1.0, false});
    world.insert(cam, ecs::Transform{glm::vec3(0), yaw_pitch_rotation(0, -glm::quarter_pi<float>())});
    run(ecs::sys<fly_camera>);
    // The default speed of 10 m/s × 4 for shift × 0.5 s makes 20 m. At 45° downwards about 14 m of
    // that are lost in height, so a camera that kept level would fail the next check.
    EXPECT_NEAR(glm::length(cam_transform().translation), 10.0f * 4.0f * 0.5f, 1e-4f);
    EXPECT_LT(cam_transform().translation.y, -1.0f);  // along the view, pitch included
}

TEST_F(CameraSystems, TheFreeCameraKeySwitchesTheMode) {
    world.insert_resource(controls::Controls{});
    world.insert_resource(window::MouseButtonInput{});
    window::KeyboardInput keys;
    // KeyV is the default binding of the free camera action, and Controls{} holds the defaults.
    window::press(keys, window::KeyCode::KeyV);
    world.insert_resource(keys);
    world.insert_resource(CameraMode::Walk);
    run(ecs::sys<toggle_free_camera>);
    EXPECT_EQ(world.resource<CameraMode>(), CameraMode::Fly);
}

}  // namespace camera_test
