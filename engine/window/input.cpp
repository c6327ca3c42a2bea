/*
 * Folds the queued input events into per-frame keyboard, mouse and cursor state, and passes file
 * drops and quit requests on as messages. The system first resets what belongs to the last frame,
 * then applies the events in arrival order, then empties the queue. Held buttons and the cursor
 * position carry over between frames.
 */
#include <type_traits>

#include "engine/window/window.hpp"

namespace quill::window {
namespace {

// References to the system's parameters, bundled for the visitor; valid only during one
// process_input_events call.
struct EventTarget {
    KeyboardInput& keys;
    MouseButtonInput& buttons;
    MouseMotion& motion;
    MouseWheel& wheel;
    CursorPosition& cursor;
    const ecs::MessageWriter<FileDropped>& drops;
    const ecs::MessageWriter<app::AppExit>& exits;
};

void apply(const InputEvent& event, EventTarget& to) {
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, KeyEvent>) {
                e.down ? press(to.keys, e.key) : release(to.keys, e.key);
            } else if constexpr (std::is_same_v<E, ButtonEvent>) {
                e.down ? press(to.buttons, e.button) : release(to.buttons, e.button);
            } else if constexpr (std::is_same_v<E, MotionEvent>) {
                // Summed because several motion events can arrive in one frame: dx 3 and then -1
                // leaves 2.
                to.motion.dx += e.dx;
                to.motion.dy += e.dy;
            } else if constexpr (std::is_same_v<E, WheelEvent>) {
                to.wheel.x += e.x;
                to.wheel.y += e.y;
            } else if constexpr (std::is_same_v<E, FocusEvent>) {
                // The release of a key held while focus left never arrives.
                if (e.focused) return;
                // Iterates over a copy, because release erases from held and would invalidate the
                // loop's iterators.
                for (auto key : std::vector(to.keys.held)) release(to.keys, key);
                for (auto button : std::vector(to.buttons.held)) release(to.buttons, button);
            } else if constexpr (std::is_same_v<E, CursorEvent>) {
                // Leaving changes only the flag, so x and y keep the last place seen.
                if (e.inside)
                    to.cursor = CursorPosition{e.x, e.y, true};
                else
                    to.cursor.inside = false;
            } else if constexpr (std::is_same_v<E, QuitEvent>) {
                to.exits.write(app::AppExit{0});
            } else {
                // DropEvent is the one alternative left; a new InputEvent type needs its own
                // branch above.
                to.drops.write(FileDropped{e.path});
            }
        },
        event);
}

}  // namespace

void process_input_events(ecs::ResMut<PendingInput> pending, ecs::ResMut<KeyboardInput> keys,
                          ecs::ResMut<MouseButtonInput> buttons, ecs::ResMut<MouseMotion> motion,
                          ecs::ResMut<MouseWheel> wheel, ecs::ResMut<CursorPosition> cursor,
                          ecs::MessageWriter<FileDropped> drops, ecs::MessageWriter<app::AppExit> exits) {
    start_frame(*keys);
    start_frame(*buttons);
    *motion = MouseMotion{};
    *wheel = MouseWheel{};
    EventTarget target{*keys, *buttons, *motion, *wheel, *cursor, drops, exits};
    for (const auto& event : pending.read().events) apply(event, target);
    // Without this the same events would be applied again next frame.
    pending->events.clear();
}

void InputPlugin::build(app::App& app) {
    app.init_resource<PendingInput>()
        .init_resource<KeyboardInput>()
        .init_resource<MouseButtonInput>()
        .init_resource<MouseMotion>()
        .init_resource<MouseWheel>()
        .init_resource<CursorPosition>()
        .add_message<FileDropped>()
        .add_systems(app::PreUpdate, ecs::configure(ecs::sys<process_input_events>).in_set(InputSystems{}));
}

}  // namespace quill::window
