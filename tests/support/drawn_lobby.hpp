#pragma once
// The demo lobby drawn in a window as the game draws it: its layout screens over the 3D scene,
// the music, the lobby profile's post effects. Shared by the golden-frame tests and the frame benches.
#include <filesystem>

#include "engine/anim/anim.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/audio/audio.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "frontend/menu_options.hpp"
#include "frontend/menu_scene.hpp"
#include "ngui/ngui_options.hpp"
#include "ngui/ngui_plugin.hpp"
#include "shell/scene.hpp"
#include "tests/support/drawn_arena.hpp"

namespace drawn {

inline void build_lobby(quill::ecs::World& world) {
    ngui::add_ngui_systems(world);
    menu::setup_menu_scene(world);
}

// The lobby's app: window, assets, sound, glTF, renderer, UI, the scene machinery with the menu
// scene requested, animation and the lobby profile's effects.
inline void add_lobby(quill::app::App& app, const quill::window::WindowSettings& window, const std::filesystem::path& data_dir,
                      settings::Settings settings) {
    namespace ecs = quill::ecs;
    app.add_plugin(quill::window::WindowPlugin{window});
    app.add_plugin(quill::assets::AssetsPlugin{data_dir});
    app.add_plugin(quill::audio::AudioPlugin{});
    app.add_plugin(quill::gltf::gltf_plugin);
    app.add_plugin(quill::render::RenderPlugin{});
    app.add_plugin(quill::ui::UiPlugin{});
    app.insert_resource(launch::LaunchOptions{}).insert_resource(paths::DataDir{data_dir});
    app.insert_resource(menu::MenuOptions{}).insert_resource(map::MapOptions{}).insert_resource(ngui::NguiOptions{});
    app.insert_resource(settings).insert_resource(wallet::Wallet{1234, 56});
    app.insert_resource(scene::CurrentMap{"lobby"}).insert_resource(scene::SceneHooks{{}, build_lobby, {}});
    ngui::add_ngui_messages(app);
    app.add_plugin(scene::ScenesPlugin{});
    app.add_plugin(quill::anim::anim_plugin);
    add_graphics_profile(app);
    scene::request_scene(scene::SceneRequest::Menu{});
}

}  // namespace drawn
