#pragma once
// Explosive props: map nodes whose glTF extras carry an "explosive" record get a hit collider that
// the player's shots and blasts strike (bots::BotPart names the prop). Any damage explodes an armed
// prop: a blast at once for the bots (a projectile that bursts where it starts), the player's
// share by distance here, its particles, and the prop hidden with its collider off until it
// comes back.
#include <optional>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/json/json.hpp"
#include "match/match_state.hpp"
#include "messages/bots.hpp"
#include "messages/particles.hpp"
#include "messages/projectiles.hpp"
#include "player/player.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"

namespace explosives {

// The "explosive" record of a node's extras; also read from an array of the six values in order.
struct ExplosiveDef {
    float radius = 0.0f;  // required
    float radius_max = 0.0f;
    float respawn = 0.0f;
    float damage_percent = 0.0f;
    std::optional<glm::vec3> box_center;  // node space; none: (0, 0.3, 0)
    std::optional<glm::vec3> box_size;    // full edge lengths; none: 0.6 on every axis
    bool operator==(const ExplosiveDef&) const = default;
};

struct Extras {
    ExplosiveDef explosive;
};

inline constexpr glm::vec3 DEFAULT_BOX_CENTER{0.0f, 0.3f, 0.0f};
inline constexpr glm::vec3 DEFAULT_BOX_SIZE{0.6f};

// On the prop node.
struct Explosive {
    ExplosiveDef def;
    ecs::Entity collider;  // the hit-collider child
    float respawn_timer = 0.0f;   // above 0: exploded
};

// Gives every node whose new extras hold an explosive record its hit collider and Explosive;
// extras that do not read make no prop.
void explosive_colliders(ecs::Query<ecs::Entity, const gltf::GltfExtras&, ecs::Added<gltf::GltfExtras>> nodes,
                         ecs::Commands commands);

inline constexpr float DEFAULT_RESPAWN = 90.0f;  // s, for a "respawn" of 0 or less
inline constexpr glm::vec3 BLAST_LIFT{0.0f, 0.3f, 0.0f};

// The prop's blast for the bots: bursts where it starts, as a projectile of the player's.
projectiles::SpawnProjectile prop_blast(const ExplosiveDef& def, glm::vec3 center);
// The share of the prop's damage that reaches the player d metres from the blast centre: full up
// to radius_max, nothing from radius on.
float player_falloff(const ExplosiveDef& def, float d);

using Props = ecs::Query<ecs::Entity, Explosive&, const ecs::GlobalTransform&>;
using PlayerPlaces = ecs::Query<const ecs::GlobalTransform&, ecs::With<player::Player>>;

// The blast messages of one exploding prop.
struct BlastMessages {
    ecs::MessageWriter<projectiles::SpawnProjectile> projectiles;
    ecs::MessageWriter<bots::PlayerHit> hits;
    ecs::MessageWriter<particles::Burst> bursts;
};

// Explodes every armed prop that took damage (once, however many hits it took); skipped unless
// exactly one player entity exists. Logs "TNT exploded at {}" and, for a player it hurts, "TNT hurt
// the player {} m away: {}% of max health".
void explosion_damage(ecs::MessageReader<bots::BotDamage> damage, Props props, PlayerPlaces players,
                      ecs::ResMut<player::PlayerState> state, BlastMessages messages, ecs::Commands commands);

// Counts the exploded props down; at 0 they show and can be struck again.
void respawn_explosives(ecs::Res<app::GameTime> time, ecs::Query<ecs::Entity, Explosive&> props,
                        ecs::Commands commands);

void add_explosive_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "explosives", .game_scene = add_explosive_systems};

}  // namespace explosives

template <>
struct ecs::SystemParam<explosives::BlastMessages> {
    using State = NoState;
    template <class T>
    using Writer = SystemParam<MessageWriter<T>>;

    static bool ready(const SystemContext& ctx) {
        return Writer<projectiles::SpawnProjectile>::ready(ctx) && Writer<bots::PlayerHit>::ready(ctx) &&
               Writer<particles::Burst>::ready(ctx);
    }
    static std::string missing() { return "a blast message queue is not registered"; }
    static explosives::BlastMessages get(NoState& state, SystemContext& ctx) {
        return {Writer<projectiles::SpawnProjectile>::get(state, ctx), Writer<bots::PlayerHit>::get(state, ctx),
                Writer<particles::Burst>::get(state, ctx)};
    }
};

template <>
struct json::Codec<explosives::ExplosiveDef> : json::RecordCodec<explosives::ExplosiveDef> {
    using R = explosives::ExplosiveDef;
    static constexpr std::string_view name = "ExplosiveDef";
    static constexpr auto fields =
        std::make_tuple(required("radius", &R::radius), field("radius_max", &R::radius_max), field("respawn", &R::respawn),
                        field("damage_percent", &R::damage_percent), nullable("box_center", &R::box_center),
                        nullable("box_size", &R::box_size));
};

template <>
struct json::Codec<explosives::Extras> : json::RecordCodec<explosives::Extras> {
    using R = explosives::Extras;
    static constexpr std::string_view name = "Extras";
    static constexpr bool object_only = true;
    static constexpr auto fields = std::make_tuple(required("explosive", &R::explosive));
};
