// The lobby's click handler on the demo export's lobby and mode select screens.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "frontend/menu_options.hpp"
#include "frontend/menu_scene.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "support/demo_text.hpp"

namespace menu {
namespace {

using ecs::Visibility;

// A headless app with the lobby and mode select screens and lobby_clicks as the one system added
// here. Tests send clicks by node name and then read the world, with no window or pointer
// involved.
struct ClickApp {
    app::App app = app::App::headless();
    MenuScreens screens;
    ClickApp() {
        app.insert_resource(assets::AssetServer(support::DEMO_EXPORT, 1));
        app.insert_resource(paths::DataDir{support::DEMO_EXPORT});
        launch::LaunchOptions options;
        options.no_relaunch = true;
        app.insert_resource(options);
        app.insert_resource(mode_select::ModeSelect{});
        app.add_message<ngui::NguiClick>();
        ecs::Commands commands(app.world(), "test");
        const auto& server = app.world().resource<assets::AssetServer>();
        screens.lobby = ngui::spawn_ngui_screen(commands, server, support::DEMO_EXPORT, "lobby");
        screens.modes = ngui::spawn_ngui_screen(commands, server, support::DEMO_EXPORT, "modes");
        // Spawning is only queued in the commands until this call, and a click looks up its
        // screen's component at once, so the queue has to be applied first.
        app.world().apply_commands();
        // Inserted after both handles are filled. The armory is never spawned here, which the
        // toast test relies on.
        app.insert_resource(screens);
        app.add_systems(app::Update, ecs::sys<lobby_clicks>);
    }
    // Writes the message a real click would send and runs one frame, so the handler's effects can
    // be read on return. The screen must hold a value. A name that is not found is still sent,
    // with node 0.
    void click(std::string name, std::optional<ecs::Entity> screen) {
        const auto node = ngui::find_node(app.world().component<ngui::NguiScreen>(*screen), name).value_or(0);
        app.world().resource_mut<ecs::Messages<ngui::NguiClick>>().write(ngui::NguiClick{std::move(name), *screen, node});
        app.update(1.0 / 60.0);
    }
    // A screen without the component counts as Inherited, the same answer as for one that is
    // shown.
    Visibility visibility(std::optional<ecs::Entity> screen) {
        const auto* shown = app.world().get<Visibility>(*screen);
        return shown ? *shown : Visibility::Inherited;
    }
    const mode_select::ModeSelect& state() { return app.world().resource<mode_select::ModeSelect>(); }
    std::size_t count_of_toasts() { return app.world().query<const Toast&>().count(); }
    std::vector<MapPicker> pickers() {
        std::vector<MapPicker> found;
        for (auto [picker] : app.world().query<const MapPicker&>()) found.push_back(picker);
        return found;
    }
};

TEST(LobbyClicks, BattleOpensTheModeSelectAndBackCloses) {
    ClickApp lobby;
    lobby.click("BtnBattle", lobby.screens.lobby);
    // The screens swap within the single frame that click() runs: one becomes Hidden and the other
    // Inherited, not Visible.
    EXPECT_EQ(lobby.visibility(lobby.screens.lobby), Visibility::Hidden);
    EXPECT_EQ(lobby.visibility(lobby.screens.modes), Visibility::Inherited);
    EXPECT_TRUE(lobby.state().open);
    EXPECT_EQ(lobby.state().mode, mode_select::TEAM_FIGHT);
    lobby.click("btn_back", lobby.screens.modes);
    EXPECT_FALSE(lobby.state().open);
    EXPECT_EQ(lobby.visibility(lobby.screens.modes), Visibility::Hidden);
    EXPECT_EQ(lobby.visibility(lobby.screens.lobby), Visibility::Inherited);
}

TEST(LobbyClicks, PlayBeforeTheModeSelectOpenedOpensItForTeamFight) {
    ClickApp lobby;
    // Sent to the mode select while it is still closed: the click opens it with the default mode.
    lobby.click("Button_Battle", lobby.screens.modes);
    EXPECT_TRUE(lobby.state().open);
    EXPECT_EQ(lobby.state().mode, mode_select::TEAM_FIGHT);
    lobby.click("GMH_GameMode_Cell_New", lobby.screens.modes);
    EXPECT_EQ(lobby.state().mode, mode_select::SANDBOX);
    // Inside the mode select a cell changes the mode in place; the picker belongs to the lobby's
    // cells.
    EXPECT_TRUE(lobby.pickers().empty());
}

TEST(LobbyClicks, OnlineButtonsAndAMissingArmoryAnswerWithAToast) {
    ClickApp lobby;
    lobby.click("BtnFriends", lobby.screens.lobby);
    lobby.click("BtnArmory", lobby.screens.lobby);
    // The second toast joins the first instead of replacing it, since only one frame of 1/60
    // second passes between them.
    EXPECT_EQ(lobby.count_of_toasts(), 2u);
    std::vector<std::string> texts;
    // Takes every ui::Text in the world, so the exact match below also shows that nothing but the
    // toasts creates one.
    for (auto [text] : lobby.app.world().query<const ui::Text&>()) texts.push_back(text.value);
    EXPECT_EQ(texts, (std::vector<std::string>{"Server is not available", "Server is not available"}));
}

TEST(LobbyClicks, AModeCellOfTheLobbyOpensOnePickerForItsMode) {
    ClickApp lobby;
    lobby.click("GMH_GameMode_Cell_New_2", lobby.screens.lobby);
    // Inside the mode select a cell of this name picks the sandbox. Here the click comes while a
    // picker is already open, and the result is still one picker, set for team fight.
    lobby.click("GMH_GameMode_Cell_New", lobby.screens.lobby);
    const auto pickers = lobby.pickers();
    ASSERT_EQ(pickers.size(), 1u);
    EXPECT_TRUE(pickers[0].team_fight);
    EXPECT_FALSE(pickers[0].sandbox);
}

TEST(LobbyClicks, ExitEndsTheProgram) {
    ClickApp lobby;
    lobby.click("BtnExit", lobby.screens.lobby);
    // Compared with a filled optional, so an app that has no exit code yet fails the test as well
    // as one that ends with another code.
    EXPECT_EQ(lobby.app.exit_code(), std::optional<int>(0));
}

}  // namespace
}  // namespace menu
