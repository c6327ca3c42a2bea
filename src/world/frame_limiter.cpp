/*
 * Caps the frame rate by waiting at the end of a frame. Each run derives a deadline from the
 * stored target, waits for it, then stores the target that the next deadline is counted from.
 */
#include "world/frame_limiter.hpp"

#include <thread>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>

#include "shell/engine.hpp"
#endif

namespace graphics {
namespace {

void pause_hint() {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
    _mm_pause();
#endif
}

}  // namespace

// For example, 60 fps gives 16,666,667 ns.
Clock::duration frame_period(std::uint32_t fps) {
    const double seconds = 1.0 / static_cast<double>(fps);
    return std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

std::optional<Clock::time_point> frame_deadline(FrameLimiterState& state, std::uint32_t fps, Clock::time_point now) {
    // Refreshing the target while uncapped means a cap switched on later counts from the last
    // frame, not from an old instant.
    if (fps == 0 || !state.target) {
        state.target = now;
        return std::nullopt;
    }
    return *state.target + frame_period(fps);
}

void advance_after_wait(FrameLimiterState& state, Clock::time_point deadline, Clock::duration period,
                        Clock::time_point after) {
    // With a 10 ms period and a deadline at 100 ms, waking at 104 keeps 100, so the next deadline
    // is 110; waking at 111 restarts from 111.
    state.target = deadline + period < after ? after : deadline;
}

void wait_until(Clock::time_point deadline) {
    using namespace std::chrono_literals;
    const auto now = Clock::now();
    if (now >= deadline) return;
    // A sleep may overrun, so the last millisecond is left to the spin below.
    if (deadline - now > 1500us) std::this_thread::sleep_for(deadline - now - 1ms);
    while (Clock::now() < deadline) pause_hint();
}

void frame_limiter(ecs::Res<settings::Settings> settings, ecs::Local<FrameLimiterState> state) {
    const std::uint32_t fps = settings->fps_limit;
    const auto deadline = frame_deadline(*state, fps, Clock::now());
    if (!deadline) return;
    wait_until(*deadline);
    advance_after_wait(*state, *deadline, frame_period(fps), Clock::now());
}

void add_frame_limiter(app::App& app) { app.add_systems(app::Last, ecs::sys<frame_limiter>); }

}  // namespace graphics
