// The UI pass in a real window, over the renderer's frame: skipped without an X display.
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/assets/mesh_shapes.hpp"
#include "engine/core/env.hpp"
#include "engine/core/files.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "support/system_allocations.hpp"
#include "support/temp_folder.hpp"

namespace quill::ui {
namespace {

// A 64 x 64 window with the renderer and the UI, its screenshot taken after the first frame. The
// driver's allocations of opening and first drawing are not ours to report.
struct WindowRun {
    [[maybe_unused]] support::SystemAllocations opening;
    support::TempFolder data;
    std::filesystem::path shot = data.path() / "shot.png";
    app::App app = app::App::headless();
    std::shared_ptr<window::CaptureStatus> status;

    // False when there is no display or the window did not open.
    bool open() {
        if (!std::getenv("DISPLAY")) return false;
        if (!core::env().present("LP_NUM_THREADS")) core::env().set("LP_NUM_THREADS", "0");
        app.add_plugin(assets::AssetsPlugin(data.path(), 1));
        window::WindowSettings settings;
        settings.width = 64;
        settings.height = 64;
        settings.focused = false;
        app.add_plugin(window::WindowPlugin{settings});
        if (app.world().resource<app::Windows>().open.empty()) return false;
        app.add_plugin(render::RenderPlugin{}).add_plugin(UiPlugin{});
        app.world().insert_resource(window::ClearColor{0.2f, 0.2f, 0.2f});
        return true;
    }
    // The first frame's picture, RGBA rows top to bottom.
    assets::Image first_frame() {
        status = window::request_screenshot(app.world().resource_mut<window::Screenshots>(), shot);
        app.update(1.0 / 60.0);
        EXPECT_EQ(*status, window::CaptureStatus::Saved);
        const auto bytes = core::read_file(shot, core::EXPORT_BINARY_LIMIT);
        EXPECT_TRUE(bytes);
        if (!bytes) return {};
        auto picture =
            assets::decode_png(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), {}, 1024);
        EXPECT_TRUE(picture) << picture.error();
        return picture ? std::move(picture).value() : assets::Image{};
    }
};

const std::uint8_t* texel(const assets::Image& picture, int x, int y) {
    return &picture.data[(static_cast<std::size_t>(y) * picture.width + x) * 4];
}

// A camera that draws into an image, and a UI node that shows that image: the node shows what the
// camera drew in the same frame, and the window's own view never sees the camera's layer.
TEST(UiWindow, AnImageCameraShowsThroughAnImageNodeInTheSameFrame) {
    WindowRun run;
    if (!run.open()) GTEST_SKIP() << "no window";
    ecs::World& world = run.app.world();
    assets::Image target;
    target.width = 40;
    target.height = 75;
    const auto image = world.resource_mut<assets::Assets<assets::Image>>().add(std::move(target));
    render::Camera camera;
    camera.order = -1;
    camera.target_image = image;
    camera.clear_color_srgb = glm::vec3(0.0f, 0.0f, 1.0f);
    world.spawn(camera, render::RenderLayers::layer(3), ecs::Transform{}, ecs::GlobalTransform{});
    assets::Material red;
    red.base_color = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    red.unlit = true;
    // A quad filling the middle of the view, on the image camera's layer only.
    world.spawn(assets::Mesh3d{world.resource_mut<assets::Assets<assets::Mesh>>().add(assets::rectangle_mesh(0.4f, 0.4f))},
                assets::MeshMaterial3d{world.resource_mut<assets::Assets<assets::Material>>().add(red)},
                render::RenderLayers::layer(3), ecs::Transform::from_xyz(0.0f, 0.0f, -2.0f), ecs::GlobalTransform{},
                ecs::Visibility::Inherited);
    world.spawn(render::Camera{}, ecs::Transform::from_xyz(0.0f, 0.0f, 0.0f), ecs::GlobalTransform{});
    world.spawn(Node{px(0), px(0), px(32), px(64)}, ImageNode{.image = image});
    const assets::Image picture = run.first_frame();
    if (picture.data.empty()) return;
    EXPECT_NEAR(texel(picture, 16, 32)[0], 255, 2) << "the quad in the middle of the image";
    EXPECT_NEAR(texel(picture, 16, 32)[2], 0, 2);
    EXPECT_NEAR(texel(picture, 16, 2)[2], 255, 2) << "the image's own clear colour above it";
    EXPECT_NEAR(texel(picture, 36, 32)[0], texel(picture, 36, 2)[0], 1) << "the window's view, where the quad would be, draws none";
}

TEST(UiWindow, TheScreenshotShowsTheUiOverTheClearColour) {
    WindowRun run;
    if (!run.open()) GTEST_SKIP() << "no window";
    app::App& app = run.app;
    const std::uint8_t green[4] = {0, 255, 0, 255};
    auto image = app.world().resource_mut<assets::Assets<assets::Image>>().add(assets::solid_image(1, 1, green));
    app.world().spawn(Node{px(0), px(0), px(32), px(64)}, ImageNode{.image = image});
    app.world().spawn(Node{px(32), px(0), px(32), px(64)}, BackgroundColor{{1, 1, 1, 0.5f}});
    const assets::Image picture = run.first_frame();
    if (picture.data.empty()) return;
    EXPECT_NEAR(texel(picture, 10, 30)[1], 255, 2);
    EXPECT_NEAR(texel(picture, 10, 30)[0], 0, 2);
    // Half white over sRGB 0.2 (linear 0.033) in linear light: 0.517, sRGB 188 + a little.
    EXPECT_NEAR(texel(picture, 50, 30)[0], 190, 3);
}

}  // namespace
}  // namespace quill::ui
