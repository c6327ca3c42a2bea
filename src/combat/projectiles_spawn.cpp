// Projectile entities from SpawnProjectile messages.
#include <cmath>
#include <numbers>

#include "combat/projectiles.hpp"
#include "engine/gltf/gltf.hpp"
#include "shell/engine.hpp"

namespace projectiles {

namespace {

// Alpha is coverage, not colour, so it passes through unconverted.
glm::vec4 linear(glm::vec4 srgb) {
    return {assets::srgb_to_linear(srgb.r), assets::srgb_to_linear(srgb.g), assets::srgb_to_linear(srgb.b), srgb.a};
}

// Unlit and opaque; its glow is the colour three times over.
assets::Material ball_material(glm::vec4 srgb) {
    assets::Material material;
    material.name = "projectile";
    material.base_color = linear(srgb);
    material.emissive = glm::vec3(linear(srgb) * 3.0f);
    material.unlit = true;
    return material;
}

// Visitor for a request's visual. It holds references to the system's parameters, so it must not
// outlive the visit, and its entity must be spawned first.
struct VisualSpawn {
    ecs::Entity entity;
    const assets::AssetServer& server;
    assets::Assets<assets::Mesh>& meshes;
    assets::Assets<assets::Material>& materials;
    SphereMeshes& spheres;
    ecs::Commands& commands;

    void operator()(const BallVisual& ball) const {
        // A ball with an unusable radius gets no mesh or material; its projectile entity remains.
        if (!(ball.radius > 0.0f) || !std::isfinite(ball.radius)) return;
        commands.insert(entity, assets::Mesh3d{sphere_mesh(spheres, meshes, ball.radius)});
        commands.insert(entity, assets::MeshMaterial3d{materials.add(ball_material(ball.color))});
    }
    // The model's nose points along +Z; the projectile flies along its -Z.
    void operator()(const ModelVisual& model) const {
        // The half turn about Y sits on a child entity, so the projectile's own rotation keeps
        // meaning its flight direction.
        const ecs::Transform turned{.rotation = glm::angleAxis(std::numbers::pi_v<float>, glm::vec3(0.0f, 1.0f, 0.0f))};
        const auto child = commands.spawn(ecs::Name{"projectile model"}, turned, ecs::Visibility::Inherited,
                                          gltf::SceneRoot{server.load<gltf::Gltf>(model.path), 0});
        commands.set_parent(child, entity);
    }
};

}  // namespace

// The sphere cache is local to the system and lasts between runs, so later balls reuse earlier
// meshes.
void spawn_projectiles(ecs::MessageReader<SpawnProjectile> requests, ecs::Res<assets::AssetServer> server,
                       ecs::ResMut<assets::Assets<assets::Mesh>> meshes, ecs::ResMut<assets::Assets<assets::Material>> materials,
                       ecs::Local<SphereMeshes> spheres, ecs::Commands commands) {
    for (const SpawnProjectile& request : requests.read()) {
        const ecs::Transform place{request.start, facing(request.dir)};
        // The velocity takes dir as given, so its length scales the speed; facing normalises it
        // for the rotation alone. Age starts at 0.
        const auto entity = commands.spawn(ecs::Name{"projectile"}, Projectile{request, request.dir * request.speed, 0.0f}, place,
                                           ecs::Visibility::Inherited);
        std::visit(VisualSpawn{entity, *server, *meshes, *materials, *spheres, commands}, request.visual);
    }
}

}  // namespace projectiles
