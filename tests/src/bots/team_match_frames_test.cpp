// Scripted frames of a Team Fight: the systems run as the schedule runs them, with the clocks set
// by hand.
#include <string>

#include <gtest/gtest.h>

#include <algorithm>

#include "bots/team_match.hpp"
#include "bots/team_match_options.hpp"
#include "engine/ui/layout.hpp"
#include "screen_nodes.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "support/log_capture.hpp"
#include "support/started_sounds.hpp"
#include "support/temp_folder.hpp"
#include "support/user_folder.hpp"

namespace team_match {
namespace {

using test_screens::text_of;

// Builds the smallest node tree that has both reward labels under the end window. The strings give
// the words that the labels and titles look up by key, such as "coins". The screen is moved out of
// the local builder, which is not used again.
ngui::NguiScreen reward_table() {
    test_screens::ScreenNodes s;
    s.screen.strings = {{"Key_0275", "coins"}, {"Key_1115", "Victory"}};
    const auto camera = s.add("Camera");
    const auto end = s.add("EndInterface", camera);
    const auto reward = s.add("Reward", end);
    const auto grid = s.add("RewardGrid", reward);
    const auto exp = s.add("02RewardExp", grid);
    s.add("ExpLableValue", exp);
    const auto gold = s.add("04RewardGold", grid);
    s.add("MoneyLableValue", gold);
    return std::move(s.screen);
}

// A world in which the match clock has already run out, so the first frame ends the match unless a
// test sets more time. Tests add the table and the reward data before that frame, because the
// payment happens in it.
struct MatchEnd : testing::Test {
    support::UserFolder user;
    support::TempFolder data;
    support::LogCapture log;
    ecs::World world;
    test_screens::Step<finish_team_match> finish;
    std::optional<ecs::Entity> table;

