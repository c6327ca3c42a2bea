/*
 * Tests how the lobby opens and closes the settings window. The settings screen starts out loaded
 * but not built, and the systems under test have to find it and build it. A click on BtnSettings
 * then shows it and hides the lobby, and BtnBack reverses that. Visibility is read from a
 * component that follows the updates, so frames run before each check.
 */
#include <gtest/gtest.h>

#include "frontend/settings_ui_options.hpp"
#include "shell/engine.hpp"
#include "src/frontend/settings_app.hpp"

namespace settings_ui {
namespace {

// The lobby's part of the settings window over a lobby screen and, when asked, the settings screen.
struct MenuApp {
    support::UserFolder user;
    app::App app = app::App::headless();
    ecs::Entity lobby{};

    explicit MenuApp(SettingsUiOptions options, bool with_settings_screen) {
        ngui::add_ngui_messages(app);
        app.insert_resource(settings::Settings{});
        settings::insert_settings_save(app);
        app.insert_resource(controls::Controls{});
        app.insert_resource(options);
        app.insert_resource(paths::DataDir{support::DEMO_EXPORT});
        app.add_plugin(assets::AssetsPlugin{support::DEMO_EXPORT, 1});
        app.insert_resource(window::KeyboardInput{});
        app.insert_resource(window::MouseButtonInput{});
        app.insert_resource(window::MouseWheel{});
        add_menu_settings_ui(world());
        app.add_systems(app::Update, ecs::sys<scene::run_scene_update>);
        // One root node is enough, since clicks are sent as messages and need no button node.
        ngui::NguiScreen lobby_screen;
        lobby_screen.nodes.push_back(ngui::NodeDef{});
        lobby_screen.nodes[0].name = "UI Root (2D)";
        lobby = world().spawn(ecs::Name{std::string(LOBBY_SCREEN)}, ecs::Visibility::Inherited, std::move(lobby_screen));
        if (with_settings_screen)
            world().spawn(ecs::Name{"ngui settings"}, ecs::Visibility::Hidden, testing::demo_settings_screen());
    }
    ecs::World& world() { return app.world(); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) app.update(1.0 / 60.0);
    }
    // Goes by is_settings_screen and not by the entity's name; nullopt means that no such screen
    // is in the world.
    std::optional<ecs::Entity> settings_screen() {
        for (auto [entity, screen] : world().query<ecs::Entity, const ngui::NguiScreen&>())
            if (is_settings_screen(screen)) return entity;
        return std::nullopt;
    }
    bool visible(ecs::Entity entity) { return world().component<ecs::InheritedVisibility>(entity).visible; }
    void click(std::string name) {
        // Even BtnBack is sent with the lobby as its screen and with node 0, so the name alone
        // tells the clicks apart.
        world().resource_mut<ecs::Messages<ngui::NguiClick>>().write(ngui::NguiClick{std::move(name), lobby, 0});
        frames(2);
    }
};

SettingsUiOptions opening_at(std::string tab) {
    SettingsUiOptions options;
    options.tab = std::move(tab);
    return options;
}

TEST(MenuSettings, TheLobbysSettingsButtonOpensTheWindowAndBackClosesIt) {
    MenuApp app({}, true);
    app.frames(2);
    const auto settings = app.settings_screen().value();
    EXPECT_FALSE(app.visible(settings));
    // Built once it was loaded: the key list has all its rows.
    EXPECT_EQ(key_rows(app.world().component<ngui::NguiScreen>(settings)).size(), KEY_ROW_COUNT);
    app.click("BtnSettings");
    EXPECT_TRUE(app.visible(settings));
    EXPECT_FALSE(app.visible(app.lobby));
    app.click("BtnBack");
    EXPECT_FALSE(app.visible(settings));
    EXPECT_TRUE(app.visible(app.lobby));
}

TEST(MenuSettings, AScreenUnderTheOtherRootNameIsBuiltToo) {
    MenuApp app({}, false);
    ngui::NguiScreen other = testing::demo_settings_screen();
    other.nodes[0].name = "SettingsWindow";
    const auto entity = app.world().spawn(ecs::Name{"ngui settings"}, std::move(other));
    // The root has another name and the entity was given no Visibility, yet a single frame is
    // enough for the build.
    app.frames(1);
    EXPECT_EQ(key_rows(app.world().component<ngui::NguiScreen>(entity)).size(), KEY_ROW_COUNT);
}

// The variable chooses the tab the window is built at; the lobby stays until its button opens it.
TEST(MenuSettings, TheTabVariableChoosesTheFirstTabAndOpensNothing) {
    MenuApp app(opening_at("TabRebind"), true);
    app.frames(3);
    const auto settings = app.settings_screen().value();
    EXPECT_FALSE(app.visible(settings));
    EXPECT_TRUE(app.visible(app.lobby));
    const auto& screen = app.world().component<ngui::NguiScreen>(settings);
    // The active state of nodes is separate from the visibility of their entity: the key panel is
    // already active inside a screen that is still hidden.
    EXPECT_TRUE(ngui::active_in_hierarchy(screen, find_rebind_panel(screen).value()));
    app.click("BtnSettings");
    EXPECT_TRUE(app.visible(settings));
    EXPECT_FALSE(app.visible(app.lobby));
}

TEST(MenuSettings, WithoutASettingsScreenTheTabVariableLoadsNone) {
    MenuApp app(opening_at("TabGraphics"), false);
    app.frames(3);
    // The tab option applies to a screen that exists and must not bring one into being.
    EXPECT_FALSE(app.settings_screen());
}

TEST(MenuSettings, EveryBuildStartsWithNoRebindingInProgress) {
    auto app = app::App::headless();
    Rebinding busy;
    busy.waiting = controls::InputAction::Jump;
    busy.closed = 3;
    app.world().insert_resource(busy);
    // Adding the systems replaces the Rebinding put in above, so a wait or a closed frame from an
    // earlier build cannot carry over. No update runs in this test: the reset happens during the
    // call itself.
    add_settings_ui_systems(app.world());
    EXPECT_FALSE(app.world().resource<Rebinding>().busy());
    EXPECT_EQ(app.world().resource<Rebinding>().closed, 0u);
}

}  // namespace
}  // namespace settings_ui
