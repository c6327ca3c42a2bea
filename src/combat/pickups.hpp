#pragma once
// Pickups: health and ammunition on the map's bonus markers, taken by walking into them and back
// after 15 s, and in Arena a coin after each cleared wave, which goes into wallet.json at once.
// Every pickup shows the one scene pickups/pickups.gltf with the other kinds' models hidden.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "combat/weapons.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/gltf/gltf.hpp"
#include "match/match_state.hpp"
#include "messages/bots.hpp"
#include "player/player.hpp"
#include "shell/engine.hpp"
#include "shell/paths.hpp"
#include "shell/sound.hpp"
#include "shell/wallet.hpp"
#include "world/map.hpp"

namespace projectiles {
struct ProjectileOptions;  // projectiles_options.hpp
}

namespace pickups {

enum class PickupKind : std::uint8_t { Health = 0, Ammo = 1, Coin = 2 };

inline constexpr std::string_view PICKUP_SCENE = "pickups/pickups.gltf";
inline constexpr std::string_view BONUS_MARKER = "BonusCreationZone";
inline constexpr std::size_t SOUND_COUNT = 18;
inline constexpr float PICKUP_REACH = 2.1999998f;  // m, a pickup at exactly this distance is taken
inline constexpr float PICKUP_RESPAWN = 15.0f;     // s
inline constexpr float HEALTH_GAIN = 4.5f;
inline constexpr float PICKUP_VOLUME = 0.25f;
// Every model the pickup scene may hold; a pickup hides all but its own.
inline constexpr std::array<std::string_view, 6> MODEL_NAMES = {"armor", "health", "grenade", "ammo", "mech", "Coin"};

// How each kind is named (logs, entity names), which model it shows and which sound it plays.
struct KindInfo {
    std::string_view name;
    std::string_view model;
    std::size_t sound = 0;
};
KindInfo kind_info(PickupKind kind);

struct Pickup {
    glm::vec3 home{0.0f};  // world position of its resting point
    float timer = 0.0f;    // s until a taken pickup returns; 0: available
    PickupKind kind = PickupKind::Health;
};

// "pickups/sounds/{i}.wav" for i below SOUND_COUNT, empty where the file is missing (a scene resource).
struct PickupSounds {
    std::array<std::optional<sound::Clip>, SOUND_COUNT> clips;
};

// The positions of the markers whose names begin with "BonusCreationZone", in marker order.
std::vector<glm::vec3> bonus_zone_points(std::span<const map::Marker> markers);
PickupSounds load_pickup_sounds(const std::filesystem::path& data_dir, const assets::AssetServer& server);

// Health below full: up by HEALTH_GAIN, at most full. False (nothing changes) at full health.
bool take_health(player::PlayerState& state);
// The current weapon's reserve up by a clip, at most maxAmmo. False for no weapon, a melee weapon
// or a full reserve.
bool take_ammo(weapons::ActiveLoadout& loadout);
// One more coin, saturating.
void add_coin(wallet::Wallet& wallet);

// The pickup entity at home, its scene hiding the other kinds' models once it is in.
ecs::Entity spawn_pickup(ecs::Commands& commands, const assets::AssetServer& server, PickupKind kind, glm::vec3 home);

// Startup: PickupSounds and Health, Ammo, Health, ... on the bonus markers; logs "{} pickups".
// Nothing without the pickup scene.
void spawn_pickups(ecs::Res<paths::DataDir> data_dir, ecs::Option<ecs::Res<map::MapMarkers>> markers,
                   ecs::Res<assets::AssetServer> server, ecs::Commands commands);

// Observer of a pickup's scene: hides the models of the other kinds below it.
void hide_other_pickup_models(ecs::World& world, ecs::Entity observed, const gltf::SceneReady& ready);

// Every pickup turns 1.5 rad/s about +Y and bobs 0.15 m.
void spin_pickups(ecs::Res<app::GameTime> time, ecs::Query<const Pickup&, ecs::Transform&> pickups);

using PlayerPlaces = ecs::Query<const ecs::Transform&, ecs::With<player::Player>>;
using PickupPlaces = ecs::Query<ecs::Entity, Pickup&, const ecs::Transform&, ecs::Without<player::Player>>;

// Skipped unless exactly one player entity exists; a living player takes what is within reach.
void collect_pickups(PlayerPlaces players, PickupPlaces pickups, ecs::Option<ecs::Res<PickupSounds>> sounds,
                     ecs::ResMut<player::PlayerState> state, ecs::Option<ecs::ResMut<weapons::ActiveLoadout>> loadout,
                     ecs::ResMut<wallet::Wallet> wallet, ecs::Commands commands);

void respawn_pickups(ecs::Res<app::GameTime> time, ecs::Query<ecs::Entity, Pickup&> pickups,
                     ecs::Commands commands);

// Whether the wave state (absent: none) asks for a prize after the prize of wave last_prize;
// TRWK_PRIZE makes the first one due at once.
bool prize_due(const bots::Wave* wave, std::uint32_t last_prize, bool prize_option);

// One coin at the mean of the bonus markers after each cleared wave, replacing an untaken one;
// logs "wave prize at {}".
void wave_prize(ecs::Option<ecs::Res<bots::Wave>> wave, ecs::Res<projectiles::ProjectileOptions> options,
                ecs::Res<paths::DataDir> data_dir, ecs::Option<ecs::Res<map::MapMarkers>> markers,
                ecs::Res<assets::AssetServer> server, ecs::Query<ecs::Entity, const Pickup&> pickups,
                ecs::Local<std::uint32_t> last_prize, ecs::Commands commands);

// spawn_pickups at the start; the other four every frame, in no order.
void add_pickup_systems(ecs::World& world);

}  // namespace pickups