    // The pending scene request lives outside the world, so one left by an earlier test is taken
    // and dropped here. The cursor starts locked and hidden so that its release at the end of the
    // match can be seen as a change.
    MatchEnd() {
        world.insert_resource(paths::DataDir{data.path()});
        world.insert_resource(wallet::Wallet{.coins = 10});
        world.insert_resource(app::GameTime{});
        world.insert_resource(app::RealTime{});
        world.insert_resource(ingame_ui::HudHidden{});
        world.insert_resource(window::CursorOptions{window::CursorGrabMode::Locked, false});
        TeamMatchState state;
        state.time_left = 0.0f;
        world.insert_resource(std::move(state));
        (void)scene::take_scene_request();
    }
    // Without this call the TableScreen resource is absent, and the match end takes its path
    // without an end window.
    void with_table() {
        table = world.spawn(reward_table());
        world.insert_resource(TableScreen{table});
    }
    // Both arguments are pasted in as raw JSON, so they must be complete arrays such as "[5]" or
    // "[]".
    void rewards(std::string_view xp, std::string_view coins) {
        data.write("weapons/balance.json",
                   std::string(R"({"rewards": {"TeamFight": {"XP": )") + std::string(xp) + R"(, "C": )" + std::string(coins) + "}}}");
    }
    // Sets only the real clock's delta, since no schedule runs to advance it. The game clock keeps
    // whatever the test gave it.
    void frame(double real_delta) {
        world.resource_mut<app::RealTime>().delta = real_delta;
        finish(world);
    }
    const TeamMatchState& state() { return world.resource<TeamMatchState>(); }
    // Counts the captured lines that contain the text, which lets a test tell a message logged
    // once from one repeated in later frames.
    std::size_t lines_with(std::string_view text) {
        std::size_t n = 0;
        for (const auto& line : log.lines()) n += line.find(text) != std::string::npos;
        return n;
    }
};

// The wallet goes from 10 to 17 in the same frame that pauses the game, hides the HUD, frees the
// cursor and writes the wallet file.
TEST_F(MatchEnd, PaysTheRewardOnceInTheFrameTheClockRunsOut) {
    with_table();
    rewards("[5]", "[7]");
    frame(0.016);
    EXPECT_EQ(state().phase, MatchPhase::Ended);
    EXPECT_TRUE(state().rewarded);
    EXPECT_EQ(world.resource<wallet::Wallet>().coins, 17u);
    EXPECT_TRUE(world.resource<app::GameTime>().paused);
    EXPECT_TRUE(world.resource<ingame_ui::HudHidden>().hidden);
    EXPECT_EQ(world.resource<window::CursorOptions>(), (window::CursorOptions{window::CursorGrabMode::None, true}));
    EXPECT_EQ(lines_with("info team fight over: Draw 0 : 0"), 1u);
    EXPECT_EQ(lines_with("info reward: 5 XP, 7 coins"), 1u);
    EXPECT_NE(user.read(wallet::WALLET_FILE)->find("17"), std::string::npos);
    // Five more seconds carry the match past the opening of the end window, which must not pay or
    // log the reward again.
    for (int i = 0; i < 5; ++i) frame(1.0);
    EXPECT_EQ(state().phase, MatchPhase::EndWindow);
    EXPECT_EQ(world.resource<wallet::Wallet>().coins, 17u);
    EXPECT_EQ(lines_with("reward:"), 1u);
}

TEST_F(MatchEnd, TheEndWindowComesAfterTwoSecondsOfRealTimeWhileTheGameClockStands) {
    with_table();
    frame(0.0);
    // With the game clock at a standstill, only real time can bring the window up.
    world.resource_mut<app::GameTime>().delta = 0.0;
    frame(1.0);
    EXPECT_EQ(state().phase, MatchPhase::Ended);
    frame(0.99);
    EXPECT_EQ(state().phase, MatchPhase::Ended);
    frame(0.01);
    EXPECT_EQ(state().phase, MatchPhase::EndWindow);
    EXPECT_FLOAT_EQ(state().since_end, 0.0f);
}

TEST_F(MatchEnd, TheRewardLabelsCountUp) {
    with_table();
    rewards("[20]", "[8]");
    frame(0.0);
    frame(2.0);
    frame(0.75);
    const auto& screen = *world.get<ngui::NguiScreen>(*table);
    EXPECT_EQ(text_of(screen, "ExpLableValue"), "10 XP");
    EXPECT_EQ(text_of(screen, "MoneyLableValue"), "4 coins");
    // Going far beyond the count-up time must stop at the full reward, not overshoot it.
    frame(5.0);
    EXPECT_EQ(text_of(*world.get<ngui::NguiScreen>(*table), "ExpLableValue"), "20 XP");
}

// Taking 20 from 10 coins stops at zero, where an unsigned count would otherwise wrap to a huge
// number. The empty XP list falls back to a reward of 20.
TEST_F(MatchEnd, ANegativeRewardOnASmallWalletLeavesZero) {
    with_table();
    rewards("[]", "[-20]");
    frame(0.0);
    EXPECT_EQ(world.resource<wallet::Wallet>().coins, 0u);
    EXPECT_EQ(state().reward_xp, 20);
}

// A missing layout costs the player only the window: the two coins are still paid, with one
// warning. The lobby request comes after the same two seconds, in place of the window.
TEST_F(MatchEnd, WithoutTheTableLayoutItStillEndsPaysAndReturnsToTheLobby) {
    rewards("[3]", "[2]");
    frame(0.0);
    EXPECT_EQ(state().phase, MatchPhase::Ended);
    EXPECT_EQ(world.resource<wallet::Wallet>().coins, 12u);
    EXPECT_EQ(lines_with("warning no exported Team Fight end window"), 1u);
    // Nothing may be requested yet. Taking a request also clears it, so the later check sees only
    // what the next frame asks for.
    EXPECT_FALSE(scene::take_scene_request());
    frame(2.0);
    EXPECT_EQ(scene::take_scene_request(), scene::SceneRequest(scene::SceneRequest::Menu{}));
}

TEST_F(MatchEnd, ALevelUpIsNamedInTheRewardLineAndSavedInProgress) {
    with_table();
    // Level 2 costs 10 XP, so a reward of 25 reaches it and leaves 15, which is the amount saved
    // as progress.
    data.write("weapons/balance.json",
               R"({"levels": [{"L": 2, "XP": 10}], "rewards": {"TeamFight": {"XP": [25], "C": [1]}}})");
    frame(0.0);
    EXPECT_EQ(lines_with("info reward: 25 XP, 1 coins (level up)"), 1u);
    const auto progress = user.read("progress.json");
    ASSERT_TRUE(progress);
    EXPECT_NE(progress->find("\"level\": 2"), std::string::npos) << *progress;
    EXPECT_NE(progress->find("\"xp\": 15"), std::string::npos) << *progress;
}

// A score of 0 : 0 picks the draw sound. No level table is written, so the plain experience sound
// follows and not the level-up one, although clips for the other outcomes are registered too.
TEST_F(MatchEnd, PlaysTheOutcomeAndTheLevelSoundsOnce) {
    with_table();
    assets::Assets<assets::AudioClip> clips;
    sound::SoundLibrary library;
    for (const char* key : {"match/winSound", "match/deadheatSound", "level/exp_1", "level/Tierup"})
        library.clips[key] = {clips.add(assets::AudioClip{})};
    // The handles are copied before the library is moved into the world, as the local one can't be
    // read afterwards.
    const auto draw = library.clips["match/deadheatSound"].front();
    const auto experience = library.clips["level/exp_1"].front();
    world.insert_resource(std::move(library));
    frame(0.0);
    EXPECT_EQ(support::take_started_sounds(world), (std::vector<sound::Clip>{draw, experience}));
    // These frames open the window and run the count-up, neither of which may start a sound again.
    frame(2.0);
    frame(0.5);
    EXPECT_TRUE(support::take_started_sounds(world).empty());
}

// The end system tests the remaining time but does not reduce it. The clock is advanced by another
// system, so the half second stays.
TEST_F(MatchEnd, NothingHappensWhileTimeIsLeft) {
    with_table();
    world.resource_mut<TeamMatchState>().time_left = 0.5f;
    frame(0.016);
    EXPECT_EQ(state().phase, MatchPhase::Running);
    EXPECT_EQ(world.resource<wallet::Wallet>().coins, 10u);
}

// The match clock follows the game clock's delta, unlike the end window, which follows real time.
// A paused step adds nothing, and the next one takes 10 down to 9.75.
TEST(MatchClockFrames, StandsStillWhileTheGameIsPaused) {
    ecs::World world;
    TeamMatchState state;
    state.time_left = 10.0f;
    world.insert_resource(std::move(state));
    world.insert_resource(app::GameTime{.delta = 0.0, .elapsed = 3.0, .paused = true});
    test_screens::Step<update_match_clock> clock;
    clock(world);
    EXPECT_FLOAT_EQ(world.resource<TeamMatchState>().time_left, 10.0f);
    world.resource_mut<app::GameTime>() = app::GameTime{.delta = 0.25, .elapsed = 3.25, .paused = false};
    clock(world);
    EXPECT_FLOAT_EQ(world.resource<TeamMatchState>().time_left, 9.75f);
}

TEST(CountdownFrames, SpawnsOneOverlayUpdatesItsNumberAndRemovesIt) {
    ecs::World world;
    TeamMatchState state;
    state.time_left = 2.5f;
    world.insert_resource(std::move(state));
    test_screens::Step<match_countdown> countdown;
    countdown(world);
    // A second run at the same time must reuse the overlay. A duplicate would show up below as two
    // texts.
    countdown(world);
    // Returns the text of the labels found, so a single comparison checks both their number and
    // what they say.
    const auto texts = [&] {
        std::vector<std::string> found;
        for (const auto& [entity, text] : world.query<ecs::Entity, const ui::Text&, ecs::With<CountdownLabel>>())
            found.push_back(text.value);
        return found;
    };
    EXPECT_EQ(texts(), std::vector<std::string>{"3"});
    world.resource_mut<TeamMatchState>().time_left = 1.2f;
    countdown(world);
    EXPECT_EQ(texts(), std::vector<std::string>{"2"});
    // Centred: the label hangs from the middle and moves left by half its text's width.
    for (const auto& [node] : world.query<const ui::Node&, ecs::With<CountdownLabel>>()) {
        // The exact text width depends on the font, so the half-width shift is only held within a
        // range.
        EXPECT_EQ(node.left, ui::percent(50));
        EXPECT_LT(node.margin_left.value, -10.0f);
        EXPECT_GT(node.margin_left.value, -40.0f);
    }
    world.resource_mut<TeamMatchState>().time_left = 0.0f;
    countdown(world);
    EXPECT_TRUE(texts().empty());
    // The root has to go together with the label, or an empty overlay would stay on the screen.
    EXPECT_TRUE((world.query<ecs::Entity, ecs::With<CountdownRoot>>().empty()));
}

// The match starts in its running phase, where clicks on the end window must do nothing. A scene
// request left by an earlier test is dropped first.
struct Clicks : testing::Test {
    ecs::World world;
    test_screens::Step<end_window_clicks> clicks;
    Clicks() {
        world.insert_resource(TeamMatchState{});
        world.insert_resource(ecs::Messages<ngui::NguiClick>{});
        world.insert_resource(launch::LaunchOptions{});
        (void)scene::take_scene_request();
    }
    // Writes the message and runs the system at once, so the caller can check the scene request
    // straight after.
    void click(std::string name) {
        world.resource_mut<ecs::Messages<ngui::NguiClick>>().write({.name = std::move(name)});
        clicks(world);
    }
};

// "Ok" is ignored while the match runs and during the pause after it. Those early clicks are used
// up: they do not take effect once the window is open, as the click on "Options" shows by leaving
// no request.
TEST_F(Clicks, OkReturnsToTheLobbyOnlyOnceTheEndWindowIsUp) {
    click("Ok");
    EXPECT_FALSE(scene::take_scene_request());
    world.resource_mut<TeamMatchState>().phase = MatchPhase::Ended;
    click("Ok");
    EXPECT_FALSE(scene::take_scene_request());
    world.resource_mut<TeamMatchState>().phase = MatchPhase::EndWindow;
    click("Options");
    EXPECT_FALSE(scene::take_scene_request());
    click("Ok");
    EXPECT_EQ(scene::take_scene_request(), scene::SceneRequest(scene::SceneRequest::Menu{}));
    click("Continue_GoToLobbyButton");
    EXPECT_EQ(scene::take_scene_request(), scene::SceneRequest(scene::SceneRequest::Menu{}));
}

// With relaunching turned off, leaving is only logged and no scene is requested. The log line
// shows that the click went through the common start path, with no map and no mode.
TEST_F(Clicks, LeavingGoesThroughStartMatch) {
    world.resource_mut<TeamMatchState>().phase = MatchPhase::EndWindow;
    world.resource_mut<launch::LaunchOptions>().no_relaunch = true;
    const support::LogCapture log;
    click("Background");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info starting None mode=None sandbox=false"});
    EXPECT_FALSE(scene::take_scene_request());
}

// Three root nodes tell the cases apart: the table, a root that is visible and one that was hidden
// beforehand. Hiding and restoring must treat the last two differently.
struct ScoreboardKey : testing::Test {
    ecs::World world;
    test_screens::Step<toggle_scoreboard> toggle;
    ecs::Entity table;
    ecs::Entity other_root;
    ecs::Entity hidden_root;
    ScoreboardKey() {
        test_screens::ScreenNodes s;
        const auto camera = s.add("Camera");
        s.add("TableRanks", camera);
        table = world.spawn(std::move(s.screen), ui::Node{}, ecs::Visibility::Hidden);
        other_root = world.spawn(ui::Node{}, ecs::Visibility::Inherited);
        hidden_root = world.spawn(ui::Node{}, ecs::Visibility::Hidden);
        world.insert_resource(TableScreen{table});
        world.insert_resource(TeamMatchState{});
        world.insert_resource(window::KeyboardInput{});
        world.insert_resource(TeamMatchOptions{});
        world.insert_resource(ingame_ui::HudHidden{});
    }
    // Changes the key and then runs one frame, so calling it twice with true stands for a key held
    // over two frames.
    void tab(bool held) {
        auto& keys = world.resource_mut<window::KeyboardInput>();
        if (held) window::press(keys, window::KeyCode::Tab);
        else window::release(keys, window::KeyCode::Tab);
        toggle(world);
    }
    ecs::Visibility visibility(ecs::Entity e) { return *world.get<ecs::Visibility>(e); }
    std::size_t dims() { return world.query<ecs::Entity, ecs::With<Dim>>().count(); }
};

// The second held frame must not add another dim. On release the visible root returns, while the
// root that was hidden before stays hidden, so the earlier visibility has to be remembered and not
// simply switched on.
TEST_F(ScoreboardKey, HoldingTabDimsShowsTheRanksAndHidesTheOtherRoots) {
    tab(true);
    EXPECT_EQ(visibility(table), ecs::Visibility::Inherited);
    EXPECT_EQ(visibility(other_root), ecs::Visibility::Hidden);
    EXPECT_TRUE(world.resource<ingame_ui::HudHidden>().hidden);
    EXPECT_EQ(dims(), 1u);
    EXPECT_TRUE(test_screens::shown(*world.get<ngui::NguiScreen>(table), "TableRanks"));
    tab(true);
    EXPECT_EQ(dims(), 1u);
    tab(false);
    EXPECT_EQ(visibility(table), ecs::Visibility::Hidden);
    EXPECT_EQ(visibility(other_root), ecs::Visibility::Inherited);
    EXPECT_EQ(visibility(hidden_root), ecs::Visibility::Hidden);
    EXPECT_FALSE(world.resource<ingame_ui::HudHidden>().hidden);
    EXPECT_EQ(dims(), 0u);
}

TEST_F(ScoreboardKey, TheDimLiesBehindTheTablesWidgets) {
    // A negative global index puts the widget below ordinary nodes, so the dim has to go lower
    // still to stay behind it.
    const auto widget = world.spawn(ui::Node{}, ui::GlobalZIndex{-5}, ecs::Visibility::Inherited);
    ecs::set_parent(world, widget, table);
    world.insert_resource(window::WindowSize{1280, 720});
    world.insert_resource(ui::LayoutRuns{});
    tab(true);
    world.apply_commands();
    ui::layout_ui(world);
    const auto& order = world.resource<ui::StackOrder>().nodes;
    // Gives a node's place in the stacking order, where a smaller place is further back. A node
    // that is not found gets the list's size, so a missing dim would fail the comparison.
    const auto at = [&](ecs::Entity entity) { return std::ranges::find(order, entity) - order.begin(); };
    const auto dim = world.query<ecs::Entity, ecs::With<Dim>>().single();
    ASSERT_TRUE(dim);
    EXPECT_LT(at(std::get<0>(*dim)), at(widget));
}

// The option shows the table without any key, and letting go of Tab must not take it down.
TEST_F(ScoreboardKey, TheTableOptionKeepsItUpFromTheFirstFrame) {
    world.resource_mut<TeamMatchOptions>().table = true;
    toggle(world);
    EXPECT_EQ(visibility(table), ecs::Visibility::Inherited);
    tab(true);
    tab(false);
    EXPECT_EQ(visibility(table), ecs::Visibility::Inherited);
}

// After the end the table is needed for the end window, so Tab may neither show it nor add a dim.
TEST_F(ScoreboardKey, DoesNothingOnceTheMatchIsOver) {
    world.resource_mut<TeamMatchState>().phase = MatchPhase::Ended;
    tab(true);
    EXPECT_EQ(visibility(table), ecs::Visibility::Hidden);
    EXPECT_EQ(dims(), 0u);
}

}  // namespace
}  // namespace team_match

