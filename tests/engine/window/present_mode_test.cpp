// The present mode against a real SDL window; skipped without an X display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/window/window.hpp"
#include "support/log_capture.hpp"
#include "support/system_allocations.hpp"

namespace quill::window {
namespace {

struct PresentWindow : testing::Test {
    app::App app = app::App::headless();

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        WindowSettings settings;
        settings.width = 64;
        settings.height = 64;
        settings.focused = false;
        settings.vsync = false;
        {
            [[maybe_unused]] const support::SystemAllocations opening;
            app.add_plugin(WindowPlugin{settings});
        }
        if (app.world().resource<app::Windows>().open.empty()) GTEST_SKIP() << "the window did not open";
        app.update(1.0 / 60.0);
    }
};

long refusals(const support::LogCapture& log) {
    const auto lines = log.lines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("debug vsync setting not available");
    });
}

// Each switch either reaches the context's swap interval or, where the driver has none (Xvfb's
// llvmpipe), is noted once; an unchanged mode asks nothing of SDL.
TEST_F(PresentWindow, StartsFromTheSettingsAndSwitchesWhileRunning) {
    EXPECT_EQ(app.world().resource<PresentMode>(), PresentMode::AutoNoVsync);
    const struct {
        PresentMode mode;
        int interval;
    } steps[] = {{PresentMode::AutoVsync, 1}, {PresentMode::AutoVsync, 1}, {PresentMode::AutoNoVsync, 0}};
    PresentMode applied = PresentMode::AutoNoVsync;
    for (const auto& step : steps) {
        const support::LogCapture log(spdlog::level::debug);
        app.world().resource_mut<PresentMode>() = step.mode;
        app.update(1.0 / 60.0);
        const bool changed = step.mode != applied;
        applied = step.mode;
        if (!changed) {
            EXPECT_EQ(refusals(log), 0);
            continue;
        }
        if (SDL_GL_GetSwapInterval() != step.interval) {
            EXPECT_EQ(refusals(log), 1) << step.interval;
        }
    }
}

}  // namespace
}  // namespace quill::window
