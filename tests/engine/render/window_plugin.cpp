// The render plugin in a real window: skipped without an X display.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/render/render.hpp"
#include "engine/window/window.hpp"
#include "support/system_allocations.hpp"
#include "support/temp_folder.hpp"

namespace quill::render {
namespace {

TEST(RenderPlugin, GivesTheAssetServerTheGpusTextureLimitWhenItStarts) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    // Llvmpipe reads this variable when it starts, so it has to be set before the window brings up
    // GL. A value already in the environment is kept.
    if (!core::env().present("LP_NUM_THREADS")) core::env().set("LP_NUM_THREADS", "0");
    support::TempFolder data;
    app::App app = app::App::headless();
    app.add_plugin(assets::AssetsPlugin(data.path(), 1));
    window::WindowSettings settings;
    settings.width = 64;
    settings.height = 64;
    settings.focused = false;
    {
        [[maybe_unused]] const support::SystemAllocations opening;
        app.add_plugin(window::WindowPlugin{settings});
        // With no window open the test ends here, before the render plugin is added.
        if (app.world().resource<app::Windows>().open.empty()) GTEST_SKIP() << "the window did not open";
        app.add_plugin(RenderPlugin{});
        // Llvmpipe's limit is the default one, so start from another value.
        app.world().resource_mut<assets::AssetServer>().set_max_image_side(1);
        // By the end of this first frame the 1 set above must have given way to the driver's
        // limit.
        app.update(1.0 / 60.0);
    }
    // Starts at 0, so a query that fails and writes nothing is caught by the assertion below.
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    ASSERT_GT(limit, 0);
    EXPECT_EQ(app.world().resource<assets::AssetServer>().max_image_side(), static_cast<std::uint32_t>(limit));
}

}  // namespace
}  // namespace quill::render
