// Where the first-person model's muzzle and flash points are, seen from the player camera.
#include <cmath>

#include <fmt/format.h>

#include "combat/particles_options.hpp"
#include "combat/weapons_systems.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"

namespace weapons {
namespace {

std::string two_places(glm::vec3 v) { return fmt::format("[{:.2f}, {:.2f}, {:.2f}]", v.x, v.y, v.z); }

std::string two_places(const std::vector<float>& xs) {
    std::string out = "[";
    for (const float x : xs) out += fmt::format("{}{:.2f}", out.size() > 1 ? ", " : "", x);
    return out + "]";
}

// The node's origin in the space of the model root's parent (the camera).
glm::vec3 in_camera(const ModelPlaces& places, ecs::Entity node, ecs::Entity root) {
    // Starts at the node's own origin and applies the local matrices from the node upwards, child
    // before parent. The root's own transform is applied before the loop stops, which puts the
    // result in its parent's space; without it the model's offset from the camera would be lost.
    glm::vec4 point(0.0f, 0.0f, 0.0f, 1.0f);
    for (std::optional<ecs::Entity> at = node; at;) {
        const auto found = places.get(*at);
        if (!found) break;
        const auto& [transform, parent] = *found;
        if (transform) point = transform->matrix() * point;
        if (*at == root || !parent) break;
        at = parent->entity;
    }
    return glm::vec3(point);
}

}  // namespace

// Angles are in radians. A world view of 90 degrees and a model view of 60 give 1 / 0.577, about
// 1.73.
float muzzle_scale(float world_fov, float view_model_fov) { return std::tan(world_fov / 2.0f) / std::tan(view_model_fov / 2.0f); }

// Only x and y are scaled, at unchanged depth, so the point lands on the same screen spot through
// the world camera as the model's does through its own.
glm::vec3 muzzle_point(glm::vec3 local, float k) { return {k * local.x, k * local.y, local.z}; }

void muzzle_flash(ecs::Res<particles::ParticleOptions> options, CameraViews cameras, ViewModelCameras view_model_cameras,
                  ecs::Query<const ecs::Children&> children, ModelNodes nodes, ModelPlaces places,
                  ecs::ResMut<ActiveLoadout> loadout_param) {
    ActiveLoadout& loadout = *loadout_param;
    const auto camera = cameras.single();
    // Without a model or a camera the muzzle and flash positions keep their previous values.
    if (!loadout.view_model || !camera) return;
    const auto& [world_projection] = *camera;
    const ecs::Entity root = *loadout.view_model;

    std::vector<float> flash_xs;
    std::optional<glm::vec3> muzzle_node;
    std::optional<glm::vec3> first_flash;
    // The order of this walk matters: flash_xs keeps it, and barrel_index returns positions in
    // that list.
    for (const ecs::Entity entity : ecs::descendants_bfs(children, root)) {
        const auto node = nodes.get(entity);
        if (!node) continue;
        const auto& [name] = *node;
        if (name.value == FLASH_NODE) {
            const glm::vec3 local = in_camera(places, entity, root);
            flash_xs.push_back(local.x);
            if (!first_flash) first_flash = local;
        }
        if (name.value == MUZZLE_NODE && !muzzle_node) muzzle_node = in_camera(places, entity, root);
    }
    loadout.flash_xs = std::move(flash_xs);
    if (options->trace_fx && loadout.flash_xs.size() >= 2) quill::log::debug("gun flashes at x {}", two_places(loadout.flash_xs));

    const auto local = muzzle_node ? muzzle_node : first_flash;
    // Clearing the muzzle keeps a point from an earlier model from staying behind when this one
    // has neither node.
    if (!local) {
        loadout.muzzle = std::nullopt;
        return;
    }
    const auto view_model_camera = view_model_cameras.single();
    const auto* view_model_projection = view_model_camera ? std::get<0>(*view_model_camera) : nullptr;
    // The ratio needs both perspective projections; with either absent the point is used unscaled.
    const float k = world_projection && view_model_projection ? muzzle_scale(world_projection->fov_y, view_model_projection->fov_y) : 1.0f;
    loadout.muzzle = muzzle_point(*local, k);
    if (options->trace_fx) quill::log::debug("muzzle: local {}, k {:.2f}", two_places(*local), k);
}

}  // namespace weapons
