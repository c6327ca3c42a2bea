// The systems that score a Team Fight: the player's hits on the bots and the player's deaths.
#include "bots/tdm_bots.hpp"
#include "shell/engine.hpp"

namespace tdm_bots {

// Applies the queued damage to the bots and keeps the Team Fight's score. One system hands each
// hit on a living bot to damage_tdm_bot and answers with a hit or kill mark; the other waits for
// the player's health to reach zero, spawns an angel there and scores the death. Both change
// TdmScores, whose last_attacker names the bot credited with the death.
void damage_tdm_bots(ecs::MessageReader<bots::BotDamage> damages, ecs::Query<const ecs::Transform&, BotVitals&> bodies,
                     ecs::ResMut<TdmScores> scores, ecs::ResMut<player::PlayerState> player,
                     ecs::MessageWriter<feel::HitMark> marks) {
    for (const bots::BotDamage& damage : damages.read()) {
        const auto body = bodies.get(damage.target);
        if (!body) continue;
        auto [transform, vitals] = *body;
        // Health is checked again for each message, so later hits on a bot already at zero bring
        // no second kill or mark.
        if (vitals.read().health <= 0.0f) continue;
        const HitResult result = damage_tdm_bot(*vitals, transform.translation, PlayerAttack{}, damage.amount, *scores, *player);
        marks.write({result == HitResult::Killed ? feel::HitKind::Kill : feel::HitKind::Hit});
    }
}

void count_player_death(ecs::Res<player::PlayerState> player,
                        ecs::Query<const ecs::Transform&, const player::Player&> players, ecs::Query<const BotVitals&> bodies,
                        ecs::ResMut<TdmScores> scores, ecs::MessageWriter<death_fx::SpawnAngel> angels,
                        ecs::Local<bool> was_dead) {
    const bool dead = player->health <= 0.0f;
    // A death counts only in the frame health reaches zero, and again only after the player has
    // been seen alive.
    const bool died = dead && !*was_dead;
    *was_dead = dead;
    if (!died) return;
    if (const auto one = players.single()) {
        const auto& [transform, body] = *one;
        angels.write({transform.translation - glm::vec3(0.0f, 1.0f, 0.0f), body.yaw});
    }
    // Stays empty without an attacker, or when its entity no longer matches; the death is scored
    // all the same.
    std::optional<std::size_t> killer_row;
    if (const auto attacker = scores.read().last_attacker)
        if (const auto killer = bodies.get(*attacker)) killer_row = std::get<0>(*killer).row;
    score_player_death(*scores, killer_row);
}

}  // namespace tdm_bots
