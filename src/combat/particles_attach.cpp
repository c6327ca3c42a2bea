// Emitters and flash drivers for the nodes whose glTF extras hold particle records.
#include <fmt/format.h>

#include "combat/particles.hpp"
#include "shell/engine.hpp"
#include "world/map_paths.hpp"

namespace particles {

namespace {

// The asset folder of the nearest ancestor scene root that names one.
const AssetDir* asset_folder(ecs::Entity node, const ecs::Query<const ecs::Parent&>& parents, const ecs::Query<const AssetDir&>& folders) {
    ecs::Entity at = node;
    // The walk steps to the parent before it looks, so a folder on the node itself is not
    // considered. A chain that ends without one gives null.
    while (const auto link = parents.get(at)) {
        at = std::get<0>(*link).entity;
        if (const auto found = folders.get(at)) return &std::get<0>(*found);
    }
    return nullptr;
}

}  // namespace

void attach_particle_emitters(NewExtras nodes, ecs::Query<const ecs::Parent&> parents, ecs::Query<const AssetDir&> folders,
                              ecs::Res<assets::AssetServer> server, ecs::Local<std::uint32_t> seed, ecs::Commands commands) {
    for (const auto [node, extras] : nodes) {
        // The flash record is read apart from the particle record, so one node can get both
        // components, and a flash driver stays even when the emitter is skipped below. Its
        // remaining time of zero leaves it idle until a burst winds it up.
        if (auto flash = read_flash_extras(extras.value))
            commands.insert(node, FlashFire{std::move(flash->flash_fire.object), std::nullopt,
                                            std::max(flash->flash_fire.time, MIN_FLASH_TIME), 0.0f});
        auto read = read_extras(extras.value);
        if (!read) continue;
        const AssetDir* folder = asset_folder(node, parents, folders);
        if (!folder) continue;
        *seed = next_seed(*seed);
        ParticleEmitter emitter;
        // The low bit keeps the state from being zero, a value on which draw would stay for good.
        emitter.rng = *seed | 1u;
        if (const auto path = map::asset_path({folder->path, read->particle_texture}))
            emitter.texture = server->load<assets::Image>(*path);
        emitter.settings = std::move(read->particle);
        const ParticleSettings& settings = emitter.settings;
        // Every other emitter is inserted without an age and emits nothing until burst_emitters
        // restarts it.
        const bool starts = folder->path.starts_with(MAP_FOLDER_PREFIX) && full_model(settings) && settings.play_on_awake && settings.looping;
        if (starts) restart(emitter, true);
        commands.insert(node, std::move(emitter));
    }
}

}  // namespace particles
