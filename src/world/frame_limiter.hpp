#pragma once
// Holds the frame rate at or below the settings' fps_limit by waiting at the end of each frame;
// deadlines stay on a fixed grid so the average rate is exact, unless a frame falls more than a
// whole period behind, when the grid restarts.
#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/app/app.hpp"
#include "shell/engine.hpp"
#include "shell/settings.hpp"

namespace graphics {

using Clock = std::chrono::steady_clock;

// The target start of the current frame; none before the first capped frame.
struct FrameLimiterState {
    std::optional<Clock::time_point> target;
};

// 1 / fps seconds at nanosecond resolution; fps must not be 0.
Clock::duration frame_period(std::uint32_t fps);

// The instant this frame must wait for, or none (no cap, or the first frame), in which case the
// state restarts from now.
std::optional<Clock::time_point> frame_deadline(FrameLimiterState& state, std::uint32_t fps, Clock::time_point now);
// After the wait, at time after: the next frame's target is the deadline, unless even the next
// deadline has passed already.
void advance_after_wait(FrameLimiterState& state, Clock::time_point deadline, Clock::duration period,
                        Clock::time_point after);

// Sleeps while more than 1.5 ms remain (until 1 ms before), then spins with a pause hint.
void wait_until(Clock::time_point deadline);

void frame_limiter(ecs::Res<settings::Settings> settings, ecs::Local<FrameLimiterState> state);

// frame_limiter in the engine's Last schedule.
void add_frame_limiter(app::App& app);

}  // namespace graphics
