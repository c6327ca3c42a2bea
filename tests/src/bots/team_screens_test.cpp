// The demo's Team Fight screens and the death window, filled as a match fills them, laid out at 1280 x 720 and
// 1920 x 1080: nothing overlaps, no text leaves its box, every character has its glyph.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bots/tdm_bots_death_window.hpp"
#include "bots/team_match.hpp"
#include "shell/engine.hpp"
#include "support/screen_check.hpp"

namespace team_match {
namespace {

using Faults = std::vector<std::string>;

// Both sides full, with names of the longest kind and scores of four digits.
TeamMatchState full_match() {
    TeamMatchState state;
    state.blue = 1234;
    state.red = 987;
    state.reward_xp = 20;
    state.reward_coins = 4;
    for (int i = 0; i < 12; ++i) {
        tdm_bots::ScoreRow row;
        row.name = i == 0 ? "Player" : "Bot Number " + std::to_string(i);
        row.kills = 100 + static_cast<std::uint32_t>(i);
        row.team = i < 6 ? tdm_bots::Team::Blue : tdm_bots::Team::Red;
        row.is_player = i == 0;
        state.rows.push_back(row);
    }
    return state;
}

class TeamScreens : public testing::TestWithParam<glm::uvec2> {
protected:
    Faults faults(ecs::Entity screen) { return support::screen_check::faults(bench.world(), screen); }
    support::ScreenBench bench{GetParam()};
};

TEST_P(TeamScreens, TheScoreboardTheBannersAndTheEndWindowLookFinished) {
    const auto table = bench.load("table");
    ASSERT_TRUE(table);
    bench.settle();
    const TeamMatchState state = full_match();
    show_end_window(bench.screen(*table), TableMode::Ranks, MatchOutcome::Draw);
    fill_scoreboard(bench.screen(*table), 12345, 104, state);
    bench.settle();
    EXPECT_EQ(faults(*table), Faults{}) << "scoreboard";
    for (const MatchOutcome outcome : {MatchOutcome::Victory, MatchOutcome::Defeat, MatchOutcome::Draw}) {
        show_end_window(bench.screen(*table), TableMode::Banner, outcome);
        bench.settle();
        EXPECT_EQ(faults(*table), Faults{}) << "banner " << outcome_entry(outcome).name;
    }
    show_end_window(bench.screen(*table), TableMode::EndWindow, MatchOutcome::Victory);
    fill_scoreboard(bench.screen(*table), 12345, 104, state);
    bench.settle();
    EXPECT_EQ(faults(*table), Faults{}) << "end window";
}

TEST_P(TeamScreens, TheScoresHudLooksFinished) {
    const auto hud = bench.load("teampart");
    ASSERT_TRUE(hud);
    bench.settle();
    show_team_scores(bench.screen(*hud), TeamScores{1234, 987}, "14:59");
    bench.settle();
    EXPECT_EQ(faults(*hud), Faults{});
}

// Every weapon of the demo sheet in both panels, the longest nickname and three-digit duel counts,
// while the window waits and once a battle is allowed.
TEST_P(TeamScreens, TheDeathWindowLooksFinished) {
    const auto respawn = bench.load("respawn");
    ASSERT_TRUE(respawn);
    bench.settle();
    const json::Value table = tdm_bots::load_weapon_table(support::DEMO_EXPORT);
    ASSERT_FALSE(table.members.empty());
    for (const auto& [id, record] : table.members) {
        if (!std::filesystem::exists(support::DEMO_EXPORT / "weapons" / id)) continue;  // a sheet entry the export left out
        const tdm_bots::KillerCard killer{"Sniperoo", {123, 456}, 9.0f, tdm_bots::WeaponRate{id, 50.0f}};
        tdm_bots::fill_death_window(bench.screen(*respawn), killer, tdm_bots::WeaponRate{id, 120.0f}, table, bench.server());
        for (const float timer : {8.5f, 5.5f}) {
            tdm_bots::show_respawn_countdowns(bench.screen(*respawn), timer);
            bench.settle();
            EXPECT_EQ(faults(*respawn), Faults{}) << id << ", " << timer << " s before the respawn";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TeamScreens, testing::Values(glm::uvec2(1280, 720), glm::uvec2(1920, 1080)),
                         [](const testing::TestParamInfo<glm::uvec2>& size) {
                             return std::to_string(size.param.x) + "x" + std::to_string(size.param.y);
                         });

}  // namespace
}  // namespace team_match
