// The cursor options against a real SDL window; skipped without an X display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/window/window.hpp"
#include "support/system_allocations.hpp"

namespace quill::window {
namespace {

struct SdlCursor {
    bool relative = false;
    bool window_grab = false;
    bool shown = true;
    bool operator==(const SdlCursor&) const = default;
};

// The grab as asked for: SDL holds it only while the window has focus, which a test window lacks.
SdlCursor sdl_cursor() {
    const bool grab_asked = (SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_MOUSE_GRABBED) != 0;
    return SdlCursor{SDL_GetRelativeMouseMode() == SDL_TRUE, grab_asked, SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE};
}

struct RealWindow : testing::Test {
    app::App app = app::App::headless();

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        WindowSettings settings;
        settings.width = 64;
        settings.height = 64;
        settings.focused = false;
        {
            [[maybe_unused]] const support::SystemAllocations opening;
            app.add_plugin(WindowPlugin{settings});
        }
        if (windows().open.empty()) GTEST_SKIP() << "the window did not open";
        app.update(1.0 / 60.0);
    }
    const app::Windows& windows() { return app.world().resource<app::Windows>(); }
    CursorOptions& cursor() { return app.world().resource_mut<CursorOptions>(); }
};

TEST_F(RealWindow, TheOptionsReachSdlAtTheFramesEnd) {
    struct Case {
        CursorOptions options;
        SdlCursor sdl;
    };
    const Case cases[] = {
        {{CursorGrabMode::Locked, false}, {true, false, false}},
        {{CursorGrabMode::Confined, true}, {false, true, true}},
        {{CursorGrabMode::None, true}, {false, false, true}},
    };
    EXPECT_EQ(sdl_cursor(), (SdlCursor{false, false, true}));
    for (const auto& c : cases) {
        cursor() = c.options;
        app.update(1.0 / 60.0);
        EXPECT_EQ(sdl_cursor(), c.sdl) << static_cast<int>(c.options.grab_mode);
    }
}

TEST_F(RealWindow, TheFacadesShowAndReleaseWriteTheOptionsThatSystemsRead) {
    auto& window = *windows().open.front();
    window.set_cursor_grabbed(true);
    window.set_cursor_visible(false);
    EXPECT_EQ(cursor(), (CursorOptions{CursorGrabMode::Locked, false}));
    app.update(1.0 / 60.0);
    EXPECT_EQ(sdl_cursor(), (SdlCursor{true, false, false}));
    // What a scene switch does.
    window.set_cursor_visible(true);
    window.set_cursor_grabbed(false);
    EXPECT_EQ(cursor(), CursorOptions{});
    app.update(1.0 / 60.0);
    EXPECT_EQ(sdl_cursor(), (SdlCursor{false, false, true}));
}

}  // namespace
}  // namespace quill::window
