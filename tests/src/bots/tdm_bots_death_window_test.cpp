// The death window on the demo's "respawn" screen, headless at 1/64 s with the respawn rule before
// it as in a match: the countdowns frame by frame from the death to the automatic respawn, an
// early respawn asked for before and after its time, and what a death fills in.
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bots/tdm_bots_death_window.hpp"
#include "match/frame_phases.hpp"
#include "ngui/node_methods.hpp"
#include "screen_nodes.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/demo_text.hpp"
#include "support/log_capture.hpp"

namespace tdm_bots {
namespace {

// Plays deaths of the player against a fixed rival bot and reads the result back from the screen's
// nodes, its trace lines and the world's resources. Each update runs bots::respawn_player and then
// respawn_window, so the window shows a timer the rule has just moved, and a request the window
// takes can act on the rule only in the following frame. killed_by prepares a death that the next
// step plays out. The last tests call the counting and filling functions without that fixture. A
// step of 1/64 is exact in binary, so limits such as 7.0 are hit without rounding.
constexpr double STEP = 1.0 / 64.0;
constexpr int FRAMES_PER_SECOND = 64;

// "name=text" entries of one trace line, by name.
std::map<std::string, std::string> traced_labels(const std::string& line) {
    std::map<std::string, std::string> labels;
    const std::string head = "info respawn window: ";
    if (!line.starts_with(head)) return labels;
    std::size_t at = head.size();
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(", ", at), line.size());
        const std::string entry = line.substr(at, end - at);
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos) labels[entry.substr(0, equals)] = entry.substr(equals + 1);
        at = end + 2;
    }
    return labels;
}

// A world with the player, its rifle and a living rival. The constructor ends with one step, so
// the window has already run once with the player alive, and a death is a change from that state.
class DeathWindow : public testing::Test {
protected:
    DeathWindow() {
        app.add_plugin(assets::AssetsPlugin{support::DEMO_EXPORT, 1});
        app.add_message<ngui::NguiClick>();
        world.insert_resource(paths::DataDir{support::DEMO_EXPORT});
        launch::LaunchOptions options;
        options.mode = "teamfight";
        options.trace = true;
        world.insert_resource(options);
        world.insert_resource(window::KeyboardInput{});
        // The cursor as it is in play: the death has to free it, and the respawn has to bring back
        // exactly this state.
        world.insert_resource(window::CursorOptions{window::CursorGrabMode::Locked, false});
        world.insert_resource(player::PlayerState{});
        weapons::ActiveLoadout loadout;
        weapons::WeaponSlot rifle;
        rifle.id = "Weapon3";
        rifle.fire_interval = 0.1f;
        loadout.slots.push_back(std::move(rifle));
        world.insert_resource(std::move(loadout));
        world.spawn(ecs::Transform{}, player::Player{});
        TdmScores scores;
        // Row numbers tie the parts together: a bot's vitals.row leads to its name here and to its
        // entry in duels, so row 1 is Sniperoo with 2 kills by the player and 3 against.
        scores.rows = {ScoreRow{"Player", 0, 0, Team::Blue, true}, ScoreRow{"Sniperoo", 0, 0, Team::Red, false},
                       ScoreRow{"Rex", 0, 0, Team::Red, false}};
        scores.duels[1] = DuelCounts{2, 3};
        world.insert_resource(std::move(scores));
        sniper = bot(1, "Weapon61", 60.0f, 1.2f, 4.2f);
        ecs::Schedule once("set-up");
        once.add(ecs::sys<spawn_respawn_screen>);
        once.run(world);
        world.apply_commands();
        // The screen's images in, so the first death finds it whole.
        world.resource<assets::AssetServer>().wait_idle();
        app.add_systems(app::Update,
                        ecs::group(phases::resolve(ecs::sys<bots::respawn_player>), phases::present(ecs::sys<respawn_window>)));
        step();
    }
    ecs::Entity bot(std::size_t row, std::string weapon, float damage, float interval, float health) {
        PlayerBot brain;
        brain.weapon = std::move(weapon);
        brain.damage = damage;
        brain.fire_interval = interval;
        BotVitals vitals;
        vitals.row = row;
        vitals.health = health;
        return world.spawn(ecs::Transform{}, std::move(brain), vitals);
    }
    // Leaves the respawn timer alone: the respawn rule starts it in the next step. A killer of
    // nullopt makes a death that no bot caused.
    void killed_by(std::optional<ecs::Entity> killer) {
        world.resource_mut<TdmScores>().last_attacker = killer;
        world.resource_mut<player::PlayerState>().health = 0.0f;
    }
    // start_frame follows the update, so a key pressed just before the call is new in the first
    // update and merely held in the later ones.
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            app.update(STEP);
            window::start_frame(world.resource_mut<window::KeyboardInput>());
        }
    }
    // A fresh press: the key let go first if it was still held.
    void press_space() {
        auto& keys = world.resource_mut<window::KeyboardInput>();
        window::release(keys, window::KeyCode::Space);
        window::start_frame(keys);
        window::press(keys, window::KeyCode::Space);
    }
    const player::PlayerState& state() { return world.resource<player::PlayerState>(); }
    ecs::Entity screen_entity() { return *world.resource<RespawnScreen>().entity; }
    const ngui::NguiScreen& screen() { return world.component<ngui::NguiScreen>(screen_entity()); }
    std::string text(std::string_view name) { return ngui::label_text(screen(), *ngui::find_node(screen(), name)); }
    bool shown(std::string_view name) { return ngui::active_in_hierarchy(screen(), *ngui::find_node(screen(), name)); }
    // Searches below the named panel only, since both weapon panels have a ProgressArmor of their
    // own. A fill that was never set makes at throw, so it can't pass for zero.
    float fill_of(std::string_view panel, std::string_view name) {
        const auto node = ngui::find_descendant(screen(), *ngui::find_node(screen(), panel), name);
        return screen().fill_overrides.at(*node);
    }

    app::App app = app::App::headless();
    ecs::World& world = app.world();
    ecs::Entity sniper;
};

