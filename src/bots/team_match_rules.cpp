// The Team Fight's numbers: its length, outcome, clock, countdown, reward and score texts.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "bots/team_match.hpp"
#include "engine/core/numbers.hpp"
#include "shell/engine.hpp"
#include "shell/progress.hpp"

namespace team_match {
namespace {

using core::saturating_add;
using core::saturating_cast;

// outcome_entry indexes this table with the enum's value, so the rows must stand in the order of
// MatchOutcome's enumerators.
constexpr std::array<OutcomeEntry, 3> OUTCOMES{{
    {"Victory", "match/winSound", "Key_1115", "ShieldWin"},
    {"Defeat", "match/looseSound", "Key_1116", "ShieldDefeat"},
    {"Draw", "match/deadheatSound", "Key_9676", "ShieldDraw"},
}};

// Round half away from zero, saturating.
std::int64_t rounded(float value) { return saturating_cast<std::int64_t>(std::round(value)); }

// Capped before the cast, because a count above the signed maximum would otherwise turn negative
// and spoil the sum in pay_reward.
std::int64_t signed_coins(std::uint64_t coins) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(coins, std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

// Zero is kept as a valid length; NaN, infinities and negative values fall back to the default.
float match_length(float requested) {
    if (!std::isfinite(requested) || requested < 0.0f) return DEFAULT_MATCH_TIME;
    return requested;
}

const OutcomeEntry& outcome_entry(MatchOutcome outcome) { return OUTCOMES[static_cast<std::size_t>(outcome)]; }

MatchOutcome judge_outcome(std::int32_t blue, std::int32_t red) {
    if (blue > red) return MatchOutcome::Victory;
    if (blue < red) return MatchOutcome::Defeat;
    return MatchOutcome::Draw;
}

std::int32_t saturating_count(std::uint32_t count) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(count, std::numeric_limits<std::int32_t>::max()));
}

// Works only while the match runs, so the scores and the clock stand still in any other phase. The
// player and the scores may each be null.
void advance_match_clock(TeamMatchState& state, const player::PlayerState* player, const tdm_bots::TdmScores* scores,
                         float game_delta) {
    if (state.phase != MatchPhase::Running) return;
    if (player) {
        const bool dead = player->health <= 0.0f;
        // Red gains a point only on the step from alive to dead. player_was_dead stays set until
        // health is above zero again, so a body lying for 100 frames counts once.
        if (dead && !state.player_was_dead) state.red = saturating_add(state.red, 1);
        state.player_was_dead = dead;
        state.blue = saturating_count(player->kills);
    }
    // With at least two rows these totals replace the ones just worked out from the player.
    if (scores && scores->rows.size() >= 2) {
        state.blue = scores->blue;
        state.red = scores->red;
        if (state.rows != scores->rows) state.rows = scores->rows;  // rows change only on a kill or a death
    }
    state.time_left = std::max(state.time_left - game_delta, 0.0f);
}

// Rounds up, so 2.1 seconds left gives 3 and 0.2 gives 1; zero is never returned. The negated
// comparison also turns away NaN.
std::optional<std::int32_t> countdown_number(const TeamMatchState& state) {
    if (state.phase != MatchPhase::Running || !(state.time_left > 0.0f) || state.time_left > COUNTDOWN_FROM)
        return std::nullopt;
    return static_cast<std::int32_t>(std::ceil(state.time_left));
}

// Grows in a straight line from 0 to the full value over COUNT_UP_TIME, then stays there: a reward
// of 100 reads 50 at half that time.
std::int64_t counted_reward(std::int64_t value, float since_end) {
    const float k = std::clamp(since_end / COUNT_UP_TIME, 0.0f, 1.0f);
    return rounded(static_cast<float>(value) * k);
}

// The sum saturates at the top and is held at zero below, so 50 coins and a reward of -80 leave 0.
// The returned value is add_xp's alone.
bool pay_reward(wallet::Wallet& wallet, const std::filesystem::path& data_dir, const balance::Reward& reward) {
    const std::int64_t coins = saturating_add(signed_coins(wallet.coins), reward.coins);
    wallet.coins = static_cast<std::uint64_t>(std::max<std::int64_t>(coins, 0));
    wallet::save_wallet(wallet);
    return progress::add_xp(data_dir, reward.xp);
}

// Splits at the first bar, so "12|7" gives Blue 12 and Red 7. Both sides must parse, or there is
// no result.
std::optional<TeamScores> parse_team_score(std::string_view text) {
    const auto bar = text.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    const auto blue = core::parse_i32(text.substr(0, bar));
    const auto red = core::parse_i32(text.substr(bar + 1));
    if (!blue || !red) return std::nullopt;
    return TeamScores{*blue, *red};
}

// Rounds up like the countdown: 64.2 seconds reads "1:05", and 0.1 still reads "0:01".
std::string match_time_text(float time_left) {
    const auto seconds = saturating_cast<std::int32_t>(std::ceil(time_left));
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

}  // namespace team_match
