// Where the player starts, and the player entity itself.
#include <array>
#include <limits>
#include <string>

#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "match/collision_layers.hpp"
#include "player/player.hpp"
#include "player/player_options.hpp"
#include "shell/engine.hpp"

namespace player {

namespace {

// Added to marker positions only; the fixed fallback and a TRWK_SPAWN position are used as they
// are.
constexpr glm::vec3 LIFT{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 NO_SPAWN_POSITION{0.0f, 5.0f, 0.0f};
constexpr std::array<std::string_view, 5> NOT_PLAYER_WORDS{"enemy", "bonus", "tnt", "bomb", "flag"};

// Needs "player" or "spawn" in the name and none of the excluded words, all compared in lower
// case: "PlayerStart" passes, "Enemy_Spawn" does not.
bool names_player_spawn(std::string_view name) {
    const std::string lower = core::to_lower(name);
    if (lower.find("player") == std::string::npos && lower.find("spawn") == std::string::npos) return false;
    for (const auto word : NOT_PLAYER_WORDS)
        if (lower.find(word) != std::string::npos) return false;
    return true;
}

// Returns the zone nearest to the mean of all zones rather than the mean itself, so the result is
// a position the map really marks. Zones at x = 0, 4 and 11 have their mean at 5, which gives the
// zone at 4.
std::optional<glm::vec3> bonus_zone_position(std::span<const map::Marker> markers) {
    std::vector<glm::vec3> zones;
    for (const auto& marker : markers)
        if (marker.name.starts_with("BonusCreationZone")) zones.push_back(marker.position);
    // Without this, an empty list would divide by zero and read a front that does not exist.
    if (zones.empty()) return std::nullopt;
    glm::vec3 mean(0.0f);
    for (const glm::vec3 zone : zones) mean += zone;
    mean /= static_cast<float>(zones.size());
    glm::vec3 nearest = zones.front();
    float best = std::numeric_limits<float>::infinity();
    for (const glm::vec3 zone : zones) {
        const float distance = glm::distance(zone, mean);
        // The strict comparison keeps the earlier zone on a tie.
        if (distance < best) {
            best = distance;
            nearest = zone;
        }
    }
    return nearest;
}

}  // namespace

// The first marker with a fitting name wins, so marker order matters; bonus zones are looked at
// only when no name fits.
glm::vec3 spawn_position(std::span<const map::Marker> markers) {
    for (const auto& marker : markers)
        if (names_player_spawn(marker.name)) return marker.position + LIFT;
    if (auto zone = bonus_zone_position(markers)) return *zone + LIFT;
    return NO_SPAWN_POSITION;
}

// Makes two entities, a kinematic body and a collider below it. The position is also kept as
// spawn_point, where kill_plane later returns the player.
ecs::Entity spawn_player(ecs::Commands& commands, glm::vec3 position) {
    const ecs::Entity body = commands.spawn(ecs::Name{"player"}, Player{.spawn_point = position}, ecs::Transform{position},
                                            physics::RigidBody{physics::BodyKind::Kinematic}, physics::TransformInterpolation{});
    // The physics layer fills the colliding set of the collider entity, so the set lives there.
    const ecs::Entity collider = commands.spawn(physics::Collider{PLAYER_SHAPE}, ecs::Transform{COLLIDER_OFFSET},
                                                physics::CollisionLayers{collision::PLAYER, collision::ALL},
                                                physics::CollidingEntities{});
    // kill_plane reaches the contacts through the body's children, so without this link no dead
    // trigger would be noticed.
    commands.set_parent(collider, body);
    return body;
}

void player_spawn(ecs::Res<PlayerOptions> options, ecs::Option<ecs::Res<map::MapMarkers>> markers, ecs::Commands commands) {
    // Without a MapMarkers resource the list is empty and spawn_position falls through to its
    // fixed position.
    const std::span<const map::Marker> list = markers ? std::span<const map::Marker>(markers->markers) : std::span<const map::Marker>();
    glm::vec3 position = spawn_position(list);
    // The options take only finite numbers, so the physics never sees NaN or infinity.
    if (const auto& given = options->spawn.numbers) position = glm::vec3((*given)[0], (*given)[1], (*given)[2]);
    quill::log::info("player spawn at {}", position);
    spawn_player(commands, position);
}

}  // namespace player
