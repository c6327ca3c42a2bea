// The hit colliders of the explosive props.
#include "combat/explosives.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/physics/physics.hpp"
#include "match/collision_layers.hpp"
#include "match/frame_phases.hpp"
#include "messages/bots.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace explosives {

// Turns nodes with a readable explosive record into props, each with a child collider for hits.
// The collider's BotPart names the node, which is how explosion_damage gets from a hit to the
// Explosive stored there.
void explosive_colliders(ecs::Query<ecs::Entity, const gltf::GltfExtras&, ecs::Added<gltf::GltfExtras>> nodes, ecs::Commands commands) {
    for (auto [node, extras] : nodes) {
        auto read = json::read_text<Extras>(extras.value);
        if (!read) continue;
        const ExplosiveDef& def = read->explosive;
        // The record holds full edge lengths, but the box takes half of them: 0.6 becomes 0.3.
        const glm::vec3 size = def.box_size.value_or(DEFAULT_BOX_SIZE);
        const auto collider = commands.spawn(ecs::Transform{def.box_center.value_or(DEFAULT_BOX_CENTER)},
                                             physics::Collider{physics::Box{size / 2.0f}},
                                             physics::CollisionLayers{collision::HIT_COLLIDER, collision::ALL}, bots::BotPart{node});
        // As a child, the collider has its box centre read in node space and follows the node.
        commands.set_parent(collider, node);
        commands.insert(node, Explosive{def, collider, 0.0f});
    }
}

void add_explosive_systems(ecs::World& world) {
    scene::add_scene_systems(world, scene::Update,
                             phases::resolve(
                                 ecs::group(ecs::sys<explosive_colliders>, ecs::sys<explosion_damage>, ecs::sys<respawn_explosives>)));
}

}  // namespace explosives
