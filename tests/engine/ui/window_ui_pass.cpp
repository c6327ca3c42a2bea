// The UI pass in a real window, over the renderer's frame: skipped without an X display.
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/files.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "support/system_allocations.hpp"
#include "support/temp_folder.hpp"

namespace quill::ui {
namespace {

TEST(UiWindow, TheScreenshotShowsTheUiOverTheClearColour) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (!core::env().present("LP_NUM_THREADS")) core::env().set("LP_NUM_THREADS", "0");
    support::TempFolder data;
    const auto shot = data.path() / "shot.png";
    app::App app = app::App::headless();
    app.add_plugin(assets::AssetsPlugin(data.path(), 1));
    window::WindowSettings settings;
    settings.width = 64;
    settings.height = 64;
    settings.focused = false;
    std::shared_ptr<window::CaptureStatus> status;
    {
        [[maybe_unused]] const support::SystemAllocations opening;
        app.add_plugin(window::WindowPlugin{settings});
        if (app.world().resource<app::Windows>().open.empty()) GTEST_SKIP() << "the window did not open";
        app.add_plugin(render::RenderPlugin{}).add_plugin(UiPlugin{});
        app.world().insert_resource(window::ClearColor{0.2f, 0.2f, 0.2f});
        const std::uint8_t green[4] = {0, 255, 0, 255};
        auto image = app.world().resource_mut<assets::Assets<assets::Image>>().add(assets::solid_image(1, 1, green));
        app.world().spawn(Node{px(0), px(0), px(32), px(64)}, ImageNode{.image = image});
        app.world().spawn(Node{px(32), px(0), px(32), px(64)}, BackgroundColor{{1, 1, 1, 0.5f}});
        status = window::request_screenshot(app.world().resource_mut<window::Screenshots>(), shot);
        app.update(1.0 / 60.0);
    }
    ASSERT_EQ(*status, window::CaptureStatus::Saved);
    const auto bytes = core::read_file(shot, core::EXPORT_BINARY_LIMIT);
    ASSERT_TRUE(bytes);
    const auto picture = assets::decode_png(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                                            {}, 1024);
    ASSERT_TRUE(picture) << picture.error();
    const auto texel = [&](int x, int y) { return &picture->data[(static_cast<std::size_t>(y) * picture->width + x) * 4]; };
    EXPECT_NEAR(texel(10, 30)[1], 255, 2);
    EXPECT_NEAR(texel(10, 30)[0], 0, 2);
    // Half white over sRGB 0.2 (linear 0.033) in linear light: 0.517, sRGB 188 + a little.
    EXPECT_NEAR(texel(50, 30)[0], 190, 3);
}

}  // namespace
}  // namespace quill::ui
