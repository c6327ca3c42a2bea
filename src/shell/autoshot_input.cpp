/*
 * Blanks the frame's keyboard and mouse state during automatic-screenshot runs. The clearing is
 * one system, guarded by a run condition on the launch options.
 */
#include "shell/autoshot_input.hpp"

#include "shell/engine.hpp"

namespace startup {

bool autoshot_enabled(ecs::Res<launch::LaunchOptions> options) { return options->autoshot.has_value(); }

void clear_input_for_autoshot(ecs::ResMut<window::KeyboardInput> keys,
                              ecs::ResMut<window::MouseButtonInput> buttons,
                              ecs::ResMut<window::MouseMotion> motion,
                              ecs::ResMut<window::MouseWheel> wheel,
                              ecs::ResMut<window::CursorPosition> cursor) {
    window::clear_all(*keys);
    window::clear_all(*buttons);
    *motion = {};
    *wheel = {};
    // Only the flag changes; the cursor's stored position stays.
    cursor->inside = false;
}

void add_autoshot_input_clearing(app::App& app) {
    // The order matters: cleared before the input systems, the state would be filled again with
    // real input in the same frame.
    app.add_systems(app::PreUpdate, ecs::configure(ecs::sys<clear_input_for_autoshot>)
                                               .after(window::InputSystems{})
                                               .run_if(ecs::sys<autoshot_enabled>));
}

}  // namespace startup
