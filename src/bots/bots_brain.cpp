// The zombies' brain, once per fixed step: state, attacks on the player and the trace lines.
#include <algorithm>
#include <cmath>

#include "bots/bots.hpp"
#include "bots/bots_options.hpp"
#include "bots/bots_rules.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"
#include "world/map_collision.hpp"

namespace bots {

namespace {

constexpr float TRACE_PERIOD = 2.0f;
constexpr glm::vec3 EYE{0.0f, 1.5f, 0.0f};
constexpr glm::vec3 PLAYER_CHEST{0.0f, 0.6f, 0.0f};
constexpr glm::vec3 MUZZLE{0.0f, 1.3f, 0.0f};
constexpr glm::vec3 PLAYER_AIM{0.0f, 0.3f, 0.0f};
constexpr float MUZZLE_AHEAD = 0.6f;
constexpr float SHOT_LIFETIME = 5.0f;
constexpr float SMALLEST_BLAST = 1.0f;
constexpr glm::vec4 DEFAULT_SHOT_COLOR{1.0f, 0.3f, 0.1f, 1.0f};
constexpr float SOUND_VOLUME = 1.0f;
constexpr float PAIN_VOLUME = 0.8f;

// What one step of the brain sees of the player.
struct Target {
    glm::vec3 position;
    // Refers to bot_ai's own parameter, so a Target must not outlive that call; strike takes the
    // player's health through it.
    const ecs::Option<ecs::ResMut<player::PlayerState>>& state;  // may be empty
};

// Returns nullopt when the type has no sound under this key.
std::optional<sound::Clip> type_sound(const BotType& type, std::string_view key) {
    const auto found = type.sounds.find(std::string(key));
    if (found == type.sounds.end()) return std::nullopt;
    return found->second;
}

void play_at(ecs::Commands& commands, const BotType& type, std::string_view key, glm::vec3 at) {
    sound::play_sound(commands, type_sound(type, key), sound::SoundPlacement{true, at}, SOUND_VOLUME, sound::SPATIAL_SCALE);
}

bool sight_blocked(const physics::PhysicsWorld& physics, glm::vec3 zombie, glm::vec3 player) {
    const glm::vec3 from = zombie + EYE;
    const glm::vec3 to = player + PLAYER_CHEST;
    const float length = glm::distance(from, to);
    // Coinciding points count as a clear view, which also keeps the division below from dividing
    // by zero.
    if (!(length > 0.0f)) return false;
    // The ray ends at the player, so a wall 8 m away does not hide a player at 6 m.
    return physics::cast_ray(physics, from, (to - from) / length, length, physics::RayKind::Solid, physics::QueryFilter{collision::SOLID})
        .has_value();
}

// Expects a unit dir, since the start is pushed 0.6 along it. An exploding type gets a blast
// radius of at least 1, even when its record gives 0, and the fourth bulletColor value is ignored
// in favour of full alpha.
projectiles::SpawnProjectile zombie_shot(const BotDef& def, glm::vec3 start, glm::vec3 dir) {
    const glm::vec4 color = def.bulletColor ? glm::vec4((*def.bulletColor)[0], (*def.bulletColor)[1], (*def.bulletColor)[2], 1.0f)
                                            : DEFAULT_SHOT_COLOR;
    return projectiles::SpawnProjectile{
        .self_radius = std::nullopt,
        .visual = projectiles::BallVisual{shot_radius(def.bulletSize), color},
        .start = start + MUZZLE_AHEAD * dir,
        .dir = dir,
        .speed = def.speedBullet,
        .lifetime = SHOT_LIFETIME,
        .damage = def.damagePerHit,
        .explosion_radius = def.isProjectileExplosion != 0 ? std::max(def.radiusExplosion, SMALLEST_BLAST) : 0.0f,
        .hostile = true,
        .gravity = false,
    };
}

// One attack, by one of two routes: a shooting type only sends a projectile carrying its damage,
// while the others take the health here and report a PlayerHit.
void strike(const BotType& type, glm::vec3 zombie, Target target, ecs::MessageWriter<projectiles::SpawnProjectile>& projectiles,
            ecs::MessageWriter<PlayerHit>& hits, ecs::Commands& commands) {
    if (shoots(type.def)) {
        const glm::vec3 start = zombie + MUZZLE;
        const glm::vec3 to = target.position + PLAYER_AIM - start;
        const float length = glm::length(to);
        // Without a usable direction there is neither shot nor sound. The caller has already
        // restarted the timer, so the next try comes a full attack_time later.
        if (!(length > 0.0f) || !std::isfinite(length)) return;
        projectiles.write(zombie_shot(type.def, start, to / length));
        play_at(commands, type, "shootingSound", zombie);
        return;
    }
    play_at(commands, type, "attackSound", zombie);
    // The attack sound has already played by now, so a protected player still hears the attack but
    // loses no health and no PlayerHit is sent.
    if (!target.state || target.state.get().read().protection > 0.0f) return;
    // Health is not clamped and may go negative (5 - 20 = -15), so a dead player has to be tested
    // with <= 0.
    target.state.get()->health -= type.def.damagePerHit;
    hits.write(PlayerHit{zombie});
    sound::play_sound(commands, type_sound(type, "takeDamageSound"), {}, PAIN_VOLUME, sound::SPATIAL_SCALE);
}

void trace_zombies(const player::PlayerState* state, const BotDefs& defs, const ecs::Query<const ecs::Transform&, Bot&>& zombies) {
    if (state) quill::log::info("player health {:.1f} score {}", state->health, state->score);
    for (auto [transform, bot] : zombies) {
        const Bot& b = bot.read();
        const std::string_view name = b.bot_type < defs.types.size() ? std::string_view(defs.types[b.bot_type].name) : "?";
        quill::log::info("bot {} {} hp={:.1f} pos={:.1} grounded={}", quill::log::shown(name), state_name(b.state), b.health, transform.translation, b.grounded);
    }
}

}  // namespace

std::string_view state_name(BotState state) {
    constexpr std::string_view NAMES[] = {"Idle", "Chase", "Attack", "Dead"};
    // The state's value is the index, so NAMES must keep the order of BotState and grow with it.
    return NAMES[static_cast<std::size_t>(state)];
}

void bot_ai(ecs::Res<app::FixedTime> time, ecs::Res<launch::LaunchOptions> shell_options, ecs::Res<BotOptions> options,
            ecs::Option<ecs::Res<BotDefs>> defs,
            ecs::Option<ecs::ResMut<player::PlayerState>> state, ecs::Res<physics::PhysicsWorld> physics, PlayerQuery players,
            ecs::Query<const ecs::Transform&, Bot&> zombies, ecs::MessageWriter<projectiles::SpawnProjectile> projectiles,
            ecs::MessageWriter<PlayerHit> hits, ecs::Commands commands) {
    const float dt = static_cast<float>(time->timestep);
    const float t = static_cast<float>(time->elapsed);
    // Runs before the early returns, so protection expires even without zombie types or a player.
    // An attack later in the step that brings it to 0 already hurts.
    if (state && state.get().read().protection > 0.0f) state.get()->protection = std::max(state.get().read().protection - dt, 0.0f);
    if (!defs) return;
    // True in the first step of each 2 s period: with a step of 1/64 s, elapsed 4.0 leaves 0 and
    // traces, while 4.015625 leaves exactly one step and does not.
    if (shell_options->trace && time->timestep > std::fmod(time->elapsed, double{TRACE_PERIOD}))
        trace_zombies(state ? &state.get().read() : nullptr, *defs, zombies);
    const auto player = players.single();
    if (!player) return;
    const Target target{std::get<0>(*player).translation, state};
    for (auto [transform, bot] : zombies) {
        // Read anew for each zombie, because a strike earlier in this loop may have killed the
        // player; the remaining zombies then go idle in the same step. Without a PlayerState the
        // player counts as living.
        const bool player_dead = state && state.get().read().health <= 0.0f;
        if (!alive(bot.read()) || bot.read().bot_type >= defs->types.size()) continue;
        const BotType& type = defs->types[bot.read().bot_type];
        const glm::vec3 z = transform.translation;
        Bot& b = *bot;
        const float d = horizontal_distance(z, target.position);
        // The order of the tests keeps the ray cast for shooting types already within range.
        const bool in_range = !player_dead && d <= attack_range(type.def) && !(shoots(type.def) && sight_blocked(*physics, z, target.position));
        if (player_dead) {
            b.state = BotState::Idle;
            b.timer = type.attack_time * 0.5f;
        } else if (in_range) {
            b.state = BotState::Attack;
            b.timer -= dt;
            // The timer restarts at the full attack_time, so later attacks are spaced by that time
            // rounded up to whole steps.
            if (b.timer <= 0.0f) {
                b.timer = type.attack_time;
                strike(type, z, target, projectiles, hits, commands);
            }
        } else {
            // Reads the state of the previous step, so a chase once begun outlasts the radius:
            // with detectRadius 10 and the player at 15, a chasing zombie goes on and an idle one
            // stays idle. One that was attacking chases only within the radius or under hunt.
            const bool chase = d <= type.def.detectRadius || b.state == BotState::Chase || options->hunt;
            b.state = chase ? BotState::Chase : BotState::Idle;
            // Out of range the timer is held at half an attack, so with attack_time 1.5 the first
            // strike comes about 0.75 s after the player gets into range, and leaving the range
            // starts that wait again.
            b.timer = type.attack_time * 0.5f;
        }
        // A new goal is picked only once the old one is within 1 m horizontally; zombies idled by
        // the player's death wander too.
        if (b.state == BotState::Idle && horizontal_distance(z, b.wander_target) < 1.0f) b.wander_target = next_wander_target(z, t);
    }
}

}  // namespace bots
