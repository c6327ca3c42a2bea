/*
 * Pins down the movement rules with numbers: walking speed, jumping, falling, ledges, slopes,
 * trampolines, ceilings and surface reactions. Most tests build geometry, let the player settle on
 * it, then step with a chosen intent and compare the result with a value worked out by hand. Tests
 * that need several setups build a separate world for each, so no state leaks from one case to the
 * next.
 */
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "match/collision_layers.hpp"
#include "movement_fixture.hpp"
#include "shell/engine.hpp"

namespace player_test {

using player::MoveIntent;

struct MovementTest : ::testing::Test, MovementWorld {};

TEST_F(MovementTest, WalkingSpeedIsSevenInEveryDirection) {
    struct Case {
        const char* what;
        MoveIntent intent;
        float yaw;
        // Holds the horizontal velocity, so its y is compared with the world's z.
        glm::vec2 velocity;
    };
    // About 4.95 on each axis, which gives a length of 7 again.
    const float diagonal = 7.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {"forward", {1, 0, true}, 0, {0, -7}},
        {"forward and right", {1, 1, true}, 0, {diagonal, -diagonal}},
        {"forward and back", {0, 0, true}, 0, {0, 0}},
        {"forward at a quarter turn", {1, 0, true}, glm::half_pi<float>(), {-7, 0}},
    };
    floor();
    spawn(glm::vec3(0, 1.0f, 0));
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for every case, so a turn does not carry over into the next one.
        edit([&](Player& p) { p.yaw = c.yaw; });
        const glm::vec3 before = position();
        step(c.intent);
        EXPECT_NEAR(state().velocity.x, c.velocity.x, 1e-5f);
        EXPECT_NEAR(state().velocity.z, c.velocity.y, 1e-5f);
        EXPECT_NEAR(glm::length(glm::vec2(position().x - before.x, position().z - before.z)), glm::length(c.velocity) * STEP, 1e-4f);
        EXPECT_TRUE(state().grounded);
        // A grounded player keeps a small downward speed instead of zero, even while walking.
        EXPECT_EQ(state().velocity.y, -2.0f);
    }
}

TEST_F(MovementTest, TheIntentFollowsTheDeadFlyAndAutomaticWalkRules) {
    // The same player goes through all three calls, so the jump request still standing after the
    // flying call is there for the dead call to clear.
    Player p;
    const player::HeldMoves all{true, false, false, true};
    const auto alive = player::move_intent(all, false, false, false, camera::CameraMode::Walk, p);
    EXPECT_EQ(alive.forward, 1.0f);
    EXPECT_EQ(alive.strafe, 1.0f);
    EXPECT_TRUE(alive.may_jump);
    const auto flying = player::move_intent(all, true, true, false, camera::CameraMode::Fly, p);
    EXPECT_EQ(flying.forward, 1.0f);  // the automatic walk goes on in the fly camera
    EXPECT_EQ(flying.strafe, 0.0f);
    EXPECT_FALSE(flying.may_jump);
    EXPECT_TRUE(p.jump_request);
    const auto dead = player::move_intent(all, true, true, true, camera::CameraMode::Walk, p);
    EXPECT_EQ(dead.forward, 0.0f);
    EXPECT_FALSE(dead.may_jump);
    EXPECT_FALSE(p.jump_request);
}

TEST_F(MovementTest, JumpRisesToTheApexAndFallsFasterUntilTheClamp) {
    floor();
    spawn(glm::vec3(0, 1.0f, 0));
    settle();
    const float ground = position().y;
    edit([](Player& p) { p.jump_request = true; });
    step();
    EXPECT_FALSE(state().jump_request);
    float apex = ground;
    int rising = 0;
    int falling = 0;
    // The landing check waits for the first few steps to pass, and the bound of 200 ends the loop
    // if the player never lands.
    for (int i = 0; i < 200 && !(i > 5 && state().grounded); ++i) {
        // Read before the step, so each step counts by the speed it began with.
        const bool up = state().velocity.y > 0;
        step();
        apex = std::max(apex, position().y);
        (up ? rising : falling)++;
    }
    // Speed squared over twice gravity gives about 1.015. The tolerance covers the error of moving
    // in whole steps.
    EXPECT_NEAR(apex - ground, 4.4616f * 4.4616f / (2 * GRAVITY), 0.04f);
    EXPECT_LT(falling, rising);  // gravity is 1.2 times stronger on the way down
    EXPECT_TRUE(state().grounded);

    // The player still stands at floor height but is marked as airborne and falling, so only these
    // flags can refuse the jump.
    edit([](Player& p) { p.jump_request = true; p.grounded = false; p.velocity.y = -1; });
    step();  // a request in the air is dropped
    EXPECT_FALSE(state().jump_request);
    EXPECT_LT(state().velocity.y, 0.0f);
}

