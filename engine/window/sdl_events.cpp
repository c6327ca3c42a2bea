// SDL events as our input events: keys by physical position (scancode), so bindings do not move
// with the keyboard layout, as the W3C `code` names mean.
#include <array>
#include <utility>

#include "engine/window/sdl_window_state.hpp"

namespace quill::window::detail {
namespace {

using K = KeyCode;
// Each KeyCode needs one row here. The array's size is fixed by KEY_CODE_COUNT, so an extra row
// does not compile, but a missing one would leave a zeroed pair that maps SDL_SCANCODE_UNKNOWN to
// KeyA. Rows are found by search, so their order does not matter.
constexpr std::array<std::pair<SDL_Scancode, KeyCode>, KEY_CODE_COUNT> SCANCODES{{
    {SDL_SCANCODE_A, K::KeyA}, {SDL_SCANCODE_B, K::KeyB}, {SDL_SCANCODE_C, K::KeyC}, {SDL_SCANCODE_D, K::KeyD},
    {SDL_SCANCODE_E, K::KeyE}, {SDL_SCANCODE_F, K::KeyF}, {SDL_SCANCODE_G, K::KeyG}, {SDL_SCANCODE_H, K::KeyH},
    {SDL_SCANCODE_I, K::KeyI}, {SDL_SCANCODE_J, K::KeyJ}, {SDL_SCANCODE_K, K::KeyK}, {SDL_SCANCODE_L, K::KeyL},
    {SDL_SCANCODE_M, K::KeyM}, {SDL_SCANCODE_N, K::KeyN}, {SDL_SCANCODE_O, K::KeyO}, {SDL_SCANCODE_P, K::KeyP},
    {SDL_SCANCODE_Q, K::KeyQ}, {SDL_SCANCODE_R, K::KeyR}, {SDL_SCANCODE_S, K::KeyS}, {SDL_SCANCODE_T, K::KeyT},
    {SDL_SCANCODE_U, K::KeyU}, {SDL_SCANCODE_V, K::KeyV}, {SDL_SCANCODE_W, K::KeyW}, {SDL_SCANCODE_X, K::KeyX},
    {SDL_SCANCODE_Y, K::KeyY}, {SDL_SCANCODE_Z, K::KeyZ},
    {SDL_SCANCODE_0, K::Digit0}, {SDL_SCANCODE_1, K::Digit1}, {SDL_SCANCODE_2, K::Digit2},
    {SDL_SCANCODE_3, K::Digit3}, {SDL_SCANCODE_4, K::Digit4}, {SDL_SCANCODE_5, K::Digit5},
    {SDL_SCANCODE_6, K::Digit6}, {SDL_SCANCODE_7, K::Digit7}, {SDL_SCANCODE_8, K::Digit8},
    {SDL_SCANCODE_9, K::Digit9},
    {SDL_SCANCODE_SPACE, K::Space}, {SDL_SCANCODE_TAB, K::Tab}, {SDL_SCANCODE_RETURN, K::Enter},
    {SDL_SCANCODE_BACKSPACE, K::Backspace}, {SDL_SCANCODE_ESCAPE, K::Escape}, {SDL_SCANCODE_CAPSLOCK, K::CapsLock},
    {SDL_SCANCODE_LSHIFT, K::ShiftLeft}, {SDL_SCANCODE_RSHIFT, K::ShiftRight},
    {SDL_SCANCODE_LCTRL, K::ControlLeft}, {SDL_SCANCODE_RCTRL, K::ControlRight},
    {SDL_SCANCODE_LALT, K::AltLeft}, {SDL_SCANCODE_RALT, K::AltRight},
    {SDL_SCANCODE_LGUI, K::MetaLeft}, {SDL_SCANCODE_RGUI, K::MetaRight},
    {SDL_SCANCODE_APPLICATION, K::ContextMenu},
    {SDL_SCANCODE_UP, K::ArrowUp}, {SDL_SCANCODE_DOWN, K::ArrowDown},
    {SDL_SCANCODE_LEFT, K::ArrowLeft}, {SDL_SCANCODE_RIGHT, K::ArrowRight},
    {SDL_SCANCODE_INSERT, K::Insert}, {SDL_SCANCODE_DELETE, K::Delete}, {SDL_SCANCODE_HOME, K::Home},
    {SDL_SCANCODE_END, K::End}, {SDL_SCANCODE_PAGEUP, K::PageUp}, {SDL_SCANCODE_PAGEDOWN, K::PageDown},
    {SDL_SCANCODE_GRAVE, K::Backquote}, {SDL_SCANCODE_MINUS, K::Minus}, {SDL_SCANCODE_EQUALS, K::Equal},
    {SDL_SCANCODE_LEFTBRACKET, K::BracketLeft}, {SDL_SCANCODE_RIGHTBRACKET, K::BracketRight},
    {SDL_SCANCODE_BACKSLASH, K::Backslash}, {SDL_SCANCODE_NONUSBACKSLASH, K::IntlBackslash},
    {SDL_SCANCODE_SEMICOLON, K::Semicolon}, {SDL_SCANCODE_APOSTROPHE, K::Quote}, {SDL_SCANCODE_COMMA, K::Comma},
    {SDL_SCANCODE_PERIOD, K::Period}, {SDL_SCANCODE_SLASH, K::Slash},
    {SDL_SCANCODE_F1, K::F1}, {SDL_SCANCODE_F2, K::F2}, {SDL_SCANCODE_F3, K::F3}, {SDL_SCANCODE_F4, K::F4},
    {SDL_SCANCODE_F5, K::F5}, {SDL_SCANCODE_F6, K::F6}, {SDL_SCANCODE_F7, K::F7}, {SDL_SCANCODE_F8, K::F8},
    {SDL_SCANCODE_F9, K::F9}, {SDL_SCANCODE_F10, K::F10}, {SDL_SCANCODE_F11, K::F11}, {SDL_SCANCODE_F12, K::F12},
    {SDL_SCANCODE_PRINTSCREEN, K::PrintScreen}, {SDL_SCANCODE_SCROLLLOCK, K::ScrollLock},
    {SDL_SCANCODE_PAUSE, K::Pause}, {SDL_SCANCODE_NUMLOCKCLEAR, K::NumLock},
    {SDL_SCANCODE_KP_0, K::Numpad0}, {SDL_SCANCODE_KP_1, K::Numpad1}, {SDL_SCANCODE_KP_2, K::Numpad2},
    {SDL_SCANCODE_KP_3, K::Numpad3}, {SDL_SCANCODE_KP_4, K::Numpad4}, {SDL_SCANCODE_KP_5, K::Numpad5},
    {SDL_SCANCODE_KP_6, K::Numpad6}, {SDL_SCANCODE_KP_7, K::Numpad7}, {SDL_SCANCODE_KP_8, K::Numpad8},
    {SDL_SCANCODE_KP_9, K::Numpad9},
    {SDL_SCANCODE_KP_ENTER, K::NumpadEnter}, {SDL_SCANCODE_KP_PLUS, K::NumpadAdd},
    {SDL_SCANCODE_KP_MINUS, K::NumpadSubtract}, {SDL_SCANCODE_KP_MULTIPLY, K::NumpadMultiply},
    {SDL_SCANCODE_KP_DIVIDE, K::NumpadDivide}, {SDL_SCANCODE_KP_PERIOD, K::NumpadDecimal},
}};

// Scans the table from the start; at this size and at the rate of key events that is cheap enough.
std::optional<KeyCode> key_of(SDL_Scancode scancode) {
    for (const auto& [sdl, key] : SCANCODES)
        if (sdl == scancode) return key;
    // Keys without a row, such as media keys, have no KeyCode, and translate_event drops their
    // events.
    return std::nullopt;
}

// Named buttons carry 0 as their number, and MouseButton's equality ignores it for them.
MouseButton button_of(std::uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return {MouseButtonKind::Left, 0};
        case SDL_BUTTON_MIDDLE: return {MouseButtonKind::Middle, 0};
        case SDL_BUTTON_RIGHT: return {MouseButtonKind::Right, 0};
        case SDL_BUTTON_X1: return {MouseButtonKind::Back, 0};
        case SDL_BUTTON_X2: return {MouseButtonKind::Forward, 0};
        // Keeps SDL's number so that extra buttons stay distinct: 6 and 7 become different Other
        // buttons, each with its own held state.
        default: return {MouseButtonKind::Other, sdl_button};
    }
}

// Picks out focus changes and close requests; the cursor leaving the window is handled by
// cursor_event instead.
std::optional<InputEvent> translate_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: return FocusEvent{true};
        case SDL_WINDOWEVENT_FOCUS_LOST: return FocusEvent{false};
        // SDL also queues SDL_QUIT when the last window is closed, so one click can yield two
        // QuitEvents; both ask for exit code 0.
        case SDL_WINDOWEVENT_CLOSE: return QuitEvent{};
        default: return std::nullopt;
    }
}

}  // namespace

