// The in-match interface's systems in a headless match scene on the demo export: the HUD screens,
// the key caps, the pause and its refusal during the death caption, the plain HUD's choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/window/window.hpp"
#include "hud/hud.hpp"
#include "frontend/settings_ui_options.hpp"
#include "hud/ingame_ui.hpp"
#include "hud/ingame_ui_options.hpp"
#include "hud/pause_screen.hpp"
#include "hud/pause_screen_options.hpp"
#include "hud/plain_hud.hpp"
#include "hud/results.hpp"
#include "hud/results_options.hpp"
#include "ngui/ngui_plugin.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "support/demo_text.hpp"
#include "support/temp_folder.hpp"
#include "support/user_folder.hpp"

namespace {

// Handed to SceneHooks below, so it runs when the scene switches to the match and not while the
// app is being set up.
void build_match_interface(ecs::World& world) {
    ingame_ui::build_ingame_hud(world);
    plain_hud::add_plain_hud_systems(world);
    results::add_results_systems(world);
    pause_screen::add_pause_systems(world);
}

// A headless app that has already entered a match on "arena" when its constructor returns. user is
// declared before app, so the player's folder is in place before the app starts and outlives it.
struct MatchApp {
    support::UserFolder user;
    app::App app = app::App::headless();

    explicit MatchApp(const std::filesystem::path& data_dir = support::DEMO_EXPORT) {
        app.add_plugin(assets::AssetsPlugin{data_dir, 1});
        ngui::add_ngui_messages(app);
        app.insert_resource(launch::LaunchOptions{}).insert_resource(paths::DataDir{data_dir});
        app.insert_resource(ingame_ui::IngameUiOptions{}).insert_resource(pause_screen::PauseOptions{});
        app.insert_resource(results::ResultsOptions{}).insert_resource(settings_ui::SettingsUiOptions{});
        app.insert_resource(settings::Settings{}).insert_resource(controls::Controls{});
        // The first amount is above 2147483647 on purpose, for the wallet test.
        app.insert_resource(wallet::Wallet{3000000000u, 12}).insert_resource(scene::CurrentMap{"arena"});
        app.insert_resource(window::KeyboardInput{}).insert_resource(window::MouseButtonInput{});
        app.insert_resource(window::WindowSize{1280, 720}).insert_resource(window::CursorOptions{});
        app.insert_resource(player::PlayerState{});
        app.insert_resource(scene::SceneHooks{{}, {}, build_match_interface});
        app.add_plugin(scene::ScenesPlugin{});
        // Left from an earlier match: every build starts them afresh.
        app.insert_resource(ingame_ui::HudHidden{true}).insert_resource(results::MatchOver{true});
        app.insert_resource(pause_screen::Paused{true});
        scene::request_scene(scene::SceneRequest::Game{"arena", std::nullopt, false});
        app.update(1.0 / 60.0);  // the switch at the frame's end builds the match
        app.update(1.0 / 60.0);  // its first frame
    }
    ecs::World& world() { return app.world(); }
    // Nothing else here empties the key presses, so they are cleared after the update. Left in,
    // one Escape would count again in the next frame and undo the pause.
    void frame() {
        app.update(1.0 / 60.0);
        world().resource_mut<window::KeyboardInput>().just_pressed.clear();
    }
    void press(window::KeyCode key) {
        world().resource_mut<window::KeyboardInput>().just_pressed.push_back(key);
        frame();
    }
    // Frames until the screen's images are in, at most a few seconds of loading.
    template <class Done>
    void frames_until(Done done) {
        // Gives up after 600 frames without failing, so callers must check the awaited state
        // again. The yield gives the loading thread a chance to run between frames.
        for (int i = 0; i < 600 && !done(); ++i) {
            frame();
            std::this_thread::yield();
        }
    }
    // Needs the exported HUD: the entity is dereferenced unchecked, and with an empty data folder
    // there is none.
    ngui::NguiScreen& hud_screen() {
        return *world().get_mut<ngui::NguiScreen>(*world().resource<ingame_ui::IngameScreen>().entity);
    }
    const ingame_ui::HudNodes& hud_nodes() {
        // EXPECT_TRUE records the failure and carries on, so there must still be something to
        // return. Being static, it outlives the call that hands out the reference.
        static const ingame_ui::HudNodes none;
        const auto* nodes = world().get<ingame_ui::HudNodes>(*world().resource<ingame_ui::IngameScreen>().entity);
        EXPECT_TRUE(nodes) << "the HUD screen was not resolved";
        return nodes ? *nodes : none;
    }
    // The pause panel is a node of the HUD screen, so its visibility is read from that screen's
    // overrides and not from the Paused resource.
    bool panel_shown() {
        const auto& screen = hud_screen();
        return screen.active_overrides.at(ngui::find_node(screen, "PausePanel").value());
    }
};

TEST(MatchInterface, EveryMatchStartsWithItsFlagsClearAndItsScreensLoaded) {
    MatchApp match;
    EXPECT_FALSE(match.world().resource<ingame_ui::HudHidden>().hidden);
    EXPECT_FALSE(match.world().resource<results::MatchOver>().over);
    EXPECT_FALSE(match.world().resource<pause_screen::Paused>().paused);
    // The caption's countdown is an optional that stays empty until the player dies.
    EXPECT_FALSE(match.world().resource<results::Loading>().seconds);
    EXPECT_TRUE(match.world().resource<ingame_ui::IngameScreen>().entity);
    EXPECT_TRUE(match.world().resource<ingame_ui::ArenaScreen>().entity);
    EXPECT_TRUE(match.world().resource<results::ResultsScreen>().entity);
    EXPECT_TRUE(match.world().resource<pause_screen::PauseScreen>().entity);
    EXPECT_EQ(match.world().query<const plain_hud::PlainHud&>().count(), 0u);  // the exported HUD is there
}

// The count is capped before it is formatted: 3000000000 becomes 2147483647, shown in groups of
// three digits. A plain conversion to int32 would have wrapped to -1294967296.
TEST(MatchInterface, TheWalletPastTheInt32RangeShowsItsLargest) {
    MatchApp match;
    match.frame();
    const auto& screen = match.hud_screen();
    EXPECT_EQ(ngui::label_text(screen, *match.hud_nodes().coins_label), "2 147 483 647");
    EXPECT_EQ(ngui::label_text(screen, *match.hud_nodes().gems_label), "12");
}

TEST(MatchInterface, KeyCapsTakeTheirPicturesSizeAndFollowARebind) {
    MatchApp match;
    // Must stop the test here, since the tips are picked by index below.
    ASSERT_EQ(match.hud_nodes().key_tips.size(), 9u);
    const auto attack = match.hud_nodes().key_tips[1].node;  // the fire tip: MouseLeft, 32 x 40
    const auto slot1 = match.hud_nodes().key_tips[3].node;   // Alpha1, 32 x 32
    // A cap's size comes from its picture, which arrives some frames after the HUD is built, so
    // the test waits for it before comparing.
    match.frames_until([&] { return match.hud_screen().size_overrides.at(slot1) == glm::vec2(32.0f, 32.0f); });
    EXPECT_EQ(match.hud_screen().size_overrides.at(attack), glm::vec2(32.0f, 40.0f));
    EXPECT_EQ(match.hud_screen().size_overrides.at(slot1), glm::vec2(32.0f, 32.0f));
    // Remembered because a new size alone would not prove that the picture was swapped too.
    const auto before = match.hud_screen().image_overrides.at(attack);
    // The binding is changed directly in the resource, without the settings window: the caps must
    // notice it by themselves. Space has a wide cap, so the size goes from 32 x 40 to 96 x 32.
    match.world().resource_mut<controls::Controls>().bindings[controls::index_of(controls::InputAction::Fire)] =
        controls::key(controls::KeyCode::Space);
    match.frames_until([&] { return match.hud_screen().size_overrides.at(attack) == glm::vec2(96.0f, 32.0f); });
    EXPECT_EQ(match.hud_screen().size_overrides.at(attack), glm::vec2(96.0f, 32.0f));
    EXPECT_NE(match.hud_screen().image_overrides.at(attack), before);
}

// Three things have to change together on each press: the Paused flag, the game clock and the
// cursor, which is free and visible in the pause and locked and hidden in play. The panel follows
// them.
TEST(MatchInterface, EscapePausesAndResumesTheClockAndTheCursor) {
    MatchApp match;
    match.press(window::KeyCode::Escape);
    EXPECT_TRUE(match.world().resource<pause_screen::Paused>().paused);
    EXPECT_TRUE(match.world().resource<app::GameTime>().paused);
    EXPECT_EQ(match.world().resource<window::CursorOptions>(), (window::CursorOptions{window::CursorGrabMode::None, true}));
    EXPECT_TRUE(match.panel_shown());
    match.press(window::KeyCode::Escape);
    EXPECT_FALSE(match.world().resource<pause_screen::Paused>().paused);
    EXPECT_FALSE(match.world().resource<app::GameTime>().paused);
    EXPECT_EQ(match.world().resource<window::CursorOptions>(), (window::CursorOptions{window::CursorGrabMode::Locked, false}));
    EXPECT_FALSE(match.panel_shown());
}

// Health at 0 starts the caption within one frame, and the caption stops the clock itself, without
// setting Paused. Escape must therefore be refused outright: treating it as a pause or a resume
// would take over a clock and cursor that the caption holds.
TEST(MatchInterface, DuringTheDeathCaptionEscapeNeitherRestartsTheClockNorLocksTheCursor) {
    MatchApp match;
    match.world().resource_mut<player::PlayerState>().health = 0.0f;
    match.frame();
    ASSERT_TRUE(match.world().resource<results::Loading>().seconds);
    ASSERT_TRUE(match.world().resource<app::GameTime>().paused);
    match.press(window::KeyCode::Escape);
    EXPECT_TRUE(match.world().resource<app::GameTime>().paused);
    EXPECT_FALSE(match.world().resource<pause_screen::Paused>().paused);
    EXPECT_EQ(match.world().resource<window::CursorOptions>(), (window::CursorOptions{window::CursorGrabMode::None, true}));
}

TEST(MatchInterface, APausedClickDuringARebindingChangesNothing) {
    MatchApp match;
    settings_ui::Rebinding rebinding;
    // While an action waits for its new key, Escape belongs to the rebinding. The same press
    // pauses the match when nothing is waiting.
    rebinding.waiting = controls::InputAction::Jump;
    match.world().insert_resource(rebinding);
    match.press(window::KeyCode::Escape);
    EXPECT_FALSE(match.world().resource<pause_screen::Paused>().paused);
}

// An empty data folder leaves the HUD screen without an entity, which is what brings in the plain
// one. hud_screen and hud_nodes cannot be used here, so the texts are gathered from the world.
TEST(MatchInterface, WithoutTheExportedHudThePlainOneShowsTheMatch) {
    support::TempFolder empty;
    MatchApp match(empty.path());
    EXPECT_FALSE(match.world().resource<ingame_ui::IngameScreen>().entity);
    EXPECT_EQ(match.world().query<const plain_hud::PlainHud&>().count(), 1u);
    // Three slots, of which just the first has ammunition. All three must be shown, so an empty
    // clip does not hide a slot.
    auto loadout = weapons::ActiveLoadout{};
    loadout.slots.resize(3);
    loadout.slots[0].clip = 30;
    loadout.slots[0].reserve = 120;
    match.world().insert_resource(loadout);
    match.world().insert_resource(bots::Wave{});
    // 4.5 must read "50%", so health is shown as a share of its full amount and not as the raw
    // number.
    match.world().resource_mut<player::PlayerState>().health = 4.5f;
    match.frame();
    std::vector<std::string> texts;
    // Texts of a single character are left out; the lines looked for below are all longer.
    for (auto [text] : match.world().query<const ui::Text&>())
        if (!text.value.empty() && text.value.size() > 1) texts.push_back(text.value);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "50%"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "30 / 120"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Score 0    Wave 1    Zombies 45"), texts.end());
    // Slots are counted by their display state, not by their existence, so one that was built but
    // is hidden adds 0.
    std::size_t shown_slots = 0;
    for (auto [slot, node] : match.world().query<const plain_hud::Slot&, const ui::Node&>())
        shown_slots += node.display == ui::Display::Shown;
    EXPECT_EQ(shown_slots, 3u);
}

}  // namespace