TEST_F(MovementTest, ALongFallEndsAtSeventeenMetresPerSecond) {
    spawn(glm::vec3(0, 500, 0));
    // 200 steps are 3.125 seconds. At 17 per second that is at most about 53 of the 500 units of
    // height, and there is no floor to land on.
    for (int i = 0; i < 200; ++i) step();
    EXPECT_EQ(state().velocity.y, -17.0f);
    EXPECT_FALSE(state().grounded);
}

TEST_F(MovementTest, AFourDecimetreLedgeIsClimbedWithoutStopping) {
    floor();
    solid(physics::Box{glm::vec3(2, 0.2f, 20)}, glm::vec3(3, 0.2f, 0));  // top at 0.4, edge at x = 1
    spawn(glm::vec3(0, 1.0f, 0));
    settle();
    // Strafing right at zero yaw moves along +x. Sixteen free steps cover 1.75, enough to end on
    // top of the ledge.
    for (int i = 0; i < 16; ++i) {
        const float x = position().x;
        step(MoveIntent{0, 1, true});
        // Checked on every step, since a stop at the edge could be hidden by a good final
        // position.
        EXPECT_GT(position().x - x, player::STEP_TRIGGER * 7.0f * STEP) << "blocked at step " << i;
    }
    EXPECT_GT(position().x, 1.5f);
    // The resting height of about 1.01 plus the ledge's 0.4.
    EXPECT_NEAR(position().y, 1.41f, 2e-3f);
    EXPECT_TRUE(state().grounded);
}

TEST_F(MovementTest, AWallAboveTheProbeReachBlocks) {
    floor();
    solid(physics::Box{glm::vec3(0.5f, 2, 20)}, glm::vec3(1.5f, 2, 0));  // face at x = 1
    spawn(glm::vec3(0, 1.0f, 0));
    settle();
    // Unblocked, 30 steps would cover about 3.28, well past the wall.
    for (int i = 0; i < 30; ++i) step(MoveIntent{0, 1, true});
    // The wall's face, less the capsule's radius of 0.4 and a gap of 0.01, leaves 0.59.
    EXPECT_NEAR(position().x, 1.0f - 0.4f - 0.01f, 2e-3f);
    EXPECT_NEAR(position().y, 1.0f, 0.011f);  // still on the floor
}

TEST_F(MovementTest, A75DegreeSlopeGroundsAndAn85DegreeOneDoesNot) {
    for (const float degrees : {75.0f, 85.0f}) {
        MovementWorld w;
        const glm::quat tilt = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
        w.solid(physics::Box{glm::vec3(20, 0.5f, 20)}, glm::vec3(0), tilt);
        // Against the slope's face, a little off it.
        const glm::vec3 normal = tilt * glm::vec3(0, 1, 0);
        // Taking off the offset puts the collider's centre, not the player's origin, on the
        // slope's normal.
        w.spawn(normal * 1.0f - player::COLLIDER_OFFSET + glm::vec3(0, 0, 0));
        for (int i = 0; i < 8; ++i) w.step();
        EXPECT_EQ(w.state().grounded, degrees < 80.0f) << degrees;
    }
}

TEST_F(MovementTest, ATrampolineThrowsWithAPushOfOneHundredUp) {
    floor();
    const auto pad = solid(physics::Box{glm::vec3(2, 0.1f, 2)}, glm::vec3(0, 0.1f, 0));
    world.insert(pad, map::Surface{map::Surface::TRAMPOLINE});
    spawn(glm::vec3(0, 1.5f, 0));
    // Stops on the step that throws, so the checks below see the push before any decay.
    for (int i = 0; i < 40 && state().push.y == 0.0f; ++i) step();
    EXPECT_EQ(state().push, glm::vec3(0, 100, 0));
    EXPECT_EQ(state().velocity.y, 0.0f);
    EXPECT_EQ(state().push_decay, 3.0f);
    EXPECT_FALSE(state().grounded);
    const float y = position().y;
    step();
    // The push decays before it moves the player, and 0.7 of it is used: 70 * 0.9672 / 64 is about
    // 1.058. One step of gravity adds only about 0.002, which the tolerance absorbs.
    EXPECT_NEAR(position().y - y, 0.7f * 100.0f * (1 - 3.0f * STEP * 0.7f) * STEP, 0.02f);
}