// Yields at most one event for each SDL event. The caller must pass each SDL event only once,
// because the file drop case frees memory the event points to.
std::optional<InputEvent> translate_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: return QuitEvent{};
        case SDL_WINDOWEVENT: return translate_window_event(event.window);
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is not a new press. press ignores keys already held, but after a lost
            // focus has released a key, a repeat would press it again.
            if (event.key.repeat) return std::nullopt;
            const auto key = key_of(event.key.keysym.scancode);
            if (!key) return std::nullopt;
            // Down and up share this path, and the event type tells them apart.
            return KeyEvent{*key, event.type == SDL_KEYDOWN};
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return ButtonEvent{button_of(event.button.button), event.type == SDL_MOUSEBUTTONDOWN};
        case SDL_MOUSEMOTION:
            // The relative movement; the position goes out separately through cursor_event.
            return MotionEvent{static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)};
        case SDL_MOUSEWHEEL: {
            // With a flipped ("natural") scroll direction SDL reports the opposite sign, so a
            // preciseY of -1.5 becomes 1.5 and positive y keeps one meaning on either setting.
            const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            // The precise values keep the fractions of a step that smooth wheels and touchpads
            // report.
            return WheelEvent{sign * event.wheel.preciseX, sign * event.wheel.preciseY};
        }
        case SDL_DROPFILE: {
            // The path takes its own copy of the text, so this must come before the free below. A
            // null file becomes an empty path.
            std::filesystem::path path(event.drop.file ? event.drop.file : "");
            // SDL2 hands ownership of this string to the receiver. It is freed before the empty
            // check so that both ways out release it.
            SDL_free(event.drop.file);
            if (path.empty()) return std::nullopt;
            return DropEvent{std::move(path)};
        }
        // Resizes need no event, since finish_frame asks for the drawable size every frame.
        default: return std::nullopt;
    }
}

// Separate from translate_event because one motion has to produce two events, and that function
// returns at most one.
std::optional<CursorEvent> cursor_event(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION) return CursorEvent{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
    // x and y stay 0 here and are not used: for an event with inside false, the input system
    // changes only the flag.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE) return CursorEvent{.inside = false};
    return std::nullopt;
}

}  // namespace quill::window::detail
