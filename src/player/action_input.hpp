#pragma once
// The live reading of the rebindable actions: a system parameter made of the window's keyboard
// and mouse button state and the Controls resource.
#include "engine/ecs/ecs.hpp"
#include "engine/window/window.hpp"
#include "player/controls.hpp"
#include "shell/engine.hpp"

namespace controls {

window::KeyCode window_key(KeyCode key);
window::MouseButton window_button(MouseButtonCode button);

struct ActionInput {
    const window::KeyboardInput& keys;
    const Controls& controls;
    const window::MouseButtonInput& mouse;

    // The action's binding is held.
    bool action_pressed(InputAction action) const;
    // The action's binding was pressed in this frame.
    bool action_just_pressed(InputAction action) const;
};

}  // namespace controls

// ActionInput as a system parameter: ready while all three resources exist.
template <>
struct ecs::SystemParam<controls::ActionInput> {
    using State = NoState;
    static bool ready(const SystemContext& ctx) {
        return ctx.world.contains_resource<window::KeyboardInput>() &&
               ctx.world.contains_resource<controls::Controls>() &&
               ctx.world.contains_resource<window::MouseButtonInput>();
    }
    static std::string missing() { return "the keyboard, mouse or Controls resource does not exist"; }
    static controls::ActionInput get(NoState&, SystemContext& ctx) {
        return controls::ActionInput{ctx.world.resource<window::KeyboardInput>(),
                                     ctx.world.resource<controls::Controls>(),
                                     ctx.world.resource<window::MouseButtonInput>()};
    }
};
