/*
 * Answers whether an action's bound key or mouse button is held or was pressed this frame. A query
 * looks up the action's binding, translates its code to the window layer's and tests that against
 * the input state in ActionInput. Key codes are translated through a table built from key names on
 * first use; mouse buttons go through a switch.
 */
#include "player/action_input.hpp"

#include <array>

#include "shell/engine.hpp"

namespace controls {
namespace {

// Makes F12 the last valid index of the table; a KeyCode with a greater value would be read past
// its end.
constexpr std::size_t CONTROLS_KEY_COUNT = static_cast<std::size_t>(KeyCode::F12) + 1;

// The keys the program reads directly; all others are in KEY_NAMES.
constexpr std::array<KeyName, 3> UNBINDABLE_KEYS{{{KeyCode::Escape, "Escape"}, {KeyCode::F10, "F10"}, {KeyCode::F12, "F12"}}};

std::string_view controls_key_name(KeyCode key) {
    for (const auto& row : KEY_NAMES)
        if (row.key == key) return row.name;
    for (const auto& row : UNBINDABLE_KEYS)
        if (row.key == key) return row.name;
    return {};
}

// Both enums name keys by their W3C codes, so the names join them.
const std::array<window::KeyCode, CONTROLS_KEY_COUNT>& window_keys() {
    static const auto table = [] {
        std::array<window::KeyCode, CONTROLS_KEY_COUNT> out{};
        // The parse result is dereferenced unchecked, so every value up to F12 needs a name, in
        // KEY_NAMES or UNBINDABLE_KEYS, that parse_key_code accepts.
        for (std::size_t i = 0; i < CONTROLS_KEY_COUNT; ++i)
            out[i] = *window::parse_key_code(controls_key_name(static_cast<KeyCode>(i)));
        return out;
    }();
    return table;
}

// With `this_frame` it tests for the press itself, otherwise for the held state. Any device other
// than Key is read as a mouse button.
bool binding_held(const ActionInput& input, const Binding& binding, bool this_frame) {
    if (binding.device == Device::Key) {
        const auto key = window_key(binding.key);
        return this_frame ? window::was_just_pressed(input.keys, key) : window::is_held(input.keys, key);
    }
    const auto button = window_button(binding.mouse);
    return this_frame ? window::was_just_pressed(input.mouse, button) : window::is_held(input.mouse, button);
}

}  // namespace

window::KeyCode window_key(KeyCode key) { return window_keys()[static_cast<std::size_t>(key)]; }

window::MouseButton window_button(MouseButtonCode button) {
    using window::MouseButtonKind;
    switch (button.button) {
        case MouseButton::Left: return {MouseButtonKind::Left, 0};
        case MouseButton::Right: return {MouseButtonKind::Right, 0};
        case MouseButton::Middle: return {MouseButtonKind::Middle, 0};
        case MouseButton::Back: return {MouseButtonKind::Back, 0};
        case MouseButton::Forward: return {MouseButtonKind::Forward, 0};
        case MouseButton::Other: break;
    }
    // Carries the button's own number through, where the named buttons above pass 0.
    return {MouseButtonKind::Other, button.other};
}

// The binding is looked up at each call, so a change in `controls` counts from the next query.
bool ActionInput::action_pressed(InputAction action) const {
    return binding_held(*this, binding_of(controls, action), false);
}

bool ActionInput::action_just_pressed(InputAction action) const {
    return binding_held(*this, binding_of(controls, action), true);
}

}  // namespace controls
