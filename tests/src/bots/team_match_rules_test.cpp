/*
 * Checks the match rules as plain functions, without running a world or its systems. They cover
 * how the mode and match length are read from launch options, how the clock step takes time and
 * scores from the player or the bots' scoreboard, and how the final scores become an outcome. The
 * rest covers the numbers and texts shown to the player: countdown, remaining time, reward
 * count-up and a forced score.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "bots/team_match.hpp"
#include "bots/team_match_options.hpp"
#include "support/case_name.hpp"
#include "support/env_guard.hpp"

namespace team_match {
namespace {

struct ModeCase {
    std::string_view name;
    std::optional<std::string> mode;
    bool team_fight;
};

class ModeNames : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeNames, OnlyTheTeamFightWordInAnyCaseIsATeamFight) {
    launch::LaunchOptions options;
    options.mode = GetParam().mode;
    EXPECT_EQ(is_team_fight(options), GetParam().team_fight);
}

// Case is ignored but the whole word must match, so an inner space or an added digit is refused.
// An unset mode and an empty one both mean no team fight.
const ModeCase mode_cases[] = {
    {"lower_case", "teamfight", true},         {"mixed_case", "TeamFight", true},
    {"capitals", "TEAMFIGHT", true},           {"space_inside", "team fight", false},
    {"digit_appended", "teamfight2", false},   {"arena", "arena", false},
    {"unset", std::nullopt, false},            {"empty", "", false},
};
INSTANTIATE_TEST_SUITE_P(Modes, ModeNames, testing::ValuesIn(mode_cases), support::CaseName{});

struct OutcomeCase {
    std::string_view name;
    std::int32_t blue, red;
    MatchOutcome outcome;
    std::string_view word, sound, title_key, shield;
};

class Outcomes : public testing::TestWithParam<OutcomeCase> {};

// The outcome found from the scores is also the key to its entry, so a wrong entry for a right
// outcome is caught as well.
TEST_P(Outcomes, FollowTheScoresAndNameTheirSoundTitleAndShield) {
    const auto& c = GetParam();
    const MatchOutcome outcome = judge_outcome(c.blue, c.red);
    EXPECT_EQ(outcome, c.outcome);
    const OutcomeEntry& entry = outcome_entry(outcome);
    EXPECT_EQ(entry.name, c.word);
    EXPECT_EQ(entry.sound, c.sound);
    EXPECT_EQ(entry.title_key, c.title_key);
    EXPECT_EQ(entry.shield, c.shield);
}

// Blue is the player's side, so 3 to 2 is a victory and 2 to 3 a defeat. Equal scores are a draw
// at any height.
const OutcomeCase outcome_cases[] = {
    {"victory", 3, 2, MatchOutcome::Victory, "Victory", "match/winSound", "Key_1115", "ShieldWin"},
    {"defeat", 2, 3, MatchOutcome::Defeat, "Defeat", "match/looseSound", "Key_1116", "ShieldDefeat"},
    {"draw", 12, 12, MatchOutcome::Draw, "Draw", "match/deadheatSound", "Key_9676", "ShieldDraw"},
};
INSTANTIATE_TEST_SUITE_P(Scores, Outcomes, testing::ValuesIn(outcome_cases), support::CaseName{});

struct LengthCase {
    std::string_view name;
    float requested;
    float length;
};

class MatchLength : public testing::TestWithParam<LengthCase> {};

TEST_P(MatchLength, IsTheRequestWhenFiniteAndNotNegativeElseThreeHundred) {
    EXPECT_FLOAT_EQ(match_length(GetParam().requested), GetParam().length);
}

// Zero is a valid length and is kept. A negative, infinite or undefined number gives 300 instead,
// as the clock could not count down from it sensibly.
const LengthCase length_cases[] = {
    {"ninety", 90.0f, 90.0f},
    {"zero", 0.0f, 0.0f},
    {"negative", -5.0f, 300.0f},
    {"infinite", std::numeric_limits<float>::infinity(), 300.0f},
    {"not_a_number", std::nanf(""), 300.0f},
    {"a_fraction", 0.5f, 0.5f},
};
INSTANTIATE_TEST_SUITE_P(Requests, MatchLength, testing::ValuesIn(length_cases), support::CaseName{});

struct MatchTimeVariable {
    std::string_view name;
    std::optional<std::string_view> value;
    float length;
};

class MatchTimeFromTheEnvironment : public testing::TestWithParam<MatchTimeVariable> {};

// Runs the whole path from the environment variable through the option rows to the length. A case
// without a value tests the variable as unset.
TEST_P(MatchTimeFromTheEnvironment, GivesTheDefaultUnlessAFiniteNumberNotBelowZero) {
    const support::EnvGuard variable("TRWK_MATCH_TIME", GetParam().value);
    EXPECT_FLOAT_EQ(match_length(launch::read_options(launch_option_rows()).match_time), GetParam().length);
}

// Text that is not a number falls back to 300, and so does " 90", because the leading space is not
// skipped.
const MatchTimeVariable match_time_variables[] = {
    {"ninety", "90", 90.0f},   {"letters", "soon", 300.0f},  {"zero", "0", 0.0f},
    {"negative", "-30", 300.0f}, {"infinite", "inf", 300.0f}, {"unset", std::nullopt, 300.0f},
    {"padded", " 90", 300.0f},
};
INSTANTIATE_TEST_SUITE_P(Values, MatchTimeFromTheEnvironment, testing::ValuesIn(match_time_variables),
                         support::CaseName{});

struct CountdownCase {
    std::string_view name;
    float time_left;
    MatchPhase phase;
    std::optional<std::int32_t> number;
};

class Countdown : public testing::TestWithParam<CountdownCase> {};

TEST_P(Countdown, ShowsTheSecondsLeftRoundedUpInTheLastThree) {
    TeamMatchState state;
    state.time_left = GetParam().time_left;
    state.phase = GetParam().phase;
    EXPECT_EQ(countdown_number(state), GetParam().number);
}

// Three is included and shows at exactly 3.0, while 2.2 rounds up to 3 as well. At zero there is
// no number, and a match that has ended shows none even with a second left.
const CountdownCase countdown_cases[] = {
    {"four_and_a_half", 4.5f, MatchPhase::Running, std::nullopt},
    {"three", 3.0f, MatchPhase::Running, 3},
    {"two_point_two", 2.2f, MatchPhase::Running, 3},
    {"two", 2.0f, MatchPhase::Running, 2},
    {"point_four", 0.4f, MatchPhase::Running, 1},
    {"zero", 0.0f, MatchPhase::Running, std::nullopt},
    {"ended", 1.0f, MatchPhase::Ended, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Times, Countdown, testing::ValuesIn(countdown_cases), support::CaseName{});

// Red gains a point when health falls to zero or below, not for the steps spent dead: 9 to 0
// counts, 0 to -1 does not, and the second fall after the recovery makes two. Blue takes the kill
// total as it is, so five steps still give 3. Those steps of 0.5 use up 2.5 seconds.
TEST(MatchClock, WithoutBotsBlueCountsKillsAndRedCountsDeathsOnce) {
    TeamMatchState state;
    player::PlayerState player;
    player.kills = 3;
    for (const float health : {9.0f, 0.0f, -1.0f, 9.0f, 0.0f}) {
        player.health = health;
        advance_match_clock(state, &player, nullptr, 0.5f);
    }
    EXPECT_EQ(state.blue, 3);
    EXPECT_EQ(state.red, 2);
    EXPECT_EQ(judge_outcome(state.blue, state.red), MatchOutcome::Victory);
    EXPECT_FLOAT_EQ(state.time_left, DEFAULT_MATCH_TIME - 2.5f);
}

// Once the bots keep scores, the player's own nine kills are not used, and the rows are taken over
// along with both totals.
TEST(MatchClock, TheBotsScoreboardGivesBothScoresAndItsRows) {
    TeamMatchState state;
    tdm_bots::TdmScores scores;
    scores.rows = {{"Player"}, {"Blocky"}};
    scores.blue = 4;
    scores.red = 6;
    player::PlayerState player;
    player.kills = 9;
    advance_match_clock(state, &player, &scores, 1.0f);
    EXPECT_EQ(state.blue, 4);
    EXPECT_EQ(state.red, 6);
    EXPECT_EQ(state.rows, scores.rows);
}

// Taking 1.0 from 0.2 stops at zero, and the step accepts a missing player and scoreboard. After
// the end neither the time nor the score changes, so the result stays as it was judged.
TEST(MatchClock, StopsAtZeroAndStandsStillOnceEnded) {
    TeamMatchState state;
    state.time_left = 0.2f;
    advance_match_clock(state, nullptr, nullptr, 1.0f);
    EXPECT_FLOAT_EQ(state.time_left, 0.0f);
    state.phase = MatchPhase::Ended;
    state.time_left = 5.0f;
    player::PlayerState player;
    player.kills = 8;
    advance_match_clock(state, &player, nullptr, 1.0f);
    EXPECT_FLOAT_EQ(state.time_left, 5.0f);
    EXPECT_EQ(state.blue, 0);
}

// The kill count is unsigned and the score signed. 0x80000000 is one more than the largest score,
// so it is held at that limit instead of turning negative.
TEST(MatchClock, KillCountsBeyondTheSignedRangeSaturate) {
    EXPECT_EQ(saturating_count(7), 7);
    EXPECT_EQ(saturating_count(std::numeric_limits<std::uint32_t>::max()), std::numeric_limits<std::int32_t>::max());
    TeamMatchState state;
    player::PlayerState player;
    player.kills = 0x80000000u;
    advance_match_clock(state, &player, nullptr, 0.0f);
    EXPECT_EQ(state.blue, std::numeric_limits<std::int32_t>::max());
}

// The shown value is the reward times the share of 1.5 seconds that has passed, at most the whole:
// 20 at 0.75 gives 10. Negative rewards run downwards in the same way.
TEST(RewardCountUp, RisesToTheFullRewardInOneAndAHalfSeconds) {
    EXPECT_EQ(counted_reward(20, 0.0f), 0);
    EXPECT_EQ(counted_reward(20, 0.75f), 10);
    EXPECT_EQ(counted_reward(20, 1.5f), 20);
    EXPECT_EQ(counted_reward(20, 9.0f), 20);
    EXPECT_EQ(counted_reward(-20, 0.75f), -10);
    EXPECT_EQ(counted_reward(3, 0.75f), 2);  // 1.5 rounds away from zero
}

struct TimeCase {
    std::string_view name;
    float time_left;
    std::string_view text;
};

class TimeText : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeText, ShowsMinutesAndSecondsRoundedUp) { EXPECT_EQ(match_time_text(GetParam().time_left), GetParam().text); }

const TimeCase time_cases[] = {
    {"ninety_five_point_two", 95.2f, "1:36"},
    {"fifty_nine_and_a_half", 59.5f, "1:00"},
    {"zero", 0.0f, "0:00"},
    {"five_minutes", 300.0f, "5:00"},
};
INSTANTIATE_TEST_SUITE_P(Times, TimeText, testing::ValuesIn(time_cases), support::CaseName{});

struct ScoreTextCase {
    std::string_view name;
    std::string_view text;
    std::optional<TeamScores> scores;
};

class ForcedTeamScore : public testing::TestWithParam<ScoreTextCase> {};

TEST_P(ForcedTeamScore, ReadsTwoWholeNumbersSplitAtTheFirstBar) {
    EXPECT_EQ(parse_team_score(GetParam().text), GetParam().scores);
}

// In "1|2|3" the split leaves "2|3" on the right, which is no number, so the text is refused. A
// sign is allowed, but spaces and an empty side are not, and 3000000000 does not fit a signed
// 32-bit score. One bad side discards both.
const ScoreTextCase score_text_cases[] = {
    {"good", "12|3", TeamScores{12, 3}},
    {"signed", "-1|+4", TeamScores{-1, 4}},
    {"letters", "12|x", std::nullopt},
    {"no_bar", "12", std::nullopt},
    {"two_bars", "1|2|3", std::nullopt},
    {"spaces", "1 | 2", std::nullopt},
    {"empty_side", "|2", std::nullopt},
    {"too_large", "3000000000|1", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Values, ForcedTeamScore, testing::ValuesIn(score_text_cases), support::CaseName{});

}  // namespace
}  // namespace team_match
