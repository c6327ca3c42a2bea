#pragma once
// Internal to the window module: the SDL objects behind the primary window.
#include <SDL2/SDL.h>

#include <memory>
#include <optional>

#include "engine/window/window.hpp"

namespace quill::window::detail {

// Owns SDL's video subsystem, the window and its GL context; destroyed in reverse order.
struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool focused = true;
    CursorOptions cursor;  // as last applied; SDL starts with a free, visible cursor
    std::optional<CursorIcon> icon;  // as last handed over
    SDL_Cursor* icon_cursor = nullptr;  // SDL's cursor made from it, owned here
    std::optional<PresentMode> present_mode;  // as last applied; none before the first

    SdlWindow() = default;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    ~SdlWindow();
};

// The window or SDL's error text.
struct OpenedWindow {
    std::shared_ptr<SdlWindow> window;
    std::string error;
};
OpenedWindow open_window(const WindowSettings& settings);

// Our event for an SDL event, none for events the input systems do not take.
std::optional<InputEvent> translate_event(const SDL_Event& event);
// The cursor's new place for a motion over the window or its leaving, none for other events.
std::optional<CursorEvent> cursor_event(const SDL_Event& event);

// Keeps the window below other windows; best effort, a no-op where the platform has no such level.
void place_at_bottom(SDL_Window* window);

// Hands the wanted cursor options to SDL when they differ from the applied ones.
void apply_cursor(const CursorOptions& wanted, SdlWindow& window);

// Makes the icon SDL's cursor when it differs from the one last handed over.
void apply_cursor_icon(const CursorIcon& wanted, SdlWindow& window);

// Sets the swap interval on the window's context (current on this thread) when the wanted mode
// differs from the applied one; a driver that refuses it is noted at debug level.
void apply_present_mode(PresentMode wanted, SdlWindow& window);

// The frame end: cursor options, clear, drawers, screenshots, present.
void finish_frame(ecs::World& world, SdlWindow& window);

// Runs frames until an AppExit, pumping SDL's events into PendingInput before each.
int run_event_loop(app::App& app, SdlWindow& window);

}  // namespace quill::window::detail
