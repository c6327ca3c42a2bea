// The camera chain as build_player registers it, run on a headless world.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/window/window.hpp"
#include "player/camera.hpp"
#include "player/controls.hpp"
#include "player/player.hpp"
#include "player/player_build.hpp"
#include "player/player_options.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/settings.hpp"

namespace camera_chain_test {

using window::CursorGrabMode;
using window::CursorOptions;

// The app is declared before the reference to its world, since members are initialised in that
// order.
struct CameraChain : ::testing::Test {
    app::App app = app::App::headless();
    ecs::World& world = app.world();
    ecs::Entity cam;

    CameraChain() {
        world.insert_resource(launch::LaunchOptions{});
        world.insert_resource(player::PlayerOptions{});
        player::build_player(world);
        world.insert_resource(window::KeyboardInput{});
        world.insert_resource(controls::Controls{});
        world.insert_resource(settings::Settings{});
        world.insert_resource(CursorOptions{});
        // At 0.01 rad per unit of motion, the 100 units used below turn the camera by exactly 1
        // rad.
        cam = world.spawn(ecs::Transform{}, camera::PlayerCamera{10, 0.01f});
        // Mouse look leaves the camera alone while there is no player, so one has to exist.
        world.spawn(ecs::Transform{}, player::Player{});
    }
    // One frame of the scene's Update with this input.
    void frame(bool left_click, window::MouseMotion motion) {
        window::MouseButtonInput buttons;
        if (left_click) window::press(buttons, window::MouseButton{window::MouseButtonKind::Left});
        // Both inputs are replaced in each frame, so a click or motion does not carry over into
        // the next one.
        world.insert_resource(buttons);
        world.insert_resource(motion);
        ecs::run_schedule(world, scene::Update);
    }
    float camera_yaw() const { return camera::split_yaw_pitch(world.component<ecs::Transform>(cam).rotation).yaw; }
};

// The yaw after the second frame is -1 and not -2, which shows that the motion of the first frame
// was dropped, not saved up until the lock.
TEST_F(CameraChain, MotionBeforeTheClickIsIgnoredAndTheClickingFrameAlreadyTurns) {
    frame(false, {100, 0});
    EXPECT_EQ(world.resource<CursorOptions>(), CursorOptions{});
    EXPECT_NEAR(camera_yaw(), 0.0f, 1e-5f);
    // The lock runs first in the chain, so mouse look sees it in the same frame.
    frame(true, {100, 0});
    EXPECT_EQ(world.resource<CursorOptions>(), (CursorOptions{CursorGrabMode::Locked, false}));
    EXPECT_NEAR(camera_yaw(), -1.0f, 1e-5f);
}

// Only the set flag decides the starting mode. A view that was given but could not be parsed still
// selects Fly, so both rows leave the numbers empty.
TEST(BuildPlayer, AFixedViewStartsInFlyModeEvenWhenItDoesNotRead) {
    for (const bool fixed : {false, true}) {
        app::App headless = app::App::headless();
        ecs::World& world = headless.world();
        player::PlayerOptions options;
        options.camera.set = fixed;  // no numbers: the value was malformed
        world.insert_resource(options);
        player::build_player(world);
        EXPECT_EQ(world.resource<camera::CameraMode>(), fixed ? camera::CameraMode::Fly : camera::CameraMode::Walk);
    }
}

}  // namespace camera_chain_test