namespace team_match {
namespace {

// Both screens have an "EndInterface" node, but only the one with the table's root node may be
// changed. The other must keep its overrides empty.
TEST(EndWindowStart, ANewTableScreenShowsItsRanksOnly) {
    ecs::World world;
    test_screens::ScreenNodes table;
    const auto first = table.add("NetworkStartTableNGUI");
    const auto camera = table.add("Camera", first);
    table.add("TableRanks", camera);
    table.add("EndInterface", camera);
    test_screens::ScreenNodes other;
    const auto other_camera = other.add("Camera");
    other.add("EndInterface", other_camera);
    const auto table_entity = world.spawn(std::move(table.screen));
    const auto other_entity = world.spawn(std::move(other.screen));
    test_screens::Step<init_end_window> init;
    init(world);
    const auto& shown_table = *world.get<ngui::NguiScreen>(table_entity);
    EXPECT_TRUE(test_screens::shown(shown_table, "TableRanks"));
    EXPECT_FALSE(test_screens::shown(shown_table, "EndInterface"));
    EXPECT_TRUE(world.get<ngui::NguiScreen>(other_entity)->active_overrides.empty());
    // Clearing the overrides makes a second pass over the same screen visible, because it would
    // fill them again.
    world.get_mut<ngui::NguiScreen>(table_entity)->active_overrides.clear();
    init(world);  // only screens added since the last run
    EXPECT_TRUE(world.get<ngui::NguiScreen>(table_entity)->active_overrides.empty());
}

}  // namespace
}  // namespace team_match
