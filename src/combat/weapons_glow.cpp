// The first-person model's materials: drawn by the view-model camera only, glowing on maps lit by
// probes (which would leave it dark at the camera) and unlit on maps without.
#include "combat/weapons_systems.hpp"
#include "combat/weapons_options.hpp"
#include "player/camera_entities.hpp"
#include "shell/engine.hpp"

namespace weapons {
namespace {

bool below_view_model(ecs::Entity entity, const ecs::Query<const ecs::Parent&>& parents,
                      const ecs::Query<ecs::Entity, ecs::With<ViewModel>>& models) {
    std::optional<ecs::Entity> above = entity;
    while (above) {
        const auto parent = parents.get(*above);
        above = parent ? std::optional(std::get<0>(*parent).entity) : std::nullopt;
        if (above && models.contains(*above)) return true;
    }
    return false;
}

// The entity's own copy of its material; none when the material is not loaded or needs no change.
std::optional<assets::Material> glowing_copy(const assets::Material& material, bool has_probes, float glow) {
    assets::Material copy = material;
    if (!has_probes) {
        copy.unlit = true;
        return copy;
    }
    if (material.unlit || material.alpha_mode != assets::AlphaMode::Opaque) return std::nullopt;
    copy.emissive = glm::vec3(glow);
    copy.emissive_texture = material.base_color_texture;
    return copy;
}

}  // namespace

void gun_glow(NewMaterials meshes, ecs::Query<const ecs::Parent&> parents, ecs::Query<ecs::Entity, ecs::With<ViewModel>> models,
              ecs::Option<ecs::Res<lighting::HasProbes>> probes, ecs::Res<WeaponOptions> options,
              ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands) {
    const bool has_probes = probes && probes->value;
    for (auto [entity, material] : meshes) {
        if (!below_view_model(entity, parents, models)) continue;
        commands.insert(entity, camera::VIEW_MODEL_LAYERS);
        const assets::Material* loaded = materials->get(material.handle);
        if (!loaded) continue;
        if (auto copy = glowing_copy(*loaded, has_probes, options->gun_glow))
            commands.insert(entity, assets::MeshMaterial3d{materials->add(std::move(*copy))});
    }
}

}  // namespace weapons
