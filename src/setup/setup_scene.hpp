#pragma once
// The import scene.
#include "engine/ecs/ecs.hpp"
#include "engine/window/window.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"

namespace setup {

// The module's launch options: rows and resource in setup/setup_options.hpp, read once at start-up.
struct SetupOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

inline constexpr window::ClearColor CLEAR_COLOR{0.08f, 0.1f, 0.14f};

// Clear colour (0.08, 0.1, 0.14); a fresh ImportJob with a new StopImportOnExit (the earlier one
// ended first); the exporter folder, the folder dialog (unless one is there, as tests give theirs)
// and the screen's font as scene resources; the screen's systems.
void build_setup_scene(ecs::World& world);

inline constexpr modules::Module module{.name = "setup", .launch_options = &LAUNCH_OPTIONS, .setup_scene = build_setup_scene};

}  // namespace setup
