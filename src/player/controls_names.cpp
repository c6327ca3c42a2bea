// Key and button names, and the two ways the screens show a binding.
#include "player/controls.hpp"

namespace controls {

// Turns keys and mouse buttons into text and back through two tables of names. parse_binding reads
// exactly the spelling that binding_name gives, so a name survives the round trip. Both display
// forms start from that spelling: binding_label makes readable words with spaces, key_cap_name a
// single word without them. A key or button with no row has no name, and each display form then
// falls back to text of its own. The array size must equal the number of rows, because a spare row
// would hold an empty name that parse_binding could match.
const std::array<KeyName, 91> KEY_NAMES{{
    {KeyCode::KeyA, "KeyA"}, {KeyCode::KeyB, "KeyB"}, {KeyCode::KeyC, "KeyC"}, {KeyCode::KeyD, "KeyD"},
    {KeyCode::KeyE, "KeyE"}, {KeyCode::KeyF, "KeyF"}, {KeyCode::KeyG, "KeyG"}, {KeyCode::KeyH, "KeyH"},
    {KeyCode::KeyI, "KeyI"}, {KeyCode::KeyJ, "KeyJ"}, {KeyCode::KeyK, "KeyK"}, {KeyCode::KeyL, "KeyL"},
    {KeyCode::KeyM, "KeyM"}, {KeyCode::KeyN, "KeyN"}, {KeyCode::KeyO, "KeyO"}, {KeyCode::KeyP, "KeyP"},
    {KeyCode::KeyQ, "KeyQ"}, {KeyCode::KeyR, "KeyR"}, {KeyCode::KeyS, "KeyS"}, {KeyCode::KeyT, "KeyT"},
    {KeyCode::KeyU, "KeyU"}, {KeyCode::KeyV, "KeyV"}, {KeyCode::KeyW, "KeyW"}, {KeyCode::KeyX, "KeyX"},
    {KeyCode::KeyY, "KeyY"}, {KeyCode::KeyZ, "KeyZ"},
    {KeyCode::Digit0, "Digit0"}, {KeyCode::Digit1, "Digit1"}, {KeyCode::Digit2, "Digit2"},
    {KeyCode::Digit3, "Digit3"}, {KeyCode::Digit4, "Digit4"}, {KeyCode::Digit5, "Digit5"},
    {KeyCode::Digit6, "Digit6"}, {KeyCode::Digit7, "Digit7"}, {KeyCode::Digit8, "Digit8"},
    {KeyCode::Digit9, "Digit9"},
    {KeyCode::Space, "Space"}, {KeyCode::Tab, "Tab"}, {KeyCode::Enter, "Enter"},
    {KeyCode::Backspace, "Backspace"}, {KeyCode::CapsLock, "CapsLock"},
    {KeyCode::ShiftLeft, "ShiftLeft"}, {KeyCode::ShiftRight, "ShiftRight"},
    {KeyCode::ControlLeft, "ControlLeft"}, {KeyCode::ControlRight, "ControlRight"},
    {KeyCode::AltLeft, "AltLeft"}, {KeyCode::AltRight, "AltRight"},
    {KeyCode::ArrowUp, "ArrowUp"}, {KeyCode::ArrowDown, "ArrowDown"},
    {KeyCode::ArrowLeft, "ArrowLeft"}, {KeyCode::ArrowRight, "ArrowRight"},
    {KeyCode::Insert, "Insert"}, {KeyCode::Delete, "Delete"}, {KeyCode::Home, "Home"}, {KeyCode::End, "End"},
    {KeyCode::PageUp, "PageUp"}, {KeyCode::PageDown, "PageDown"},
    {KeyCode::Backquote, "Backquote"}, {KeyCode::Minus, "Minus"}, {KeyCode::Equal, "Equal"},
    {KeyCode::BracketLeft, "BracketLeft"}, {KeyCode::BracketRight, "BracketRight"},
    {KeyCode::Backslash, "Backslash"}, {KeyCode::Semicolon, "Semicolon"}, {KeyCode::Quote, "Quote"},
    {KeyCode::Comma, "Comma"}, {KeyCode::Period, "Period"}, {KeyCode::Slash, "Slash"},
    {KeyCode::F1, "F1"}, {KeyCode::F2, "F2"}, {KeyCode::F3, "F3"}, {KeyCode::F4, "F4"}, {KeyCode::F5, "F5"},
    {KeyCode::F6, "F6"}, {KeyCode::F7, "F7"}, {KeyCode::F8, "F8"}, {KeyCode::F9, "F9"}, {KeyCode::F11, "F11"},
    {KeyCode::Numpad0, "Numpad0"}, {KeyCode::Numpad1, "Numpad1"}, {KeyCode::Numpad2, "Numpad2"},
    {KeyCode::Numpad3, "Numpad3"}, {KeyCode::Numpad4, "Numpad4"}, {KeyCode::Numpad5, "Numpad5"},
    {KeyCode::Numpad6, "Numpad6"}, {KeyCode::Numpad7, "Numpad7"}, {KeyCode::Numpad8, "Numpad8"},
    {KeyCode::Numpad9, "Numpad9"},
    {KeyCode::NumpadEnter, "NumpadEnter"}, {KeyCode::NumpadAdd, "NumpadAdd"},
    {KeyCode::NumpadSubtract, "NumpadSubtract"},
}};

namespace {

struct MouseName {
    MouseButton button;
    std::string_view name;
};

// MouseButton::Other has no row, so it has no name and cannot be parsed back from text.
constexpr std::array<MouseName, 5> MOUSE_NAMES{{
    {MouseButton::Left, "MouseLeft"},
    {MouseButton::Right, "MouseRight"},
    {MouseButton::Middle, "MouseMiddle"},
    {MouseButton::Back, "MouseBack"},
    {MouseButton::Forward, "MouseForward"},
}};

// A linear search over the table. The view points at a string literal, so it stays valid for the
// whole run.
std::optional<std::string_view> key_name(KeyCode key) {
    for (const auto& row : KEY_NAMES)
        if (row.key == key) return row.name;
    return std::nullopt;
}

std::optional<std::string_view> mouse_name(MouseButton button) {
    for (const auto& row : MOUSE_NAMES)
        if (row.button == button) return row.name;
    return std::nullopt;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: an empty match is found at every
// position and the loop would not end.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// "ShiftLeft" as side "Left" and rest "Shift"; none when the name has no side word at its end.
struct Sided {
    // Both views point into the name given to split_side and are valid only as long as its
    // characters are.
    std::string_view side;
    std::string_view rest;
};
std::optional<Sided> split_side(std::string_view name) {
    // No name can end in both words, so the order of the two does not matter.
    for (std::string_view side : {std::string_view("Left"), std::string_view("Right")})
        if (name.ends_with(side)) return Sided{side, name.substr(0, name.size() - side.size())};
    return std::nullopt;
}

// Tests prefixes first and falls through to the unchanged name: "KeyA" gives "A", "Digit3" gives
// "3", "NumpadAdd" gives "Num Add" and "Space" stays "Space".
std::string key_label(std::string_view name) {
    if (name.starts_with("Key")) return std::string(name.substr(3));
    if (name.starts_with("Digit")) return std::string(name.substr(5));
    // "ControlLeft" becomes "Left Ctrl" and "BracketLeft" becomes "Left Bracket". The arrows are
    // kept out because "ArrowLeft" also ends in a side word and would read "Left Arrow" instead of
    // "Left arrow".
    if (auto sided = split_side(name); sided && !name.starts_with("Arrow"))
        return std::string(sided->side) + " " + replace_all(std::string(sided->rest), "Control", "Ctrl");
    if (name.starts_with("Arrow")) return std::string(name.substr(5)) + " arrow";
    if (name.starts_with("Numpad")) return "Num " + std::string(name.substr(6));
    return std::string(name);
}

// Differs from key_label in keeping a mark on digits and numpad keys: "Digit3" gives "Alpha3" and
// "Numpad3" gives "Keypad3", so the two stay distinct.
std::string key_cap(std::string_view name) {
    if (name.starts_with("Key")) return std::string(name.substr(3));
    if (name.starts_with("Digit")) return "Alpha" + std::string(name.substr(5));
    if (name.starts_with("Numpad")) return "Keypad" + std::string(name.substr(6));
    if (name.starts_with("Arrow")) return std::string(name.substr(5)) + "Arrow";
    // "ShiftLeft" becomes "LeftShift"; "Control" is not shortened here, so "ControlLeft" becomes
    // "LeftControl".
    if (auto sided = split_side(name)) return std::string(sided->side) + std::string(sided->rest);
    if (name == "Backquote") return "Tilde";
    if (name == "Backspace") return "BackSpace";
    return std::string(name);
}

// "Mouse 1" for Left through "Mouse 5" for Forward; an Other button shows as 5 as well.
char mouse_digit(MouseButton button) {
    // The digit is computed from the enumerator's value, so Left must be 0 and the others must
    // follow in order: a value of 3 gives '4'.
    return button == MouseButton::Other ? '5' : static_cast<char>('1' + static_cast<int>(button));
}

}  // namespace

std::optional<std::string_view> binding_name(const Binding& binding) {
    if (binding.device == Device::Key) return key_name(binding.key);
    return mouse_name(binding.mouse.button);
}

// The match is exact and case-sensitive. Text found in neither table, such as "keya", gives none.
std::optional<Binding> parse_binding(std::string_view name) {
    for (const auto& row : KEY_NAMES)
        if (row.name == name) return key(row.key);
    for (const auto& row : MOUSE_NAMES)
        if (row.name == name) return mouse(row.button);
    return std::nullopt;
}

std::string binding_label(const Binding& binding) {
    // Mouse buttons are handled before the name lookup, so a button without a name still gets a
    // label.
    if (binding.device == Device::Mouse) return std::string("Mouse ") + mouse_digit(binding.mouse.button);
    auto name = binding_name(binding);
    return name ? key_label(*name) : "?";
}

std::string key_cap_name(const Binding& binding) {
    auto name = binding_name(binding);
    if (!name) return "None";
    // Mouse names are returned whole; key_cap would take "MouseLeft" for a sided key and turn it
    // into "LeftMouse".
    if (binding.device == Device::Mouse) return std::string(*name);
    return key_cap(*name);
}

}  // namespace controls
