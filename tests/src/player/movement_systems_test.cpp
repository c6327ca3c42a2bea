/*
 * Runs the player's jump, move and trace systems through the ECS, so their resources and
 * parameters are tested along with the movement itself. Each test starts with a player already
 * standing on a floor, changes keys, options or clock, and then runs the systems by hand. Jump
 * runs before move, which lets one step both read the key and leave the ground.
 */
#include <gtest/gtest.h>

#include "engine/window/window.hpp"
#include "movement_fixture.hpp"
#include "player/player_options.hpp"
#include "shell/engine.hpp"
#include "support/log_capture.hpp"

namespace player_test {

// The systems with their real parameters: actions from the keyboard state, the fixed clock.
struct MovementSystems : ::testing::Test, MovementWorld {
    MovementSystems() {
        world.insert_resource(controls::Controls{});
        world.insert_resource(window::MouseButtonInput{});
        world.insert_resource(window::KeyboardInput{});
        world.insert_resource(app::FixedTime{1.0 / 64.0, 0.5, 0});
        floor();
        spawn(glm::vec3(0, 1, 0));
        // The player needs to be grounded before a test starts, or a jump would be refused. The
        // two systems are member initialisers and so exist before this body runs.
        for (int i = 0; i < 10; ++i) run_step();
    }
    void hold(window::KeyCode key) { window::press(world.resource_mut<window::KeyboardInput>(), key); }
    void run_step() {
        physics::sync_physics_world(world);
        jump->run(world, "system");
        move->run(world, "system");
    }
    std::unique_ptr<ecs::System> jump = ecs::make_system(ecs::sys<player::jump_input>);
    std::unique_ptr<ecs::System> move = ecs::make_system(ecs::sys<player::player_move>);
};

TEST_F(MovementSystems, HeldKeysWalkAndJump) {
    hold(window::KeyCode::KeyW);
    hold(window::KeyCode::KeyD);
    const glm::vec3 before = position();
    run_step();
    // Two keys together must not add up to a faster walk: one step covers 7/64, about 0.109, in
    // any direction.
    EXPECT_NEAR(glm::length(glm::vec2(position().x - before.x, position().z - before.z)), 7.0f / 64.0f, 1e-4f);
    hold(window::KeyCode::Space);
    run_step();
    EXPECT_EQ(state().velocity.y, player::JUMP_SPEED);
}

TEST_F(MovementSystems, DeadOrFlyingPlayersDoNotWalk) {
    hold(window::KeyCode::KeyW);
    world.insert_resource(player::PlayerState{.health = 0});
    const glm::vec3 before = position();
    run_step();
    EXPECT_NEAR(glm::distance(position(), before), 0.0f, 1e-4f);
    // Without the dead state, only the fly camera is left to hold the player still.
    world.remove_resource<player::PlayerState>();
    world.insert_resource(camera::CameraMode::Fly);
    run_step();
    EXPECT_NEAR(glm::distance(position(), before), 0.0f, 1e-4f);
}

TEST_F(MovementSystems, AutowalkWalksForwardAndJumpsOnTheTwoSecondSteps) {
    world.resource_mut<player::PlayerOptions>().autowalk = true;
    // The time lies half a step past 4.0, a multiple of two seconds, so this is a step on which
    // the automatic walk also jumps.
    world.insert_resource(app::FixedTime{1.0 / 64.0, 4.0 + 1.0 / 128.0, 0});
    run_step();
    EXPECT_NEAR(state().velocity.z, -7.0f, 1e-5f);
    EXPECT_EQ(state().velocity.y, player::JUMP_SPEED);
}

TEST_F(MovementSystems, TraceWritesTheBracketedLineEveryHalfSecond) {
    support::LogCapture log{spdlog::level::trace};
    world.insert_resource(app::GameTime{0.1, 0.6, false});
    // The height 2.004 shows the rounding to two decimals. The fall speed of -2.00 in the expected
    // line is what a grounded player keeps from the setup steps.
    world.insert(player, ecs::Transform{glm::vec3(1, 2.004f, -3)});
    // One system object serves all three runs, so what it remembers of the last line survives
    // between them.
    auto trace = ecs::make_system(ecs::sys<player::trace_player>);
    trace->run(world, "system");  // no trace without the switch
    world.resource_mut<launch::LaunchOptions>().trace = true;
    trace->run(world, "system");
    trace->run(world, "system");  // the same time: no second line
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "info player pos=[1.00, 2.00, -3.00] vel=[0.00, -2.00, 0.00] grounded=true");
}

}  // namespace player_test
