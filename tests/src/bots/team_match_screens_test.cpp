/*
 * Checks the score HUD and the table screen of a team match against small node trees built by
 * hand, so what the code under test changes can be read back by node name. Each screen test builds
 * a fresh tree with team_part or table_screen, makes one or more calls on it and then reads
 * labels, colours and visibility. The HUD is tested twice: by direct calls to show_team_scores,
 * and through its system in a world whose resources feed it. The last tests check how score rows
 * are sorted, ranked, capped and clamped, partly on plain entries with no screen.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bots/team_match.hpp"
#include "bots/team_match_options.hpp"
#include "screen_nodes.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"

namespace team_match {
namespace {

using test_screens::shown;
using test_screens::text_of;

// Compared with == against the label's widget colour, so both colours must match what
// show_team_scores writes.
constexpr ngui::Colour GOLD{0.97f, 0.84f, 0.02f, 1.0f};
constexpr ngui::Colour WHITE{1.0f, 1.0f, 1.0f, 1.0f};

// The names are the lookup keys for both the code under test and the checks, so their spelling has
// to stay exactly as it is.
ngui::NguiScreen team_part() {
    test_screens::ScreenNodes s;
    const auto root = s.add("TeamPart");
    for (const char* name : {"ScoreTeamRedLabel", "ScoreTeamBlueLabel", "TimeTeambattleLabel", "WiningBlue", "WiningRed"})
        s.add(name, root);
    // The screen is a member of a local, which a plain return would copy; the move hands the node
    // tree over instead.
    return std::move(s.screen);
}

// Dereferences the widget without a check, so the named node must exist and carry one.
ngui::Colour colour_of(const ngui::NguiScreen& screen, std::string_view name) {
    return screen.nodes[test_screens::node_named(screen, name)].widget->color;
}

// red_label and blue_label are the colours expected on the nodes of those names, not on the sides.
// Blue's score sits on ScoreTeamRedLabel, so GOLD in red_label goes together with blue_leads.
struct ScoreCase {
    std::string_view name;
    TeamScores scores;
    ngui::Colour red_label, blue_label;
    bool blue_leads, red_leads;
};

class TeamScoreDisplay : public testing::TestWithParam<ScoreCase> {};

// With {7, 5} blue has 7 and leads: ScoreTeamRedLabel reads "7" in gold, ScoreTeamBlueLabel reads
// "5" in white, and only WiningBlue is shown. A tie leaves both labels white and both markers
// hidden.
TEST_P(TeamScoreDisplay, PutsBlueOnTheRedLabelAndGildsTheLeader) {
    const auto& c = GetParam();
    auto screen = team_part();
    show_team_scores(screen, c.scores, "1:36");
    EXPECT_EQ(text_of(screen, "ScoreTeamRedLabel"), std::to_string(c.scores.blue));
    EXPECT_EQ(text_of(screen, "ScoreTeamBlueLabel"), std::to_string(c.scores.red));
    EXPECT_EQ(text_of(screen, "TimeTeambattleLabel"), "1:36");
    EXPECT_EQ(colour_of(screen, "ScoreTeamRedLabel"), c.red_label);
    EXPECT_EQ(colour_of(screen, "ScoreTeamBlueLabel"), c.blue_label);
    EXPECT_EQ(shown(screen, "WiningBlue"), c.blue_leads);
    EXPECT_EQ(shown(screen, "WiningRed"), c.red_leads);
}

const ScoreCase score_cases[] = {
    {"blue_leads", {7, 5}, GOLD, WHITE, true, false},
    {"red_leads", {1, 4}, WHITE, GOLD, false, true},
    {"tie", {3, 3}, WHITE, WHITE, false, false},
};
INSTANTIATE_TEST_SUITE_P(Scores, TeamScoreDisplay, testing::ValuesIn(score_cases), support::CaseName{});

TEST(TeamScoreDisplay, AnUnchangedScoreLeavesTheScreenClean) {
    auto screen = team_part();
    show_team_scores(screen, {2, 1}, "0:10");
    // Cleared by hand because the first call fills the labels; after this only the repeated call
    // can mark the screen.
    screen.dirty = false;
    show_team_scores(screen, {2, 1}, "0:10");
    EXPECT_FALSE(screen.dirty);
}

// The scores HUD as the schedule runs it, with and without TRWK_TEAM_SCORE.
struct ScoresHud : testing::Test {
    ecs::World world;
    test_screens::Step<update_team_scores_hud> update;
    ecs::Entity hud;
    // The HUD entity is spawned first because TeamPartScreen stores its id. Default options mean
    // no forced score, so each test starts from blue 2, red 1.
    ScoresHud() {
        hud = world.spawn(team_part());
        world.insert_resource(TeamPartScreen{hud});
        TeamMatchState state;
        state.blue = 2;
        state.red = 1;
        // The clock rounds up: 95.2 s counts as 96 s and shows as "1:36", where truncation would
        // give "1:35".
        state.time_left = 95.2f;
        world.insert_resource(std::move(state));
        world.insert_resource(TeamMatchOptions{});
    }
    const ngui::NguiScreen& screen() { return *world.get<ngui::NguiScreen>(hud); }
};

TEST_F(ScoresHud, ShowsTheRealScoresAndTheTime) {
    update(world);
    EXPECT_EQ(text_of(screen(), "ScoreTeamRedLabel"), "2");
    EXPECT_EQ(text_of(screen(), "ScoreTeamBlueLabel"), "1");
    EXPECT_EQ(text_of(screen(), "TimeTeambattleLabel"), "1:36");
    EXPECT_EQ(*world.get<ecs::Visibility>(hud), ecs::Visibility::Inherited);
}

// The forced text is blue|red, so "12|3" puts 12 on ScoreTeamRedLabel and 3 on ScoreTeamBlueLabel,
// ahead of the 2 and 1 in the state.
TEST_F(ScoresHud, AGoodForcedScoreWinsAndAMalformedOneIsIgnored) {
    world.resource_mut<TeamMatchOptions>().team_score = "12|3";
    update(world);
    EXPECT_EQ(text_of(screen(), "ScoreTeamRedLabel"), "12");
    EXPECT_EQ(text_of(screen(), "ScoreTeamBlueLabel"), "3");
    // Only the second half is bad, yet the 12 is dropped too and the label returns to the real 2.
    // Running the good value first means a label left untouched would still read 12 and fail.
    world.resource_mut<TeamMatchOptions>().team_score = "12|x";
    update(world);
    EXPECT_EQ(text_of(screen(), "ScoreTeamRedLabel"), "2");
}

TEST_F(ScoresHud, IsHiddenOnceTheMatchIsOverOrTheHudIsHidden) {
    world.resource_mut<TeamMatchState>().phase = MatchPhase::Ended;
    update(world);
    EXPECT_EQ(*world.get<ecs::Visibility>(hud), ecs::Visibility::Hidden);
    // The match runs again before HudHidden goes in, so the second Hidden can come from that
    // resource alone.
    world.resource_mut<TeamMatchState>().phase = MatchPhase::Running;
    world.insert_resource(ingame_ui::HudHidden{true});
    update(world);
    EXPECT_EQ(*world.get<ecs::Visibility>(hud), ecs::Visibility::Hidden);
}

// ---- the table screen ----

ngui::NguiScreen table_screen() {
    test_screens::ScreenNodes s;
    // Supplies the texts the tests expect, such as "Draw" for Key_9676.
    s.screen.strings = {{"Key_0306", "Ranks"},  {"Key_1115", "Victory"}, {"Key_1116", "Defeat"},
                        {"Key_9676", "Draw"},   {"Key_1771", "Blue team"}, {"Key_1772", "Red team"},
                        {"Key_1989", "Reward"}, {"Key_0275", "coins"}};
    const auto first = s.add("NetworkStartTableNGUI");
    // The parts that the modes switch all hang below Camera; without that node show_end_window
    // leaves the screen alone.
    const auto camera = s.add("Camera", first);
    const auto ranks = s.add("TableRanks", camera);
    const auto end = s.add("EndInterface", camera);
    const auto finished = s.add("FinishedInterface", camera);
    s.add("Lobby", camera);
    const auto panel = s.add("RanksPanel", ranks);
    const auto table = s.add("FonTableTeam", panel);
    s.add("FonTableSolo", panel);
    const auto above = s.add("LabelsAboveTable", ranks);
    const auto title = s.add("TitleLabel", above);
    s.add("UpHeadTitle", title);
    s.add("Label", title);
    // TeamLabel and its neighbours exist once per side. TableBlue comes first, and a lookup by
    // plain name expects the blue block's texts.
    for (const auto* team : {"TableBlue", "TableRed"}) {
        const auto block = s.add(team, table);
        s.add("TeamLabel", block);
        s.add("TotalScoreLabel", block);
        s.add("LvlLabel", block);
        s.add("LevelCaption", block, "Key_1073");
    }
    // Twelve rows, six per side: slots 0 to 5 are blue, 6 to 11 red.
    for (int slot = 0; slot < 12; ++slot) {
        const auto row = s.add("TeamFight_PlayerButton" + std::to_string(slot), table);
        // The order matters: the scoreboard test reaches these parts by offset from the row, +1
        // for Nick_Label, +2 for Score_Label, +3 for CountKill_Label, +6 for Check and +8 for
        // bg_IsMine. Inserting or moving a name shifts those offsets.
        for (const auto* part : {"Nick_Label", "Score_Label", "CountKill_Label", "Place_Label", "Rank_Label", "Check", "bg",
                                 "bg_IsMine"})
            s.add(part, row);
    }
    for (const auto* shield : {"ShieldWin", "ShieldDefeat", "ShieldDraw", "Win", "WinLose"}) s.add(shield, finished);
    const auto head = s.add("UpHead", finished, "");
    s.add("UpHeadShadow", head);
    const auto reward = s.add("Reward", end);
    s.add("BottomCenter", end);
    s.add("ShareToggle(off)", end);
    s.add("Label", reward);
    s.add("Vip20", reward);
    s.add("FrameReward", reward);
    const auto grid = s.add("RewardGrid", reward);
    const auto exp = s.add("02RewardExp", grid);
    s.add("ExpLableValue", exp);
    const auto gold = s.add("04RewardGold", grid);
    s.add("MoneyLableValue", gold);
    s.add("03RewardGems", grid);
    return std::move(s.screen);
}

// The three flags are the expected visibility of TableRanks, EndInterface and FinishedInterface.
struct ModeCase {
    std::string_view name;
    TableMode mode;
    bool ranks, end, finished;
    std::string_view title;
};

class EndWindowModes : public testing::TestWithParam<ModeCase> {};

// The outcome is Victory in each case, so the "Ranks" title shows that Ranks mode ignores it.
// FonTableTeam must be on even for the banner, where its ancestor TableRanks is off, so the check
// concerns the node's own state.
TEST_P(EndWindowModes, ShowTheirPartsAndTitle) {
    const auto& c = GetParam();
    auto screen = table_screen();
    show_end_window(screen, c.mode, MatchOutcome::Victory);
    EXPECT_EQ(shown(screen, "TableRanks"), c.ranks);
    EXPECT_EQ(shown(screen, "EndInterface"), c.end);
    EXPECT_EQ(shown(screen, "FinishedInterface"), c.finished);
    EXPECT_FALSE(shown(screen, "Lobby"));
    EXPECT_TRUE(shown(screen, "FonTableTeam"));
    EXPECT_FALSE(shown(screen, "FonTableSolo"));
    EXPECT_EQ(text_of(screen, "UpHeadTitle"), c.title);
}

const ModeCase mode_cases[] = {
    {"ranks", TableMode::Ranks, true, false, false, "Ranks"},
    {"banner", TableMode::Banner, false, false, true, "Victory"},
    {"end_window", TableMode::EndWindow, true, true, false, "Victory"},
};
INSTANTIATE_TEST_SUITE_P(Modes, EndWindowModes, testing::ValuesIn(mode_cases), support::CaseName{});

TEST(EndWindow, TheBannerShowsTheOutcomesShieldOnly) {
    auto screen = table_screen();
    show_end_window(screen, TableMode::Banner, MatchOutcome::Draw);
    EXPECT_FALSE(shown(screen, "ShieldWin"));
    EXPECT_FALSE(shown(screen, "ShieldDefeat"));
    EXPECT_TRUE(shown(screen, "ShieldDraw"));
    EXPECT_FALSE(shown(screen, "Win"));
    EXPECT_FALSE(shown(screen, "WinLose"));
    EXPECT_EQ(text_of(screen, "UpHeadShadow"), "Draw");
}

// Experience and gold cells are on, while gems, Vip20 and the share toggle must be switched off
// although the tree holds them.
TEST(EndWindow, TheEndWindowShowsTheRewardCells) {
    auto screen = table_screen();
    show_end_window(screen, TableMode::EndWindow, MatchOutcome::Defeat);
    EXPECT_TRUE(shown(screen, "02RewardExp"));
    EXPECT_TRUE(shown(screen, "04RewardGold"));
    EXPECT_FALSE(shown(screen, "03RewardGems"));
    EXPECT_FALSE(shown(screen, "Vip20"));
    EXPECT_FALSE(shown(screen, "ShareToggle(off)"));
    // TitleLabel also has a child called Label, so the search starts from Reward to reach the
    // right one.
    const auto reward = test_screens::node_named(screen, "Reward");
    EXPECT_EQ(ngui::label_text(screen, *ngui::find_descendant(screen, reward, "Label")), "Reward");
}

TEST(EndWindow, WithoutACameraNodeNothingChanges) {
    test_screens::ScreenNodes s;
    s.add("TableRanks");
    // Reset after the tree is built, so a set flag could only come from the call below.
    s.screen.dirty = false;
    show_end_window(s.screen, TableMode::EndWindow, MatchOutcome::Victory);
    EXPECT_FALSE(s.screen.dirty);
    EXPECT_TRUE(s.screen.active_overrides.empty());
}

TEST(ScoreRows, SortByKillsThenFewerDeathsKeepingTheirOrderOtherwise) {
    // Fields are name, kills, deaths. c leads with 7 kills despite 9 deaths; a, b and d tie on 5,
    // and a falls last with 2 deaths. b and d are equal and keep their input order, which gives
    // "cbda".
    const std::vector<tdm_bots::ScoreRow> rows{{"a", 5, 2}, {"b", 5, 1}, {"c", 7, 9}, {"d", 5, 1}};
    // Only the pointers are reordered; rows must outlive them and stay unresized.
    std::vector<const tdm_bots::ScoreRow*> order;
    for (const auto& row : rows) order.push_back(&row);
    sort_score_rows(order);
    std::string names;
    for (const auto* row : order) names += row->name;
    EXPECT_EQ(names, "cbda");
}

// With no rows in the state, the player takes slot 0 from the score and kills passed in, and red's
// 2 points become a Zombies row in slot 6 worth 2 * 100 = 200. Slots without an entry are hidden.
// The blue total stays "0" beside the player's 450, so it is not summed from the rows.
TEST(TableScoreboard, WithoutBotsThePlayerAndTheZombies) {
    TeamMatchState state;
    state.red = 2;
    auto screen = table_screen();
    fill_scoreboard(screen, 450, 3, state);
    EXPECT_EQ(text_of(screen, "TeamFight_PlayerButton0"), "");
    const auto slot0 = test_screens::node_named(screen, "TeamFight_PlayerButton0");
    const auto slot6 = test_screens::node_named(screen, "TeamFight_PlayerButton6");
    EXPECT_EQ(ngui::label_text(screen, slot0 + 1), "Player");
    EXPECT_EQ(ngui::label_text(screen, slot0 + 2), "450");
    EXPECT_EQ(ngui::label_text(screen, slot0 + 3), "3");
    EXPECT_TRUE(ngui::active_self(screen, slot0 + 8));   // bg_IsMine
    EXPECT_FALSE(ngui::active_self(screen, slot0 + 6));  // Check
    EXPECT_EQ(ngui::label_text(screen, slot6 + 1), "Zombies");
    EXPECT_EQ(ngui::label_text(screen, slot6 + 2), "200");
    EXPECT_EQ(ngui::label_text(screen, slot6 + 3), "2");
    EXPECT_FALSE(ngui::active_self(screen, slot6 + 8));
    EXPECT_FALSE(shown(screen, "TeamFight_PlayerButton1"));
    EXPECT_FALSE(shown(screen, "LvlLabel"));
    EXPECT_FALSE(shown(screen, "LevelCaption"));
    EXPECT_EQ(text_of(screen, "TeamLabel"), "Blue team");
    EXPECT_EQ(text_of(screen, "TotalScoreLabel"), "0");
}

TEST(TableScoreboard, WithoutBotsOrDeathsOnlyThePlayer) {
    const auto entries = scoreboard_entries(0, 0, TeamMatchState{});
    // ASSERT stops the test here, before entries[0] could be read from an empty list.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Player");
}

// The player's score is the larger of the score passed in and 100 per kill: 450 beats 3 * 100,
// while 250 loses to it and gives 300. The red bot gets 100 for its one kill, untouched by the
// player's score.
TEST(TableScoreboard, ThePlayersRowShowsItsScoreWhenAboveItsKills) {
    TeamMatchState state;
    state.rows = {{"Player", 3, 0, tdm_bots::Team::Blue, true}, {"Sniperoo", 1, 0, tdm_bots::Team::Red, false}};
    EXPECT_EQ(scoreboard_entries(450, 3, state)[0].score, 450);
    EXPECT_EQ(scoreboard_entries(250, 3, state)[0].score, 300);
    const auto red = scoreboard_entries(250, 3, state)[1];
    EXPECT_EQ(red.slot, 6u);
    EXPECT_EQ(red.score, 100);
}

// Eight red bots with 0 to 7 kills compete for six places: bot7 ranks first, bot2 takes the last
// slot, 6 + 5 = 11, and bot1 and bot0 drop out. Blue comes first in the result although the player
// was added last, hence 1 + 6 entries.
TEST(TableScoreboard, AtMostSixPerSideRankedWithinIt) {
    TeamMatchState state;
    for (std::uint32_t i = 0; i < 8; ++i) state.rows.push_back({"bot" + std::to_string(i), i, 0, tdm_bots::Team::Red, false});
    state.rows.push_back({"Player", 0, 0, tdm_bots::Team::Blue, true});
    const auto entries = scoreboard_entries(0, 0, state);
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[1].name, "bot7");
    EXPECT_EQ(entries[1].place, 1);
    EXPECT_EQ(entries[6].name, "bot2");
    EXPECT_EQ(entries[6].slot, 11u);
}

// 0xFFFFFFFF is 4294967295, above the signed limit of 2147483647. A plain conversion would turn
// the kills into -1, and 100 points per kill would overflow as well, so both values stop at the
// limit.
TEST(TableScoreboard, KillsBeyondTheSignedRangeSaturate) {
    TeamMatchState state;
    state.rows = {{"Player", 0xFFFFFFFFu, 0, tdm_bots::Team::Blue, true}, {"Rex", 0, 0, tdm_bots::Team::Red, false}};
    const auto player = scoreboard_entries(0, 0, state)[0];
    EXPECT_EQ(player.kills, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(player.score, std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace team_match
