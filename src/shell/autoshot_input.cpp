#include "shell/autoshot_input.hpp"

namespace startup {

bool autoshot_enabled(quill::ecs::Res<launch::LaunchOptions> options) { return options->autoshot.has_value(); }

void clear_input_for_autoshot(quill::ecs::ResMut<quill::window::KeyboardInput> keys,
                              quill::ecs::ResMut<quill::window::MouseButtonInput> buttons,
                              quill::ecs::ResMut<quill::window::MouseMotion> motion,
                              quill::ecs::ResMut<quill::window::MouseWheel> wheel,
                              quill::ecs::ResMut<quill::window::CursorPosition> cursor) {
    quill::window::clear_all(*keys);
    quill::window::clear_all(*buttons);
    *motion = {};
    *wheel = {};
    cursor->inside = false;
}

void add_autoshot_input_clearing(quill::app::App& app) {
    app.add_systems(quill::app::PreUpdate, quill::ecs::configure(quill::ecs::sys<clear_input_for_autoshot>)
                                               .after(quill::window::InputSystems{})
                                               .run_if(quill::ecs::sys<autoshot_enabled>));
}

}  // namespace startup