TEST_F(DeathWindow, CountsDownFromTheDeathFrameToTheAutomaticRespawn) {
    ASSERT_TRUE(world.resource<RespawnScreen>().entity);
    EXPECT_EQ(world.component<ecs::Visibility>(screen_entity()), ecs::Visibility::Hidden);
    support::LogCapture log;
    killed_by(sniper);
    std::vector<std::map<std::string, std::string>> frames;
    // The limit of 11 s lies past the 10 s wait, so a respawn that never comes ends in a failed
    // count and not in an endless loop.
    for (int frame = 0; frame < 11 * FRAMES_PER_SECOND && state().health <= 0.0f; ++frame) {
        step();
        if (frame == 0) {
            EXPECT_EQ(world.component<ecs::Visibility>(screen_entity()), ecs::Visibility::Inherited);
            EXPECT_EQ(world.resource<window::CursorOptions>(), (window::CursorOptions{window::CursorGrabMode::None, true}));
        }
    }
    for (const std::string& line : log.lines())
        if (line.starts_with("info respawn window: ")) frames.push_back(traced_labels(line));
    // One line per dead frame, the death's included; the respawn comes in the frame that ends 10 s.
    ASSERT_EQ(frames.size(), 10u * FRAMES_PER_SECOND - 1) << log.text();
    EXPECT_EQ(state().health, player::FULL_HEALTH);
    EXPECT_EQ(world.component<ecs::Visibility>(screen_entity()), ecs::Visibility::Hidden);
    EXPECT_EQ(world.resource<window::CursorOptions>(), (window::CursorOptions{window::CursorGrabMode::Locked, false}));
    // The death frame already shows the wait, not the button of a respawn that is not allowed.
    EXPECT_EQ(frames.front().at("canRespawnTimerLabel"), "3");
    EXPECT_FALSE(frames.front().contains("BtnGoBattleLabel"));
    EXPECT_EQ(frames.front().at("KillerNicknameLabel"), "Sniperoo");
    // The countdowns, each value in order once it changes.
    std::vector<std::string> wait;
    std::vector<std::string> automatic;
    for (const auto& labels : frames) {
        const bool early = labels.contains("BtnGoBattleLabel");
        // A dead frame shows either the wait without a button, or the button together with the
        // automatic countdown.
        EXPECT_NE(labels.contains("canRespawnTimerLabel"), early);
        EXPECT_EQ(labels.contains("autoRespawnTimerLabel"), early);
        auto& seen = early ? automatic : wait;
        const std::string value = labels.at(early ? "autoRespawnTimerLabel" : "canRespawnTimerLabel");
        if (seen.empty() || seen.back() != value) seen.push_back(value);
    }
    // Frame i has (i + 1)/64 s gone, and the labels round up: frame 0 has 2.98 s of the wait left
    // and reads 3, frame 63 has exactly 2 and reads 2. Neither list reaches 0, as the last frame
    // of both countdowns still has 1/64 s left.
    EXPECT_EQ(wait, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(automatic, (std::vector<std::string>{"7", "6", "5", "4", "3", "2", "1"}));
    // The button appears at exactly 3 s: in the 192nd frame from the death's.
    EXPECT_FALSE(frames[3 * FRAMES_PER_SECOND - 2].contains("BtnGoBattleLabel"));
    EXPECT_TRUE(frames[3 * FRAMES_PER_SECOND - 1].contains("BtnGoBattleLabel"));
}

// The two ways to ask: Space, or a click on the battle button.
struct Request {
    std::string name;
    bool click;
};

class EarlyRespawn : public DeathWindow, public testing::WithParamInterface<Request> {
protected:
    void ask() {
        if (GetParam().click)
            world.resource_mut<ecs::Messages<ngui::NguiClick>>().write(ngui::NguiClick{"BtnGoBattle", screen_entity(), 0});
        else
            press_space();
    }
};

// The requests come after 64 and 193 frames, with 9.0 s and 6.98 s on the timer. The first must be
// dropped, not kept: if it waited for its time, or if a Space still held from it counted, the
// player would be back before the second request and the check for zero health would fail.
TEST_P(EarlyRespawn, DoesNothingBeforeThreeSecondsAndRespawnsInTheNextFrameAfter) {
    killed_by(sniper);
    step(FRAMES_PER_SECOND);  // 1 s
    ask();
    step();
    EXPECT_GT(state().respawn_timer, 8.0f);
    step(2 * FRAMES_PER_SECOND);  // 3 s 1 frame
    ask();
    step();
    // The rule had already run in this frame when the window took the request, so only the timer
    // has changed; the respawn follows one step later.
    EXPECT_EQ(state().respawn_timer, RESPAWN_NEXT_FRAME);
    EXPECT_LE(state().health, 0.0f);
    step();
    EXPECT_EQ(state().health, player::FULL_HEALTH);
    EXPECT_EQ(world.component<ecs::Visibility>(screen_entity()), ecs::Visibility::Hidden);
}

INSTANTIATE_TEST_SUITE_P(Ways, EarlyRespawn, testing::Values(Request{"Space", false}, Request{"BattleButton", true}),
                         support::CaseName{});

TEST_F(DeathWindow, NamesTheKillerItsHealthTheDuelAndBothWeapons) {
    killed_by(sniper);
    step();
    EXPECT_EQ(text("KillerNicknameLabel"), "Sniperoo");
    EXPECT_EQ(text("PlayerKillCount"), "2");
    EXPECT_EQ(text("RivalKillCount"), "3");
    EXPECT_EQ(text("Amount_Label"), "5");  // 4.2 health, rounded up
    // The bar takes the exact health, 4.2 of 9 or about 0.47, not the rounded 5 of the label.
    EXPECT_FLOAT_EQ(fill_of("ProgressBarHealth", "fill"), 4.2f / 9.0f);
    EXPECT_EQ(text("Header_Label"), "Killed with");
    EXPECT_EQ(text("AutoRespawnLabel"), "Auto respawn in");
    // The sheet's name keys give the shown names, through the screen's texts.
    const auto killer_panel = *ngui::find_node(screen(), "KillerWeapon");
    const auto own_panel = *ngui::find_node(screen(), "YourWeapon");
    EXPECT_EQ(ngui::label_text(screen(), *ngui::find_descendant(screen(), killer_panel, "ItemName_Label")), "Sniper");
    EXPECT_EQ(ngui::label_text(screen(), *ngui::find_descendant(screen(), own_panel, "ItemName_Label")), "Rifle");
    EXPECT_TRUE(screen().image_overrides.contains(*ngui::find_descendant(screen(), killer_panel, "ItemImage")));
    EXPECT_TRUE(screen().image_overrides.contains(*ngui::find_descendant(screen(), own_panel, "ItemImage")));
    // 60 per 1.2 s against the rifle's 12 per 0.1 s: the stronger weapon fills its bar.
    EXPECT_FLOAT_EQ(fill_of("KillerWeapon", "ProgressArmor"), 50.0f / 120.0f);
    EXPECT_FLOAT_EQ(fill_of("YourWeapon", "ProgressArmor"), 1.0f);
    for (const std::string_view part : {"Btn_Report", "BtnGoBattleImm", "CanRespawnSniper", "arrow_up", "bg_dead_by_headshot"})
        EXPECT_FALSE(shown(part)) << part;
    EXPECT_TRUE(shown("KillerWeapon"));
}

TEST_F(DeathWindow, ADeathWithoutABotKillerHidesItsWeaponAndASecondDeathNamesTheNewKiller) {
    // Row 1 still has its duel counts and the sniper is still alive, so the empty name and the
    // zeros show that no other bot's values are taken over.
    killed_by(std::nullopt);
    step();
    EXPECT_EQ(text("KillerNicknameLabel"), "");
    EXPECT_EQ(text("RivalKillCount"), "0");
    EXPECT_EQ(text("Amount_Label"), "0");
    EXPECT_FALSE(shown("KillerWeapon"));
    EXPECT_TRUE(shown("YourWeapon"));
    // With the step above this makes 641 frames, one more than the automatic respawn takes, so the
    // next death is a new one.
    step(10 * FRAMES_PER_SECOND);
    ASSERT_GT(state().health, 0.0f);
    killed_by(bot(2, "Weapon2", 72.0f, 0.45f, 9.0f));
    step();
    EXPECT_EQ(text("KillerNicknameLabel"), "Rex");
    EXPECT_EQ(text("Amount_Label"), "9");
    EXPECT_TRUE(shown("KillerWeapon"));
}

TEST(DeathWindowRules, CountsAndTheEarlyRespawnsTime) {
    // A whole number stays as it is and a fraction goes up; negative values and NaN give 0, and a
    // value too large for a 32-bit int gives the largest one.
    EXPECT_EQ(count_text(2.1f), "3");
    EXPECT_EQ(count_text(3.0f), "3");
    EXPECT_EQ(count_text(-0.5f), "0");
    EXPECT_EQ(count_text(std::numeric_limits<float>::quiet_NaN()), "0");
    EXPECT_EQ(count_text(1e20f), "2147483647");
    // The argument is the time left of 10 s: 7.0 means 3 s have passed and is just allowed, 7.001
    // is not.
    EXPECT_FALSE(early_respawn_allowed(9.9f));
    EXPECT_FALSE(early_respawn_allowed(7.001f));
    EXPECT_TRUE(early_respawn_allowed(7.0f));
    EXPECT_TRUE(early_respawn_allowed(0.01f));
    // The death's frame before the respawn rule set its wait: nothing to shorten.
    EXPECT_FALSE(early_respawn_allowed(0.0f));
}

// With both rates at zero there is no stronger weapon to measure against, and 0 / 0 would put NaN
// into the fills.
TEST(DeathWindowRules, BothWeaponsWithoutDamageLeaveBothBarsEmpty) {
    test_screens::ScreenNodes nodes;
    // The inner add runs first, so a panel is numbered before its bar: panels 0 and 2, bars 1 and
    // 3, which the fill check below relies on.
    for (const char* panel : {"KillerWeapon", "YourWeapon"}) nodes.add("ProgressArmor", nodes.add(panel));
    const auto table = json::parse(R"({"Weapon7": {"localizeWeaponKey": "Key_Gun"}})");
    ASSERT_TRUE(table);
    nodes.screen.strings = {{"Key_Gun", "Hand cannon"}};
    app::App app = app::App::headless();
    app.add_plugin(assets::AssetsPlugin{support::DEMO_EXPORT, 1});
    KillerCard killer{"Rex", {}, 9.0f, WeaponRate{"Weapon7", 0.0f}};
    fill_death_window(nodes.screen, killer, WeaponRate{"Weapon8", 0.0f}, table.value(), app.world().resource<assets::AssetServer>());
    for (const std::size_t bar : {1u, 3u}) EXPECT_EQ(nodes.screen.fill_overrides.at(bar), 0.0f);
    // Weapon7 leads through the table to Key_Gun and from there to the screen's text; Weapon8 has
    // no entry in the table, so its id is shown instead.
    EXPECT_EQ(weapon_name(nodes.screen, table.value(), "Weapon7"), "Hand cannon");
    EXPECT_EQ(weapon_name(nodes.screen, table.value(), "Weapon8"), "Weapon8");
}

}  // namespace
}  // namespace tdm_bots
