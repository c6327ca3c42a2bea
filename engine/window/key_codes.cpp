// Key code names; the SDL scancode of each key is in sdl_events.cpp.
#include <array>

#include "engine/window/window.hpp"

namespace quill::window {
namespace {

// Indexed by KeyCode.
constexpr std::array<std::string_view, KEY_CODE_COUNT> KEY_CODE_NAMES{
    "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI", "KeyJ", "KeyK", "KeyL", "KeyM",
    "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "Space", "Tab", "Enter", "Backspace", "Escape", "CapsLock",
    "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight", "MetaLeft", "MetaRight",
    "ContextMenu",
    "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
    "Backquote", "Minus", "Equal", "BracketLeft", "BracketRight", "Backslash", "IntlBackslash", "Semicolon",
    "Quote", "Comma", "Period", "Slash",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "PrintScreen", "ScrollLock", "Pause", "NumLock",
    "Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4", "Numpad5", "Numpad6", "Numpad7", "Numpad8", "Numpad9",
    "NumpadEnter", "NumpadAdd", "NumpadSubtract", "NumpadMultiply", "NumpadDivide", "NumpadDecimal",
};

}  // namespace

// The enum value is the index, so the table must keep KeyCode's order: Digit0 follows the 26
// letters and sits at 26. There is no bounds check, so the key must be a declared KeyCode. The
// view points at a string literal and stays valid for the whole run.
std::string_view key_code_name(KeyCode key) { return KEY_CODE_NAMES[static_cast<std::size_t>(key)]; }

// The inverse of key_code_name, by linear search: "Digit0" matches at index 26, which is cast back
// to KeyCode::Digit0.
std::optional<KeyCode> parse_key_code(std::string_view name) {
    for (std::size_t i = 0; i < KEY_CODE_NAMES.size(); ++i)
        if (KEY_CODE_NAMES[i] == name) return static_cast<KeyCode>(i);
    // A name in another case, such as "keya", ends here too.
    return std::nullopt;
}

}  // namespace quill::window
