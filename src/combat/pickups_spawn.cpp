// Pickup entities: the bonus markers' health and ammunition at the start, the wave prize's coin.
#include <algorithm>
#include <fmt/format.h>
#include <numeric>
#include <system_error>

#include "combat/pickups.hpp"
#include "combat/projectiles_options.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"
#include "shell/scene_state.hpp"

namespace pickups {

namespace {

// Builds the pickup entities and loads what they share. spawn_pickups places health and ammunition
// at the start, wave_prize places the coin later, and both go through spawn_pickup, whose observer
// calls hide_other_pickup_models once the scene is in. Both first check that the scene file exists
// and do without pickups if it does not.
bool has_pickup_scene(const std::filesystem::path& data_dir) {
    std::error_code error;
    return std::filesystem::is_regular_file(data_dir / PICKUP_SCENE, error);
}

// Turns absent markers into an empty list, so the callers handle a map without markers and one
// without bonus markers the same way.
std::span<const map::Marker> marker_list(const map::MapMarkers* markers) {
    if (!markers) return {};
    return markers->markers;
}

}  // namespace

PickupSounds load_pickup_sounds(const std::filesystem::path& data_dir, const assets::AssetServer& server) {
    PickupSounds sounds;
    for (std::size_t i = 0; i < SOUND_COUNT; ++i) {
        const std::string path = fmt::format("pickups/sounds/{}.wav", i);
        std::error_code error;
        // The overload with an error code returns false on a failure instead of throwing, so an
        // unreadable path leaves its clip empty and the loop goes on.
        if (std::filesystem::is_regular_file(data_dir / path, error)) sounds.clips[i] = server.load<assets::AudioClip>(path);
    }
    return sounds;
}

ecs::Entity spawn_pickup(ecs::Commands& commands, const assets::AssetServer& server, PickupKind kind, glm::vec3 home) {
    const auto entity = commands.spawn(ecs::Name{fmt::format("pickup {}", kind_info(kind).name)}, Pickup{home, 0.0f, kind},
                                       ecs::Transform{home}, ecs::Visibility::Inherited,
                                       gltf::SceneRoot{server.load<gltf::Gltf>(std::string(PICKUP_SCENE)), 0});
    // Registering an observer needs the World, which a queued command receives when it runs. The
    // entity is captured by value because the command can outlive this call.
    commands.add([entity](ecs::World& world) { world.observe<gltf::SceneReady>(entity, ecs::sys<hide_other_pickup_models>); });
    return entity;
}

void spawn_pickups(ecs::Res<paths::DataDir> data_dir, ecs::Option<ecs::Res<map::MapMarkers>> markers, ecs::Res<assets::AssetServer> server,
                   ecs::Commands commands) {
    if (!has_pickup_scene(data_dir->path)) return;
    scene::insert_scene_resource(commands, load_pickup_sounds(data_dir->path, *server));
    const auto points = bonus_zone_points(marker_list(markers ? &*markers : nullptr));
    // Even indices give health, so five markers yield three health and two ammunition pickups.
    for (std::size_t n = 0; n < points.size(); ++n)
        spawn_pickup(commands, *server, n % 2 == 0 ? PickupKind::Health : PickupKind::Ammo, points[n]);
    quill::log::info("{} pickups", points.size());
}

void hide_other_pickup_models(ecs::World& world, ecs::Entity observed, const gltf::SceneReady&) {
    const Pickup* pickup = world.get<Pickup>(observed);
    if (!pickup) return;
    const std::string_view own = kind_info(pickup->kind).model;
    for (const ecs::Entity node : ecs::descendants_bfs(world, observed)) {
        const ecs::Name* name = world.get<ecs::Name>(node);
        if (!name || name->value == own) continue;
        // Only names from the list are hidden; unnamed nodes and nodes with other names keep their
        // visibility.
        if (std::find(MODEL_NAMES.begin(), MODEL_NAMES.end(), name->value) != MODEL_NAMES.end())
            world.insert(node, ecs::Visibility::Hidden);
    }
}

void wave_prize(ecs::Option<ecs::Res<bots::Wave>> wave, ecs::Res<projectiles::ProjectileOptions> options, ecs::Res<paths::DataDir> data_dir,
                ecs::Option<ecs::Res<map::MapMarkers>> markers, ecs::Res<assets::AssetServer> server,
                ecs::Query<ecs::Entity, const Pickup&> pickups, ecs::Local<std::uint32_t> last_prize, ecs::Commands commands) {
    const bots::Wave* state = wave ? &*wave : nullptr;
    // Once due, the wave is noted before the checks further down, so a missing scene or marker
    // uses up the prize instead of retrying every frame. Without a running wave 1 is noted, since
    // 0 would keep the option's prize due.
    if (!prize_due(state, *last_prize, options->prize)) return;
    *last_prize = state && state->wave != 0 ? state->wave : 1;
    for (auto [entity, pickup] : pickups)
        if (pickup.kind == PickupKind::Coin) commands.despawn_recursive(entity);
    if (!has_pickup_scene(data_dir->path)) return;
    const auto points = bonus_zone_points(marker_list(markers ? &*markers : nullptr));
    if (points.empty()) return;
    // Markers at (0, 0, 0) and (4, 0, 2) put the coin at (2, 0, 1). The empty check above keeps
    // the divisor from being zero.
    const glm::vec3 mean = std::accumulate(points.begin(), points.end(), glm::vec3(0.0f)) / static_cast<float>(points.size());
    spawn_pickup(commands, *server, PickupKind::Coin, mean);
    quill::log::info("wave prize at {}", mean);
}

}  // namespace pickups
