// The cursor options against a real SDL window; skipped without an X display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/window/window.hpp"
#include "support/system_allocations.hpp"

namespace quill::window {
namespace {

// The cursor state as SDL reports it; the defaults match a visible, free cursor.
struct SdlCursor {
    bool relative = false;
    bool window_grab = false;
    bool shown = true;
    bool operator==(const SdlCursor&) const = default;
};

// The grab as asked for: SDL holds it only while the window has focus, which a test window lacks.
SdlCursor sdl_cursor() {
    // Finds the window through the current GL context, so the window's context must be current on
    // this thread.
    const bool grab_asked = (SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_MOUSE_GRABBED) != 0;
    // SDL_QUERY reads the visibility without changing it.
    return SdlCursor{SDL_GetRelativeMouseMode() == SDL_TRUE, grab_asked, SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE};
}

struct RealWindow : testing::Test {
    app::App app = app::App::headless();

    void SetUp() override {
        // A skip in SetUp also keeps the test's body from running, so the bodies may count on an
        // open window.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        WindowSettings settings;
        settings.width = 64;
        settings.height = 64;
        settings.focused = false;
        {
            // Lives only for this block, so that it covers the opening of the window and nothing
            // the test does later.
            [[maybe_unused]] const support::SystemAllocations opening;
            app.add_plugin(WindowPlugin{settings});
        }
        if (windows().open.empty()) GTEST_SKIP() << "the window did not open";
        // One frame runs first, so the tests start from a state the systems have already applied.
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
    // Locked becomes SDL's relative mode without a grab, Confined a grab without relative mode.
    // The cases share one window, so each must also undo what the one before it set.
    const Case cases[] = {
        {{CursorGrabMode::Locked, false}, {true, false, false}},
        {{CursorGrabMode::Confined, true}, {false, true, true}},
        {{CursorGrabMode::None, true}, {false, false, true}},
    };
    EXPECT_EQ(sdl_cursor(), (SdlCursor{false, false, true}));
    for (const auto& c : cases) {
        cursor() = c.options;
        // Writing the options changes nothing in SDL yet; the update passes them on.
        app.update(1.0 / 60.0);
        EXPECT_EQ(sdl_cursor(), c.sdl) << static_cast<int>(c.options.grab_mode);
    }
}

TEST_F(RealWindow, TheFacadesShowAndReleaseWriteTheOptionsThatSystemsRead) {
    auto& window = *windows().open.front();
    window.set_cursor_grabbed(true);
    window.set_cursor_visible(false);
    // The setters write the resource at once, so systems can read the new options before SDL gets
    // them in the next update.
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

TEST_F(RealWindow, ACursorIconBecomesSdlsCursorAndABrokenOneChangesNothing) {
    // Taken before an icon is set, so that the new cursor can be told apart by its pointer.
    SDL_Cursor* const system_cursor = SDL_GetCursor();
    // 4 x 4 texels of 4 bytes, 64 in all, with the hotspot at (2, 2).
    CursorIcon icon{4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255), 2, 2};
    app.world().insert_resource(icon);
    app.update(1.0 / 60.0);
    SDL_Cursor* const made = SDL_GetCursor();
    EXPECT_NE(made, system_cursor);
    // Texels short of the size: the icon before stays.
    icon.rgba.pop_back();
    app.world().insert_resource(icon);
    app.update(1.0 / 60.0);
    // The same pointer shows that the cursor was neither rebuilt nor reset to the system's.
    EXPECT_EQ(SDL_GetCursor(), made);
}

TEST(CursorIcon, IsUsableOnlyWhenItsTexelsFillItAndItsHotspotLiesInside) {
    struct Case {
        CursorIcon icon;
        bool usable;
    };
    const std::vector<std::uint8_t> sixteen(2 * 2 * 4, 0);
    // 2 x 2 and 4 x 1 both need 16 bytes. Hotspots count from 0, so x = 2 is outside a width of 2
    // while x = 3 is the last column of 4. The 0 x 0 icon has exactly the bytes its size needs and
    // must still be refused.
    const Case cases[] = {
        {{2, 2, sixteen, 1, 1}, true},
        {{2, 2, sixteen, 2, 0}, false},
        {{2, 2, std::vector<std::uint8_t>(15, 0), 0, 0}, false},
        {{0, 0, {}, 0, 0}, false},
        {{4, 1, sixteen, 3, 0}, true},
        // A size whose texel count would wrap a 64-bit product.
        {{0xFFFFFFFFu, 0xFFFFFFFFu, sixteen, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cursor_icon_usable(c.icon), c.usable) << c.icon.width << "x" << c.icon.height;
}

}  // namespace
}  // namespace quill::window