TEST_F(MovementTest, ATrampolineTouchedWithAnUpwardPushAtTheLimitAddsNothing) {
    // A pad tilted 40 degrees just ahead of a player thrown sideways and up: a rising player can
    // only meet an upward-facing pad from the side.
    struct Case {
        glm::vec3 push;  // before this step's decay (5 per second: 0.9453 of it is left)
        bool throws;
    };
    // After this step's decay the upward pushes are about 56.7 and 64.3, so the two cases lie on
    // either side of the limit.
    for (const Case c : {Case{{72, 60, 0}, true}, Case{{72, 68, 0}, false}}) {
        MovementWorld w;
        const glm::quat tilt = glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 0, 1));
        const glm::vec3 normal = tilt * glm::vec3(0, 1, 0);
        const glm::vec3 centre = player::COLLIDER_OFFSET;
        // At 40 degrees this is about 0.783. The pad is then placed 0.05 beyond it, plus its own
        // half thickness of 0.5, close enough to be met within one step.
        const float reach = 0.4f + 0.5f * normal.y;  // the capsule's extent toward the pad
        const auto pad = w.solid(physics::Box{glm::vec3(5, 0.5f, 5)}, centre - normal * (reach + 0.05f + 0.5f), tilt);
        w.world.insert(pad, map::Surface{map::Surface::TRAMPOLINE});
        w.spawn(glm::vec3(0));
        w.edit([&](Player& p) {
            p.push = c.push;
            // Trims the rise, so the sideways push carries the player into the pad instead of
            // lifting it clear.
            p.velocity.y = -17;
        });
        w.step();
        // The decay rate shows which way it went: a throw sets it to 3, while an untouched push
        // keeps 5.
        EXPECT_EQ(w.state().push_decay, c.throws ? 3.0f : 5.0f) << c.push.y;
        if (!c.throws) {
            EXPECT_NEAR(w.state().push.y, 68 * (1 - 5 * STEP * 0.7f), 1e-3f);
        }
    }
}

TEST_F(MovementTest, ACeilingStopsAJump) {
    floor();
    solid(physics::Box{glm::vec3(20, 0.5f, 20)}, glm::vec3(0, 2.4f, 0));  // underside at 1.9
    spawn(glm::vec3(0, 1.0f, 0));
    settle();
    edit([](Player& p) { p.jump_request = true; });
    float top = 0;
    bool stopped = false;
    for (int i = 0; i < 30 && !stopped; ++i) {
        step();
        top = std::max(top, position().y);
        stopped = state().velocity.y <= 0.0f;
    }
    EXPECT_TRUE(stopped);
    // The head is 0.8 above the position. It starts about 0.1 below the ceiling, while a free jump
    // would rise about 1.0.
    EXPECT_LT(top + 0.8f, 1.9f);
    EXPECT_EQ(state().velocity.y, 0.0f);  // the step that hit the ceiling zeroes the rise
}

TEST_F(MovementTest, ADeadlySurfaceIsReportedFromAnySide) {
    floor();
    const auto wall = solid(physics::Box{glm::vec3(0.5f, 2, 20)}, glm::vec3(1.5f, 2, 0));
    world.insert(wall, map::Surface{map::Surface::DEADLY});
    spawn(glm::vec3(0, 1.0f, 0));
    settle();
    // Rules out the floor as the source before the wall is touched.
    EXPECT_FALSE(state().touched_deadly);
    // The gap to the wall is about 0.6, which six steps of 7/64 already cover.
    for (int i = 0; i < 10; ++i) step(MoveIntent{0, 1, true});
    EXPECT_TRUE(state().touched_deadly);
}

TEST_F(MovementTest, TriggersAndOtherLayersDoNotBlock) {
    floor();
    const auto gate = solid(physics::Box{glm::vec3(0.5f, 2, 20)}, glm::vec3(1.5f, 2, 0));
    // The gate stands where the blocking wall stood in the earlier test, so only its layers can
    // let the player through.
    world.insert(gate, physics::CollisionLayers{collision::TRIGGER, collision::ALL});
    spawn(glm::vec3(0, 1.0f, 0));
    settle();
    for (int i = 0; i < 30; ++i) step(MoveIntent{0, 1, true});
    EXPECT_GT(position().x, 3.0f);
}

}  // namespace player_test
