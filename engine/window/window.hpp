#pragma once
// The window, its OpenGL 4.5 core context and the input it delivers.
//   InputPlugin   keyboard and mouse state by W3C key `code` names, fed by events; no SDL, so
//                 headless apps and tests use it alone.
//   WindowPlugin  one SDL2 window (adds InputPlugin) with its CursorOptions, the event loop as
//                 the app's runner, and the frame end: the cursor options, clear, the frame
//                 drawers, screenshots, present.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"

namespace quill::window {

// Keyboard keys by their W3C UI Events `code` names.
enum class KeyCode : std::uint8_t {
    KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
    KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Tab, Enter, Backspace, Escape, CapsLock,
    ShiftLeft, ShiftRight, ControlLeft, ControlRight, AltLeft, AltRight, MetaLeft, MetaRight, ContextMenu,
    ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Insert, Delete, Home, End, PageUp, PageDown,
    Backquote, Minus, Equal, BracketLeft, BracketRight, Backslash, IntlBackslash, Semicolon, Quote,
    Comma, Period, Slash,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    PrintScreen, ScrollLock, Pause, NumLock,
    Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    NumpadEnter, NumpadAdd, NumpadSubtract, NumpadMultiply, NumpadDivide, NumpadDecimal,
};
inline constexpr std::size_t KEY_CODE_COUNT = static_cast<std::size_t>(KeyCode::NumpadDecimal) + 1;

std::string_view key_code_name(KeyCode key);
// Exact, case-sensitive names only.
std::optional<KeyCode> parse_key_code(std::string_view name);

enum class MouseButtonKind : std::uint8_t { Left, Right, Middle, Back, Forward, Other };
struct MouseButton {
    MouseButtonKind kind = MouseButtonKind::Left;
    std::uint16_t other = 0;  // the device's number of an Other button

