#pragma once
// An offscreen GL context, a framebuffer standing in for the window (it holds sRGB bytes, as the
// window's does), the UI pass and a store of images on the GPU.
#include <memory>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/assets/store.hpp"
#include "engine/render/gl_fixture.hpp"
#include "engine/render/gpu_assets.hpp"
#include "engine/ui/ui_pass.hpp"
#include "ui_app.hpp"

namespace quill::ui::testing {

class UiGlTest : public render::testing::GlTest {
protected:
    static constexpr glm::ivec2 SIZE{64, 64};

    static void SetUpTestSuite() {
        GlTest::SetUpTestSuite();
        if (ui_renderer_) return;
        auto renderer = create_ui_renderer();
        ASSERT_TRUE(renderer) << renderer.error();
        ui_renderer_ = std::move(renderer).value();
    }
    void SetUp() override {
        GlTest::SetUp();
        if (!HasFatalFailure()) window_ = render::testing::make_window_stand_in(SIZE);
    }

    assets::Handle<assets::Image> add_image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba) {
        assets::Image image;
        image.width = width;
        image.height = height;
        image.data = std::move(rgba);
        image.sampler = assets::SamplerDescriptor{};  // nearest, clamped: texels show exactly
        auto handle = images_.add(std::move(image));
        render::sync_images(gpu_, images_);
        return handle;
    }

    // Lays the tree out, clears the stand-in to the sRGB bytes `clear` and draws the UI over it.
    void draw(UiApp& ui, glm::vec3 clear = glm::vec3(0.0f)) {
        ui.frame();
        const GLfloat color[4] = {clear.r, clear.g, clear.b, 1.0f};
        glClearNamedFramebufferfv(window_.framebuffer.id(), GL_COLOR, 0, color);
        build_ui_frame(frame_, ui.world(), ui.world().resource<StackOrder>(), gpu_, fonts_);
        draw_ui(*ui_renderer_, frame_, window_.framebuffer.id(), SIZE);
    }
    // x, y in window pixels from the top-left corner.
    render::testing::Rgb pixel(int x, int y) const {
        return render::testing::read_pixel(window_.framebuffer.id(), x, SIZE.y - 1 - y);
    }

    static inline std::unique_ptr<UiRenderer> ui_renderer_;
    render::testing::WindowStandIn window_;
    assets::Assets<assets::Image> images_;
    render::GpuAssets gpu_;
    FontLibrary fonts_;
    UiFrame frame_;
};

}  // namespace quill::ui::testing
