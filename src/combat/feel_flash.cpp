// A short emissive flash on whatever takes damage: each mesh below the target shows a copy of its
// material that the flash owns, brightened at the hit and faded back over FLASH_TIME.
#include <algorithm>
#include <unordered_set>

#include <glm/common.hpp>

#include "combat/feel.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "shell/engine.hpp"

namespace feel {

namespace {

bool has_entry(const Flash& flash, ecs::Entity mesh) {
    return std::any_of(flash.entries.begin(), flash.entries.end(), [mesh](const FlashEntry& entry) { return entry.mesh == mesh; });
}

// Copies of the materials of the target's meshes that have none yet and whose material has loaded;
// a material still loading is taken at a later hit.
void take_in_meshes(Flash& flash, ecs::Entity target, const ecs::Query<const ecs::Children&>& children, const FlashMeshes& meshes,
                    assets::Assets<assets::Material>& materials, ecs::Commands& commands) {
    for (const ecs::Entity mesh : ecs::descendants_bfs(children, target)) {
        const auto shown = meshes.get(mesh);
        if (!shown || has_entry(flash, mesh)) continue;
        const assets::Material* material = materials.get(std::get<0>(*shown).handle);
        if (!material) continue;
        assets::Material saved = *material;
        auto copy = materials.add(saved);
        commands.insert(mesh, assets::MeshMaterial3d{copy});
        flash.entries.push_back({mesh, std::move(copy), std::move(saved)});
    }
}

}  // namespace

void flash_material(assets::Material& copy, const assets::Material& saved, float f) {
    if (saved.unlit) {
        copy.base_color = glm::mix(saved.base_color, glm::vec4(1.0f), FLASH_WHITEN * f);
        return;
    }
    copy.emissive = saved.emissive + glm::vec3(FLASH_GLOW * f);
}

void hit_flash(ecs::MessageReader<bots::BotDamage> damage, ecs::Res<app::GameTime> time, ecs::Query<ecs::Entity> alive,
               ecs::Query<const ecs::Children&> children, Flashes flashes, FlashMeshes meshes,
               ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands) {
    std::unordered_set<std::uint64_t> started;  // new flashes of this frame: one copy set per target
    for (const bots::BotDamage& hit : damage.read()) {
        if (!alive.contains(hit.target)) continue;
        if (const auto found = flashes.get(hit.target)) {
            Flash& flash = *std::get<1>(*found);
            flash.timer = FLASH_TIME;
            take_in_meshes(flash, hit.target, children, meshes, *materials, commands);
            continue;
        }
        if (!started.insert(hit.target.bits()).second) continue;
        Flash flash;
        take_in_meshes(flash, hit.target, children, meshes, *materials, commands);
        commands.insert(hit.target, std::move(flash));
    }
    const auto dt = static_cast<float>(time->delta);
    for (auto [entity, flash] : flashes) {
        if (flash.read().timer <= 0.0f) continue;  // finished: the copies already show the saved look
        flash->timer -= dt;
        const float f = std::clamp(flash->timer / FLASH_TIME, 0.0f, 1.0f);
        for (const FlashEntry& entry : flash->entries)
            if (assets::Material* copy = materials->get_mut(entry.copy)) flash_material(*copy, entry.saved, f);
    }
}

}  // namespace feel