    bool operator==(const MouseButton& that) const {
        return kind == that.kind && (kind != MouseButtonKind::Other || other == that.other);
    }
};

// Held, pressed this frame and released this frame. A key pressed and released within one frame
// is in both frame sets and not held.
template <class Button>
struct ButtonState {
    std::vector<Button> held;
    std::vector<Button> just_pressed;
    std::vector<Button> just_released;
};
using KeyboardInput = ButtonState<KeyCode>;
using MouseButtonInput = ButtonState<MouseButton>;

template <class Button>
bool contains(const std::vector<Button>& buttons, const Button& button) {
    for (const auto& b : buttons)
        if (b == button) return true;
    return false;
}
template <class Button>
bool is_held(const ButtonState<Button>& state, const Button& button) { return contains(state.held, button); }
template <class Button>
bool was_just_pressed(const ButtonState<Button>& state, const Button& button) { return contains(state.just_pressed, button); }
template <class Button>
bool was_just_released(const ButtonState<Button>& state, const Button& button) { return contains(state.just_released, button); }

template <class Button>
void press(ButtonState<Button>& state, const Button& button) {
    if (contains(state.held, button)) return;
    state.held.push_back(button);
    if (!contains(state.just_pressed, button)) state.just_pressed.push_back(button);
}
template <class Button>
void release(ButtonState<Button>& state, const Button& button) {
    if (!std::erase(state.held, button)) return;
    if (!contains(state.just_released, button)) state.just_released.push_back(button);
}
// Starts a new frame: the frame sets empty, held stays.
template <class Button>
void start_frame(ButtonState<Button>& state) {
    state.just_pressed.clear();
    state.just_released.clear();
}
// Forgets every button, held ones included.
template <class Button>
void clear_all(ButtonState<Button>& state) {
    state.held.clear();
    start_frame(state);
}

// Accumulated over the frame, in screen units (relative motion also while the cursor is grabbed).
struct MouseMotion {
    float dx = 0;
    float dy = 0;
};
struct MouseWheel {
    float x = 0;
    float y = 0;  // positive away from the user
};

// A file dropped onto the window (a message).
struct FileDropped {
    std::filesystem::path path;
};

// Where the cursor is over the primary window, in pixels from its top-left corner (a resource);
// the last place it was seen while it is outside (inside false).
struct CursorPosition {
    float x = 0;
    float y = 0;
    bool inside = false;
    friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// What the event loop hands to the input systems, in arrival order.
struct KeyEvent {
    KeyCode key;
    bool down;
};
struct ButtonEvent {
    MouseButton button;
    bool down;
};
struct MotionEvent {
    float dx;
    float dy;
};
struct WheelEvent {
    float x;
    float y;
};
// The cursor over the window, in pixels from its top-left corner; inside false when it left.
struct CursorEvent {
    float x = 0;
    float y = 0;
    bool inside = true;
};
struct FocusEvent {
    bool focused;
};
struct QuitEvent {};
struct DropEvent {
    std::filesystem::path path;
};
using InputEvent =
    std::variant<KeyEvent, ButtonEvent, MotionEvent, WheelEvent, FocusEvent, QuitEvent, DropEvent, CursorEvent>;

struct PendingInput {
    std::vector<InputEvent> events;
};

// The set of the input systems in the engine's PreUpdate; order after it to see this frame's input.
struct InputSystems : ecs::SystemSet {};

// Applies the pending events: the frame sets and motion start empty, a lost focus releases every
// button (so none stays stuck), a quit request exits the app with code 0.
void process_input_events(ecs::ResMut<PendingInput> pending, ecs::ResMut<KeyboardInput> keys,
                          ecs::ResMut<MouseButtonInput> buttons, ecs::ResMut<MouseMotion> motion,
                          ecs::ResMut<MouseWheel> wheel, ecs::ResMut<CursorPosition> cursor,
                          ecs::MessageWriter<FileDropped> drops, ecs::MessageWriter<app::AppExit> exits);

// The input resources, FileDropped and process_input_events in PreUpdate.
struct InputPlugin : app::Plugin {
    void build(app::App& app) override;
};

// Colour the frame is cleared with, in sRGB (alpha 1). Stored as given: the window's frame
// buffer holds sRGB bytes, so these values are the bytes a screenshot shows.
struct ClearColor {
    float r = 0;
    float g = 0;
    float b = 0;
};

enum class CaptureStatus : std::uint8_t { Pending, Saved, Failed };

// A request to save the frame about to be presented as a PNG file; status tells how it went.
struct ScreenshotRequest {
    std::filesystem::path path;
    std::shared_ptr<CaptureStatus> status;
};
struct Screenshots {
    std::vector<ScreenshotRequest> pending;
};
// Queues a capture of this frame; the returned status turns Saved or Failed at the frame's end.
std::shared_ptr<CaptureStatus> request_screenshot(Screenshots& screenshots, std::filesystem::path path);

// An 8-bit RGB image, rows top to bottom.
struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};
// OpenGL reads rows bottom to top; images go top to bottom.
void flip_rows(RgbImage& image);
std::string encode_png(const RgbImage& image);
// Written whole or not at all (temporary file and rename); the error text on failure.
std::optional<std::string> save_png(const std::filesystem::path& path, const RgbImage& image);

enum class WindowLevel : std::uint8_t { Normal, AlwaysOnBottom };

struct WindowSettings {
    std::string title = "app";
    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    bool decorations = true;
    // The window's size counts physical pixels, whatever the desktop's scale.
    bool fixed_scale_one = false;
    // Borderless fullscreen on this monitor (the first one when the index is past the last).
    std::optional<int> fullscreen_monitor;
    bool focused = true;
    WindowLevel level = WindowLevel::Normal;
    bool vsync = true;
};

// How the primary window presents its frames (a resource of WindowPlugin, starting from
// WindowSettings::vsync); a change is applied at the next frame's end.
enum class PresentMode : std::uint8_t { AutoVsync, AutoNoVsync };
inline PresentMode present_mode_for(bool vsync) { return vsync ? PresentMode::AutoVsync : PresentMode::AutoNoVsync; }

// The drawable size of the primary window in pixels, kept current by the event loop.
struct WindowSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// How the primary window holds the cursor: Locked keeps it in place and reports relative motion
// (mouse look), Confined keeps it inside the window.
enum class CursorGrabMode : std::uint8_t { None, Locked, Confined };

// The primary window's cursor as systems read and write it (a resource of WindowPlugin). The
// window applies it at the end of each frame; WindowFacade's cursor calls write it too.
struct CursorOptions {
    CursorGrabMode grab_mode = CursorGrabMode::None;
    bool visible = true;

    bool operator==(const CursorOptions&) const = default;
};
inline bool cursor_grabbed(const CursorOptions& cursor) { return cursor.grab_mode != CursorGrabMode::None; }

// A picture for the primary window's cursor (a resource; without one the system's own cursor
// shows): 8-bit RGBA texels, rows top to bottom, and the hotspot in texels from the top-left. The
// frame end hands a changed icon to the window; one whose texels do not fill width x height, or
// whose hotspot lies outside it, leaves the cursor as it was.
struct CursorIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint32_t hotspot_x = 0;
    std::uint32_t hotspot_y = 0;
    bool operator==(const CursorIcon&) const = default;
};
bool cursor_icon_usable(const CursorIcon& icon);

// Called each frame after the clear and before screenshots and present, in the order added;
// the renderer draws here, into the frame the screenshots capture.
using FrameDrawer = std::function<void(ecs::World&)>;
struct FrameDrawers {
    std::vector<FrameDrawer> drawers;
};
void add_frame_drawer(app::App& app, FrameDrawer drawer);

// Opens the window with its GL context and installs the event loop as the app's runner. When the
// window cannot be opened it logs "could not open the window: {}" and run() returns 1.
struct WindowPlugin : app::Plugin {
    explicit WindowPlugin(WindowSettings window_settings) : settings(std::move(window_settings)) {}
    void build(app::App& app) override;
    WindowSettings settings;
};

}  // namespace quill::window
