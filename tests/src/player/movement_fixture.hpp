/*
 * Builds a small physics world for the movement tests and advances a player through it one fixed
 * step at a time. A test first adds solids, then spawns the player, then calls step or settle and
 * reads the player's state and position. Each step calls the movement function directly, with the
 * intent given by the test, so no input or clock resources are involved.
 */
#pragma once
// A headless world with physics, generated geometry and a spawned player, stepped by hand.
#include <cmath>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/ecs.hpp"
#include "engine/physics/physics.hpp"
#include "player/movement.hpp"
#include "player/player_options.hpp"
#include "shell/engine.hpp"

namespace player_test {

using player::Player;

// A power of two, so the step is exact in binary floating point.
inline constexpr float STEP = 1.0f / 64.0f;
inline constexpr float GRAVITY = 9.81f;

struct MovementWorld {
    ecs::World world;
    ecs::Entity player;
    ecs::Entity collider;

    MovementWorld() {
        world.insert_resource(physics::PhysicsWorld{});
        world.insert_resource(launch::LaunchOptions{});
        world.insert_resource(player::PlayerOptions{});
    }

    // Spawns the body and its shape as parent and child, and returns the child. Surface and
    // collision layer components therefore go on the entity that holds the collider.
    ecs::Entity solid(physics::Shape shape, glm::vec3 at, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        const auto body = world.spawn(ecs::Transform{at, rotation}, physics::RigidBody{});
        const auto shape_entity = world.spawn(ecs::Transform{}, physics::Collider{std::move(shape)});
        ecs::set_parent(world, shape_entity, body);
        return shape_entity;
    }
    // A 40 x 1 x 40 slab whose top is at y = top.
    ecs::Entity floor(float top = 0.0f) { return solid(physics::Box{glm::vec3(20, 0.5f, 20)}, glm::vec3(0, top - 0.5f, 0)); }

    void spawn(glm::vec3 at) {
        ecs::Commands commands(world, "test");
        player = player::spawn_player(commands, at);
        // Spawning is only queued until this call; the player's children cannot be read before it.
        world.apply_commands();
        collider = world.component<ecs::Children>(player).entities.at(0);
    }

    const Player& state() const { return world.component<Player>(player); }
    template <class F>
    void edit(F&& change) {
        // Changes a copy and inserts it again, which replaces the whole component.
        Player p = state();
        change(p);
        world.insert(player, p);
    }
    glm::vec3 position() const { return world.component<ecs::Transform>(player).translation; }

    // One fixed step with the given intent.
    void step(player::MoveIntent intent = {}, float gravity = GRAVITY) {
        // Has to come first, so solids added and positions written since the last step are in the
        // physics world before the move queries it.
        physics::sync_physics_world(world);
        const ecs::Entity own[2] = {player, collider};
        const auto filter = player::movement_filter(own);
        auto surfaces = world.query<const map::Surface&>();
        // The move works on copies, and both are written back once it is done.
        Player moved = world.component<Player>(player);
        ecs::Transform placed = world.component<ecs::Transform>(player);
        player::move_player(world.resource<physics::PhysicsWorld>(), filter, surfaces, intent, STEP, gravity, moved, placed);
        world.insert(player, moved);
        world.insert(player, placed);
    }
    void settle(int steps = 20) {
        for (int i = 0; i < steps; ++i) step();
    }
};

}  // namespace player_test
