/*
 * Moves a spawned player through the collision of the demo arena, one fixed step at a time, and
 * checks where it ends up. The fixture spawns the player with its collider child, and step()
 * brings the physics world up to date before moving the player. The second test skips the movement
 * and checks only sensor contacts.
 */
#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "player/movement.hpp"
#include "shell/engine.hpp"
#include "tests/support/arena_collision.hpp"

namespace player_test {

struct ArenaWalk : ::testing::Test {
    arena::ArenaCollision arena;
    ecs::Entity player;
    ecs::Entity collider;

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a world
        // without the arena.
        ASSERT_TRUE(arena.ready()) << "the demo arena's collision did not load from " << arena::demo_export();
        ecs::Commands commands(arena.world(), "test");
        player = player::spawn_player(commands, glm::vec3(0, 1, 6));  // 1 m above the arena's player spawn
        // The spawn is only queued until here, so the child list can be read only afterwards.
        arena.world().apply_commands();
        collider = arena.world().component<ecs::Children>(player).entities.at(0);
    }
    void step(player::MoveIntent intent = {}) {
        auto& world = arena.world();
        physics::sync_physics_world(world);
        const ecs::Entity own[2] = {player, collider};
        auto surfaces = world.query<const map::Surface&>();
        // The move works on copies, which are written back below. Without the two inserts the next
        // step would start from the old state.
        player::Player p = world.component<player::Player>(player);
        ecs::Transform t = world.component<ecs::Transform>(player);
        player::move_player(arena.physics(), player::movement_filter(own), surfaces, intent, 1.0f / 64.0f, 9.81f, p, t);
        world.insert(player, p);
        world.insert(player, t);
    }
    const player::Player& state() { return arena.world().component<player::Player>(player); }
    glm::vec3 position() { return arena.world().component<ecs::Transform>(player).translation; }
};

// 30 steps let the player settle first. Then 32 steps of 1/64 s make 0.5 s, so 3.5 m; a diagonal
// left unnormalised would cover about 4.95 m.
TEST_F(ArenaWalk, StandsOnTheFloorAndWalksDiagonallyAtSevenMetresPerSecond) {
    for (int i = 0; i < 30; ++i) step();
    EXPECT_TRUE(state().grounded);
    EXPECT_NEAR(position().y, 1.0f, 0.02f);
    const glm::vec3 start = position();
    for (int i = 0; i < 32; ++i) step(player::MoveIntent{1, 1, true});
    const glm::vec3 moved = position() - start;
    EXPECT_NEAR(glm::length(glm::vec2(moved.x, moved.z)), 7.0f * 0.5f, 0.02f);
    EXPECT_TRUE(state().grounded);
}

TEST_F(ArenaWalk, FallingIntoTheDeadZoneTouchesTheDeadTrigger) {
    arena.world().insert(player, ecs::Transform{glm::vec3(0, -28, 0)});
    // The contacts are computed from the physics world, so the new transform has to be synced into
    // it first.
    physics::sync_physics_world(arena.world());
    physics::update_sensor_contacts(arena.world());
    const auto& touching = arena.world().component<physics::CollidingEntities>(collider).entities;
    ASSERT_EQ(touching.size(), 1u);
    EXPECT_EQ(arena.world().component<map::Trigger>(touching[0]).name, "DeadZoneBelow");
}

}  // namespace player_test
