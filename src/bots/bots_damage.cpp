// Damage to zombies, their corpses and the player's respawn.
#include <algorithm>

#include "bots/bots.hpp"
#include "engine/core/log.hpp"
#include "engine/core/numbers.hpp"
#include "engine/core/shown.hpp"
#include "player/player_audio.hpp"
#include "shell/engine.hpp"

namespace bots {

namespace {

// Seconds between two damage sounds; the timer belongs to the system, so all zombies share it.
constexpr float DAMAGE_SOUND_GAP = 0.1f;
constexpr float CORPSE_LIFE = 2.0f;

// A type without a sound under this key stays silent, since build_type leaves out sounds whose
// path was not accepted.
void play_type_sound(ecs::Commands& commands, const BotType& type, std::string_view key, glm::vec3 at) {
    const auto found = type.sounds.find(std::string(key));
    if (found == type.sounds.end()) return;
    sound::play_sound(commands, found->second, sound::SoundPlacement{true, at}, 1.0f, sound::SPATIAL_SCALE);
}

// Both sums saturate, so a very long match stops at the largest value instead of wrapping round to
// a small one.
void count_kill(player::PlayerState& state, const BotType& type) {
    state.score = core::saturating_add(state.score, type.def.scorePerKill);
    state.kills = core::saturating_add<std::uint32_t>(state.kills, 1);
}

}  // namespace

void damage_zombies(ecs::Res<app::GameTime> time, ecs::MessageReader<BotDamage> damage, ecs::Option<ecs::Res<BotDefs>> defs,
                    ecs::Query<Bot&, const ecs::GlobalTransform*> zombies, ecs::Option<ecs::ResMut<player::PlayerState>> state,
                    ecs::MessageWriter<feel::HitMark> marks, ecs::Commands commands, ecs::Local<float> sound_gap) {
    *sound_gap -= static_cast<float>(time->delta);
    // Messages are applied one by one, so when two hits reach the same zombie in one frame and the
    // first kills it, the second fails the alive check and the kill counts once.
    for (const BotDamage& hit : damage.read()) {
        auto zombie = zombies.get(hit.target);
        if (!zombie || !defs) continue;
        auto& [bot, global] = *zombie;
        if (!alive(bot.read()) || bot.read().bot_type >= defs->types.size()) continue;
        const BotType& type = defs->types[bot.read().bot_type];
        const glm::vec3 at = global ? glm::vec3(global->matrix[3]) : glm::vec3(0.0f);
        Bot& b = *bot;
        b.health -= hit.amount;
        if (hit.slow) {
            b.slow_factor = hit.slow->speed_factor;
            b.slow_time = hit.slow->seconds;
        }
        // A hit pulls the zombie out of Idle or Attack too, so one shot from outside its detection
        // range still starts the chase.
        b.state = BotState::Chase;
        const bool killed = b.health <= 0.0f;
        marks.write(feel::HitMark{killed ? feel::HitKind::Kill : feel::HitKind::Hit});
        if (!killed) {
            // Only the sound is held back here; the health, the slow and the hit mark above have
            // already been applied for this hit.
            if (*sound_gap > 0.0f) continue;
            *sound_gap = DAMAGE_SOUND_GAP;
            play_type_sound(commands, type, "damageSound", at);
            continue;
        }
        play_type_sound(commands, type, "deathSound", at);
        b.state = BotState::Dead;
        // From death on, the timer holds the corpse's remaining seconds, which remove_dead_zombies
        // counts down.
        b.timer = CORPSE_LIFE;
        // Without a player state the zombie still dies; there is just no score to add to.
        if (!state) continue;
        count_kill(*state.get(), type);
        quill::log::info("killed {} (score {})", quill::log::shown(type.name), state.get().read().score);
    }
}

void remove_dead_zombies(ecs::Res<app::GameTime> time, ecs::Query<ecs::Entity, Bot&, const ecs::Children*> zombies,
                         ecs::Query<ecs::With<BotPart>> hit_colliders, ecs::Commands commands) {
    for (auto [entity, bot, children] : zombies) {
        // Catches zombies whose health ran out without a BotDamage message, such as those
        // bot_locomotion zeroes below the world. They become corpses with no score, hit mark or
        // sound.
        if (bot.read().health <= 0.0f && alive(bot.read())) {
            bot->state = BotState::Dead;
            bot->timer = CORPSE_LIFE;
        }
        if (alive(bot.read())) continue;
        // The hit colliders go as soon as the zombie is dead, while the other children stay, so
        // the corpse remains visible until its timer ends.
        if (children)
            for (const ecs::Entity child : children->entities)
                if (hit_colliders.contains(child)) commands.despawn_recursive(child);
        bot->timer -= static_cast<float>(time->delta);
        if (bot.read().timer <= 0.0f) commands.despawn_recursive(entity);
    }
}

void respawn_player(ecs::Res<app::GameTime> time, ecs::Res<launch::LaunchOptions> options, ecs::Option<ecs::Res<results::MatchOver>> over,
                    ecs::Option<ecs::ResMut<player::PlayerState>> state, ecs::Query<ecs::Transform&, player::Player&> players) {
    // Nothing runs while the player lives or once the match is over, so a player who is dead at
    // the end stays dead.
    if (!state || state.get().read().health > 0.0f || (over && over->over)) return;
    player::PlayerState& s = *state.get();
    // A timer at or below zero means this death has not been handled yet, so the delay is set and
    // the log line written once per death.
    if (s.respawn_timer <= 0.0f) {
        s.respawn_timer = player::is_team_fight(*options) ? TEAM_FIGHT_RESPAWN_DELAY : RESPAWN_DELAY;
        quill::log::info("player died (score {}, kills {})", s.score, s.kills);
    }
    s.respawn_timer -= static_cast<float>(time->delta);
    if (s.respawn_timer > 0.0f) return;
    for (auto [transform, p] : players) {
        // Clearing the velocity along with the move keeps the speed of the fall or run before
        // death from carrying over to the spawn point.
        transform->translation = p.read().spawn_point;
        p->velocity = glm::vec3(0.0f);
    }
    s.health = player::FULL_HEALTH;
    // Back to zero, which is what marks the next death as new.
    s.respawn_timer = 0.0f;
    s.protection = player::SPAWN_PROTECTION;
}

}  // namespace bots
