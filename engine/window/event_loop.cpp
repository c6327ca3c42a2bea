/*
 * Drives the app frame by frame: queued SDL events become pending input, then the app updates with
 * the time elapsed, until an exit code is set.
 */
#include <chrono>

#include "engine/window/sdl_window_state.hpp"

namespace quill::window::detail {
namespace {

void take_event(const SDL_Event& event, SdlWindow& window, PendingInput& pending) {
    // One motion event gives both a CursorEvent (position) and, below, a MotionEvent (relative
    // movement).
    if (auto cursor = cursor_event(event)) pending.events.push_back(*cursor);
    auto input = translate_event(event);
    if (!input) return;
    if (const auto* focus = std::get_if<FocusEvent>(&*input)) window.focused = focus->focused;
    pending.events.push_back(std::move(*input));
}

// Waits for the first event only when the update policy says so for the current focus.
void pump_events(ecs::World& world, SdlWindow& window) {
    const auto& policy = world.resource<app::UpdatePolicy>();
    const auto mode = window.focused ? policy.focused : policy.unfocused;
    auto& pending = world.resource_mut<PendingInput>();
    SDL_Event event;
    if (mode == app::UpdateMode::Reactive) {
        // 0.25 s becomes 250 ms; fractions of a millisecond are dropped.
        const int wait_ms = static_cast<int>(policy.reactive_wait_seconds * 1000.0);
        if (SDL_WaitEventTimeout(&event, wait_ms)) take_event(event, window, pending);
    }
    while (SDL_PollEvent(&event)) take_event(event, window, pending);
}

}  // namespace

int run_event_loop(app::App& app, SdlWindow& window) {
    using Clock = std::chrono::steady_clock;
    auto previous = Clock::now();
    while (!app.exit_code()) {
        pump_events(app.world(), window);
        const auto now = Clock::now();
        app.update(std::chrono::duration<double>(now - previous).count());
        // The clock is read after pumping, so a reactive wait counts towards this frame's delta,
        // and the time update takes counts towards the next one.
        previous = now;
    }
    return *app.exit_code();
}

}  // namespace quill::window::detail
