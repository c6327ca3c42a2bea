#pragma once
// The UI layout runtime joins the program: its messages once, its per-frame systems in every
// menu and game scene (the import scene has none, so screens there are neither laid out nor
// clickable).
#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"

namespace ngui {

// The module's launch options: rows and resource in ngui/ngui_options.hpp, read once at start-up.
struct NguiOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// NguiClick and NguiSlider as scene messages.
void add_ngui_messages(app::App& app);

// The texel conversion, then the layout, then the input and image systems as one unordered group.
ecs::SystemConfigs ngui_systems();

// ngui_systems in the scene's Update.
void add_ngui_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "ngui", .launch_options = &LAUNCH_OPTIONS,
                                        .add_messages = add_ngui_messages,
                                        .menu_scene = add_ngui_systems,
                                        .game_scene = add_ngui_systems};

}  // namespace ngui
