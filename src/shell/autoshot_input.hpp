#pragma once
// Automatic-screenshot runs must not see the real keyboard and mouse.
#include "engine/window/window.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"

namespace startup {

// Run condition: TRWK_AUTOSHOT is set (to any text), asked each frame.
bool autoshot_enabled(ecs::Res<launch::LaunchOptions> options);

// Empties held, just pressed and just released of keys and mouse buttons, zeroes the frame's
// mouse motion and wheel and takes the cursor off the window (so nothing is hovered).
void clear_input_for_autoshot(ecs::ResMut<window::KeyboardInput> keys,
                              ecs::ResMut<window::MouseButtonInput> buttons,
                              ecs::ResMut<window::MouseMotion> motion,
                              ecs::ResMut<window::MouseWheel> wheel,
                              ecs::ResMut<window::CursorPosition> cursor);

// clear_input_for_autoshot in the engine's PreUpdate, after the input systems, while autoshot_enabled.
void add_autoshot_input_clearing(app::App& app);

}  // namespace startup
