// Explosion spheres: additive, growing to the blast radius while they fade out.
#include "combat/projectiles.hpp"
#include "shell/engine.hpp"

namespace projectiles {

namespace {

// Dresses each new explosion, then ages it until it is removed. The material component doubles as
// the mark that an explosion has been set up. The mesh is shared, but each explosion gets its own
// material, because the fade writes that material's alpha.
assets::Material explosion_material() {
    assets::Material material;
    material.name = "explosion";
    material.base_color = glm::vec4(assets::srgb_to_linear(1.0f), assets::srgb_to_linear(0.6f), assets::srgb_to_linear(0.15f), 0.9f);
    material.unlit = true;
    material.alpha_mode = assets::AlphaMode::Add;
    return material;
}

}  // namespace

void animate_explosions(ecs::Res<app::GameTime> time,
                        ecs::Query<ecs::Entity, Explosion&, ecs::Transform&, const assets::MeshMaterial3d*> explosions,
                        ecs::ResMut<assets::Assets<assets::Mesh>> meshes, ecs::ResMut<assets::Assets<assets::Material>> materials,
                        ecs::Local<SphereMeshes> spheres, ecs::Commands commands) {
    const auto dt = static_cast<float>(time->delta);
    for (auto [entity, explosion, transform, material] : explosions) {
        // Its first frame: drawn at scale 1 and full alpha.
        if (!material) {
            // Radius 1 for every blast, so one cached mesh serves them all and the transform's
            // scale sets the size.
            commands.insert(entity, assets::Mesh3d{sphere_mesh(*spheres, *meshes, 1.0f)});
            commands.insert(entity, assets::MeshMaterial3d{materials->add(explosion_material())});
            continue;
        }
        explosion->age += dt;
        const ExplosionLook look = explosion_look(explosion->age, explosion->radius);
        transform->scale = glm::vec3(look.scale);
        if (assets::Material* own = materials->get_mut(material->handle)) own->base_color.a = look.alpha;
        // The age is checked after the step: at 0.1 s per frame it passes 0.35 on the fourth step,
        // at 0.4.
        if (explosion->age >= EXPLOSION_LIFE) commands.despawn_recursive(entity);
    }
}

}  // namespace projectiles
