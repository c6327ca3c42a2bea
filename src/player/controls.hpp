#pragma once
// The fifteen rebindable actions and their bindings, mirrored in controls.json. Every gameplay key
// goes through these; keys outside the key-name table (Escape, F10, F12) can never be bound.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/engine.hpp"
#include "shell/module.hpp"

namespace controls {

// Keyboard keys by their W3C UI Events `code` names: first the 91 bindable keys in key-name table
// order, then the keys the program reads directly and never binds.
enum class KeyCode : std::uint8_t {
    KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
    KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Tab, Enter, Backspace, CapsLock, ShiftLeft, ShiftRight, ControlLeft, ControlRight, AltLeft, AltRight,
    ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Insert, Delete, Home, End, PageUp, PageDown,
    Backquote, Minus, Equal, BracketLeft, BracketRight, Backslash, Semicolon, Quote, Comma, Period, Slash,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F11,
    Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    NumpadEnter, NumpadAdd, NumpadSubtract,
    // Not bindable: pause, back to the lobby, screenshots.
    Escape, F10, F12,
};

struct KeyName {
    KeyCode key;
    std::string_view name;
};

// The bindable keys and their names, used by controls.json, capture and the labels.
extern const std::array<KeyName, 91> KEY_NAMES;

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Other };

// A mouse button as the input state reports it.
struct MouseButtonCode {
    MouseButton button = MouseButton::Left;
    std::uint16_t other = 0;  // the number of an Other button; unused by the named ones

    bool operator==(const MouseButtonCode& that) const {
        return button == that.button && (button != MouseButton::Other || other == that.other);
    }
};

enum class Device : std::uint8_t { Key, Mouse };

// One keyboard key or one mouse button.
struct Binding {
    Device device = Device::Key;
    KeyCode key = KeyCode::KeyA;  // Device::Key
    MouseButtonCode mouse{};      // Device::Mouse

    bool operator==(const Binding& that) const {
        if (device != that.device) return false;
        return device == Device::Key ? key == that.key : mouse == that.mouse;
    }
};

constexpr Binding key(KeyCode code) { return Binding{Device::Key, code, {}}; }
constexpr Binding mouse(MouseButtonCode code) { return Binding{Device::Mouse, KeyCode::KeyA, code}; }
constexpr Binding mouse(MouseButton button) { return mouse(MouseButtonCode{button, 0}); }

enum class InputAction : std::uint8_t {
    Slot1, Slot2, Slot3, Slot4, Slot5, Slot6, Forward, Back, Left, Right, Jump, Fire, Aim, Reload, FreeCamera,
};
inline constexpr std::size_t ACTION_COUNT = 15;

struct ActionRow {
    InputAction action;
    std::string_view json_name;  // its key in controls.json
    Binding default_binding;
};

// In index order.
inline constexpr std::array<ActionRow, ACTION_COUNT> ACTIONS{{
    {InputAction::Slot1, "slot1", key(KeyCode::Digit1)},
    {InputAction::Slot2, "slot2", key(KeyCode::Digit2)},
    {InputAction::Slot3, "slot3", key(KeyCode::Digit3)},
    {InputAction::Slot4, "slot4", key(KeyCode::Digit4)},
    {InputAction::Slot5, "slot5", key(KeyCode::Digit5)},
    {InputAction::Slot6, "slot6", key(KeyCode::Digit6)},
    {InputAction::Forward, "forward", key(KeyCode::KeyW)},
    {InputAction::Back, "back", key(KeyCode::KeyS)},
    {InputAction::Left, "left", key(KeyCode::KeyA)},
    {InputAction::Right, "right", key(KeyCode::KeyD)},
    {InputAction::Jump, "jump", key(KeyCode::Space)},
    {InputAction::Fire, "fire", mouse(MouseButton::Left)},
    {InputAction::Aim, "aim", mouse(MouseButton::Right)},
    {InputAction::Reload, "reload", key(KeyCode::KeyR)},
    {InputAction::FreeCamera, "free_camera", key(KeyCode::KeyV)},
}};

constexpr std::array<Binding, ACTION_COUNT> default_bindings() {
    std::array<Binding, ACTION_COUNT> out{};
    for (std::size_t i = 0; i < ACTION_COUNT; ++i) out[i] = ACTIONS[i].default_binding;
    return out;
}

// Every action's binding, indexed by the action; a default-built value holds the defaults.
struct Controls {
    std::array<Binding, ACTION_COUNT> bindings = default_bindings();

    bool operator==(const Controls&) const = default;
};

inline constexpr std::string_view CONTROLS_FILE = "controls.json";
// binding_conflict when no other action has the binding.
inline constexpr std::uint8_t NO_CONFLICT = 255;

constexpr std::size_t index_of(InputAction action) { return static_cast<std::size_t>(action); }

Controls default_controls();
Binding binding_of(const Controls& controls, InputAction action);

// The defaults overridden by the usable pairs of controls.json (action name to binding name; other
// keys and unknown names are ignored). A file that is not one object of texts gives the defaults.
Controls load_controls();
// Writes the named bindings ordered by action name; a failure logs
// "could not save key bindings to {}: {}" and the bindings in memory stay.
void save_controls(const Controls& controls);

// The run's Controls, from controls.json.
void insert_controls(app::App& app);
inline constexpr modules::Module module{.name = "controls", .add_resources = insert_controls};

// The index of the first other action bound to the same key or button, or NO_CONFLICT.
std::uint8_t binding_conflict(const Controls& controls, const Binding& binding, InputAction action);

// The binding the player gives while the settings window waits: a bindable key pressed this frame,
// else a named mouse button pressed this frame, else none.
std::optional<Binding> capture_binding(std::span<const KeyCode> keys_just_pressed,
                                       std::span<const MouseButtonCode> buttons_just_pressed);

// The key's name from the table or the mouse button's name ("MouseLeft" ...); none for the rest.
std::optional<std::string_view> binding_name(const Binding& binding);
// The inverse of binding_name: exact names only.
std::optional<Binding> parse_binding(std::string_view name);

// What the settings window shows: "W", "1", "Left Shift", "Up arrow", "Num 7", "Mouse 1", "?" ...
std::string binding_label(const Binding& binding);
// The imported game's key-cap image name: "W", "Alpha1", "LeftShift", "UpArrow", "Keypad7", "Tilde" ...
std::string key_cap_name(const Binding& binding);

}  // namespace controls
