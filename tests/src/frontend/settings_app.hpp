/*
 * Gives the settings window tests a small world that they drive by hand. The constructor puts in
 * the resources, then the systems, then a screen already built from the same options and values,
 * so a test can look at nodes before a frame has run. A test writes input into the resources or
 * sends a click or slider message, runs a frame and reads the outcome from the screen, the
 * Settings or the Controls. Key, button and wheel input lasts one frame, because frame() clears it
 * after the update.
 */
#pragma once
// A headless app with the settings window's systems over the demo export's settings screen, the
// save of settings.json and the readers that follow Settings, the per-user files in a folder of
// the test's own, and input the test sets frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "frontend/menu_scene.hpp"
#include "frontend/settings_ui.hpp"
#include "frontend/settings_ui_options.hpp"
#include "ngui/ngui.hpp"
#include "ngui/ngui_plugin.hpp"
#include "ngui/node_methods.hpp"
#include "player/camera.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/settings_save.hpp"
#include "shell/sound_volume.hpp"
#include "support/demo_text.hpp"
#include "support/user_folder.hpp"

namespace settings_ui::testing {

inline ngui::NguiScreen demo_settings_screen() {
    ngui::NguiScreen screen;
    auto nodes = ngui::parse_screen_nodes(support::demo_text("ui/settings/ui.json"));
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a screen. After a parse error the screen stays without nodes.
    EXPECT_TRUE(nodes) << (nodes ? "" : nodes.error());
    if (nodes) screen.nodes = std::move(*nodes);
    screen.widget_entities.resize(screen.nodes.size());
    screen.hit_entities.resize(screen.nodes.size());
    return screen;
}

struct SettingsApp {
    // Declared before the app, so the folder is there before the save is set up and outlives the
    // app.
    support::UserFolder user;
    app::App app = app::App::headless();
    ecs::Entity screen_entity{};

    explicit SettingsApp(SettingsUiOptions options = {}, settings::Settings values = {}) {
        ngui::add_ngui_messages(app);
        app.insert_resource(values);
        app.insert_resource(controls::Controls{});
        app.insert_resource(options);
        app.insert_resource(paths::DataDir{support::DEMO_EXPORT});
        app.add_plugin(assets::AssetsPlugin{support::DEMO_EXPORT, 1});
        app.insert_resource(window::KeyboardInput{});
        app.insert_resource(window::MouseButtonInput{});
        app.insert_resource(window::MouseWheel{});
        settings::insert_settings_save(app);
        add_settings_ui_systems(world());
        app.add_systems(app::Update, ecs::sys<scene::run_scene_update>);
        settings::add_settings_save(app);
        // The readers run after the scene update, so a setting changed there can reach them in the
        // same frame.
        app.add_systems(app::Update, ecs::group(ecs::sys<sound::follow_sfx_setting>, ecs::sys<menu::follow_music_setting>,
                                                       ecs::sys<camera::follow_look_setting>)
                                                .after(ecs::sys<scene::run_scene_update>));
        ngui::NguiScreen screen = demo_settings_screen();
        build_settings_window(screen, values, controls::Controls{}, options);
        screen_entity = world().spawn(ecs::Name{"ngui settings"}, ecs::Visibility::Inherited, std::move(screen));
    }
    ecs::World& world() { return app.world(); }
    ngui::NguiScreen& screen() { return *world().get_mut<ngui::NguiScreen>(screen_entity); }
    const settings::Settings& values() { return world().resource<settings::Settings>(); }
    const controls::Controls& bindings() { return world().resource<controls::Controls>(); }
    const Rebinding& rebinding() { return world().resource<Rebinding>(); }
    // After an update this is already one past the frame that ran, so tests compare with
    // frame_number() - 1.
    std::uint32_t frame_number() { return world().resource<app::FrameCount>().value; }

    // One frame; the keys and buttons pressed in it are gone afterwards.
    void frame() {
        app.update(1.0 / 60.0);
        world().resource_mut<window::KeyboardInput>().just_pressed.clear();
        world().resource_mut<window::MouseButtonInput>().just_pressed.clear();
        world().resource_mut<window::MouseWheel>() = {};
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    std::size_t node(std::string_view path_tail) {
        const auto found = ngui::find_by_path(screen(), path_tail);
        EXPECT_TRUE(found) << path_tail;
        // A path without a match fails the test but yields node 0, so the remaining checks still
        // run.
        return found.value_or(0);
    }
    bool shown(std::size_t node) { return ngui::active_in_hierarchy(screen(), node); }
    std::string text(std::size_t node) { return ngui::label_text(screen(), node); }

    // A click on the node as the layout runtime sends it, handled in the next frame.
    void send_click(std::size_t node) {
        world().resource_mut<ecs::Messages<ngui::NguiClick>>().write(
            ngui::NguiClick{screen().nodes[node].name, screen_entity, node});
    }
    // Exactly one frame runs, so a key put into just_pressed beforehand is seen in the same update
    // as the click.
    void click(std::size_t node) {
        send_click(node);
        frame();
    }
    void click(std::string_view path_tail) { click(node(path_tail)); }
    // This only queues the message; the caller has to run the frame that handles it.
    void slide(std::size_t node, float value) {
        world().resource_mut<ecs::Messages<ngui::NguiSlider>>().write(ngui::NguiSlider{screen_entity, node, value});
    }
    void press(window::KeyCode key) {
        world().resource_mut<window::KeyboardInput>().just_pressed.push_back(key);
        frame();
    }
};

}  // namespace settings_ui::testing
