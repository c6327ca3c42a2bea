// Hits, kills, duels and the team scores of a Team Fight.
#include <limits>

#include <spdlog/spdlog.h>

#include "bots/tdm_bots.hpp"
#include "engine/core/numbers.hpp"
#include "shell/engine.hpp"

namespace tdm_bots {
namespace {

using core::saturating_add;

constexpr float DODGE_CHANCE = 0.6f;
constexpr float DODGE_BASE = 0.7f;  // not the tuning's dodgingTime: a hit's dodge has its own length

// A row outside the table is ignored, and a full counter stays at its maximum instead of wrapping
// to zero.
void count_kill(TdmScores& scores, std::size_t row) {
    if (row < scores.rows.size()) scores.rows[row].kills = saturating_add(scores.rows[row].kills, 1u);
}

void count_death(TdmScores& scores, std::size_t row) {
    if (row < scores.rows.size()) scores.rows[row].deaths = saturating_add(scores.rows[row].deaths, 1u);
}

// Hits during a running flinch change nothing, so a burst gets one dodge roll and not one per
// bullet. A dodge that is under way keeps its side and length.
void flinch(BotVitals& victim) {
    if (victim.flinch_timer > 0.0f) return;
    victim.flinch_timer = FLINCH_TIME;
    if (victim.dodge_timer > 0.0f) return;
    if (next_draw(victim.rng) >= DODGE_CHANCE) return;
    // Between 0.7 and just under 1.26 s: a draw of 0.5 gives 1.4 * 0.7 = 0.98 s.
    victim.dodge_timer = (1.0f + 0.8f * next_draw(victim.rng)) * DODGE_BASE;
    victim.dodge_sign = next_draw(victim.rng) < 0.5f ? -1.0f : 1.0f;
}

// A bot without a row earns nobody a kill. An attacker that is not a bot is the player, who owns
// row 0 and also gets score and a duel count against this victim.
void credit_killer(const Attacker& attacker, std::size_t victim_row, TdmScores& scores, player::PlayerState& player) {
    if (const auto* bot = std::get_if<BotAttack>(&attacker)) {
        if (bot->row) count_kill(scores, *bot->row);
        return;
    }
    auto& duel = scores.duels[victim_row];
    duel.player_kills = saturating_add(duel.player_kills, 1u);
    player.score = saturating_add(player.score, KILL_SCORE);
    player.kills = saturating_add(player.kills, 1u);
    count_kill(scores, 0);
}

}  // namespace

std::string_view team_name(Team team) { return team == Team::Blue ? "Blue" : "Red"; }

// Advances the caller's state and returns 0 to 0.9999 in steps of 0.0001, never 1. The state must
// not be zero, since these shifts would keep it zero and each draw would be 0.
float next_draw(std::uint32_t& rng) {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return static_cast<float>(rng % 10000u) / 10000.0f;
}

HitResult damage_tdm_bot(BotVitals& victim, glm::vec3 position, const Attacker& attacker, float damage, TdmScores& scores,
                         player::PlayerState& player) {
    // A dead bot takes no more damage, so further pellets of the same shot can't count a second
    // kill or restart the respawn timer.
    if (victim.health <= 0.0f) return HitResult::Ignored;
    victim.health -= damage;
    if (victim.health > 0.0f) {
        flinch(victim);
        return HitResult::Hurt;
    }
    victim.respawn_timer = BOT_RESPAWN_TIME;
    // Place, tilt and timer are all that the death pose needs. The tilt lies between -0.5 and just
    // under 0.5, and death_pose halves it to radians of lean.
    victim.death_pos = position;
    victim.death_tilt = next_draw(victim.rng) - 0.5f;
    count_death(scores, victim.row);
    credit_killer(attacker, victim.row, scores, player);
    // The point goes to the team opposite the victim, whoever the attacker was.
    auto& team_score = victim.team == Team::Red ? scores.blue : scores.red;
    team_score = saturating_add(team_score, 1);
    spdlog::info("tdm kill: {} bot down, score {} : {}", team_name(victim.team), scores.blue, scores.red);
    return HitResult::Killed;
}

// The player is on Blue, so the death is a point for Red even without a killer row; only the kill
// and the duel need one.
void score_player_death(TdmScores& scores, std::optional<std::size_t> killer_row) {
    scores.red = saturating_add(scores.red, 1);
    spdlog::info("tdm kill: you died, score {} : {}", scores.blue, scores.red);
    count_death(scores, 0);
    if (!killer_row) return;
    count_kill(scores, *killer_row);
    auto& duel = scores.duels[*killer_row];
    duel.bot_kills = saturating_add(duel.bot_kills, 1u);
}

}  // namespace tdm_bots
