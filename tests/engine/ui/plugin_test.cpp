/*
 * Adds the input, render and UI plugins to a headless app, then checks that two frame drawers are
 * registered and that the renderer's weakly held GPU assets still have an owner.
 */
#include <gtest/gtest.h>

#include "engine/render/gpu_images.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"

namespace quill::ui {
namespace {

TEST(UiPlugin, AddsAFrameDrawerBesideTheRenderersAndSeesItsImages) {
    app::App app = app::App::headless();
    app.add_plugin(window::InputPlugin{}).add_plugin(render::RenderPlugin{}).add_plugin(UiPlugin{});
    EXPECT_EQ(app.world().resource<window::FrameDrawers>().drawers.size(), 2u);
    const auto* shared = app.world().get_resource<render::SharedGpuAssets>();
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared->gpu.lock(), nullptr);
}

}  // namespace
}  // namespace quill::ui
