/*
 * Tests the pacing of frames against a cap, almost entirely with made-up times so that the results
 * do not depend on the machine. For each frame, frame_deadline gives the time to wait for, and
 * advance_after_wait then moves the stored target on. The target follows a fixed grid of periods
 * as long as the lag is at most one period, and otherwise starts again from the current time.
 */
#include <gtest/gtest.h>

#include "world/frame_limiter.hpp"

namespace graphics {
namespace {

using namespace std::chrono_literals;

const Clock::time_point t0{};

TEST(FramePeriod, IsOneOverTheRateInNanoseconds) {
    // A third of a second's billionth is rounded to the nearest: 16,666,666.67 goes up and
    // 6,944,444.44 goes down.
    EXPECT_EQ(frame_period(60), std::chrono::nanoseconds(16'666'667));
    EXPECT_EQ(frame_period(1), 1s);
    EXPECT_EQ(frame_period(144), std::chrono::nanoseconds(6'944'444));
}

TEST(FrameDeadline, NoCapOrFirstFrameRestartsFromNow) {
    FrameLimiterState state;
    // Without a stored target there is nothing to count from, so the first frame does not wait
    // even with a cap.
    EXPECT_EQ(frame_deadline(state, 60, t0 + 5ms), std::nullopt);
    EXPECT_EQ(state.target, t0 + 5ms);
    EXPECT_EQ(frame_deadline(state, 0, t0 + 9ms), std::nullopt);
    EXPECT_EQ(state.target, t0 + 9ms);
}

// One capped frame: the deadline, then the state after waiting until max(now, deadline) + late.
struct Frame {
    Clock::time_point deadline;
    Clock::time_point next_target;
};
Frame run_frame(FrameLimiterState& state, std::uint32_t fps, Clock::time_point end_of_work) {
    // Needs a state that already has a target and a cap above 0, since otherwise there is no
    // deadline to read.
    const auto deadline = *frame_deadline(state, fps, end_of_work);
    const auto after = std::max(end_of_work, deadline);
    advance_after_wait(state, deadline, frame_period(fps), after);
    return {deadline, *state.target};
}

TEST(FrameDeadline, EarlyFramesStayOnTheGrid) {
    FrameLimiterState state{t0};
    const auto period = frame_period(60);
    auto frame = run_frame(state, 60, t0 + 6ms);  // finishes about 10 ms early
    EXPECT_EQ(frame.deadline, t0 + period);
    EXPECT_EQ(frame.next_target, t0 + period);
    frame = run_frame(state, 60, t0 + period + 1ms);
    // The second frame ends 1 ms into its period, yet the target is exactly two periods: work time
    // does not shift the grid.
    EXPECT_EQ(frame.next_target, t0 + 2 * period);
}

TEST(FrameDeadline, ALateFrameKeepsTheGrid) {
    FrameLimiterState state{t0};
    const auto period = frame_period(60);
    const auto frame = run_frame(state, 60, t0 + 20ms);  // 20 ms at a 16.667 ms cap: no wait
    // The deadline was 16.67 ms and the frame ended at 20, only 3.33 late, so the target stays at
    // 16.67 and the next deadline is 33.33.
    EXPECT_EQ(frame.next_target, t0 + period);
    EXPECT_EQ(run_frame(state, 60, t0 + 30ms).deadline, t0 + 2 * period);
}

TEST(FrameDeadline, AFrameMoreThanAPeriodBehindRestartsTheGrid) {
    FrameLimiterState state{t0};
    const auto frame = run_frame(state, 60, t0 + 40ms);
    // At 40 ms the frame is 23.33 behind its deadline, more than one period, so the grid restarts
    // there instead of rushing frames to catch up.
    EXPECT_EQ(frame.next_target, t0 + 40ms);
    EXPECT_EQ(run_frame(state, 60, t0 + 41ms).deadline, t0 + 40ms + frame_period(60));
}

TEST(FrameDeadline, ExactlyTwoPeriodsLateStillKeepsTheGrid) {
    FrameLimiterState state{t0};
    const auto period = frame_period(60);
    // The lag is exactly one period here, which still counts as on the grid; only more than that
    // restarts it.
    EXPECT_EQ(run_frame(state, 60, t0 + 2 * period).next_target, t0 + period);
}

TEST(FrameDeadline, ACapSetLaterAppliesFromTheNextFrame) {
    FrameLimiterState state;
    EXPECT_EQ(frame_deadline(state, 0, t0), std::nullopt);
    // The uncapped frame stored its own time, so the new cap counts from t0 and not from the 1 ms
    // at which it is first seen.
    EXPECT_EQ(frame_deadline(state, 30, t0 + 1ms), t0 + frame_period(30));
}

TEST(WaitUntil, ReturnsAtOrAfterTheDeadline) {
    const auto deadline = Clock::now() + 3ms;
    wait_until(deadline);
    // Only the lower bound is checked, because the system may wake the thread late.
    EXPECT_GE(Clock::now(), deadline);
}

}  // namespace
}  // namespace graphics
