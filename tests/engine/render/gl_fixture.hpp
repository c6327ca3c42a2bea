#pragma once
// A shared offscreen GL context, the renderer, and an RGBA8 framebuffer standing in for the window.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/render/gl_debug.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/offscreen_context.hpp"
#include "engine/render/renderer.hpp"

namespace quill::render::testing {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct WindowStandIn {
    gl::Framebuffer framebuffer;
    gl::Texture color;
    glm::ivec2 size{0};
};

inline WindowStandIn make_window_stand_in(glm::ivec2 size) {
    WindowStandIn w;
    w.size = size;
    w.color = gl::make_texture_2d(GL_RGBA8, size.x, size.y);
    w.framebuffer = gl::make_framebuffer();
    glNamedFramebufferTexture(w.framebuffer.id(), GL_COLOR_ATTACHMENT0, w.color.id(), 0);
    return w;
}

// The sRGB transfer function, written out here so the tests do not lean on the code they check.
inline int srgb_byte(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    const float encoded = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<int>(std::lround(encoded * 255.0f));
}

// x, y from the bottom-left corner, as GL counts.
inline Rgb read_pixel(GLuint framebuffer, int x, int y) {
    unsigned char p[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgb{p[0], p[1], p[2]};
}

class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (context_) return;
        // Drawing on the calling thread: no rasteriser threads are left running at exit, where
        // LeakSanitizer's stop-the-world crashed among them in sanitizer builds. The picture is
        // the same for every thread count.
        if (!core::env().present("LP_NUM_THREADS")) core::env().set("LP_NUM_THREADS", "0");
        auto context = OffscreenContext::create();
        ASSERT_TRUE(context) << context.error();
        context_ = std::move(context).value();
        auto renderer = create_renderer();
        ASSERT_TRUE(renderer) << renderer.error();
        renderer_ = std::move(renderer).value();
    }
    void SetUp() override {
        ASSERT_TRUE(context_);
        errors_before_ = gl::debug_error_count();
    }
    void TearDown() override { EXPECT_EQ(gl::debug_error_count(), errors_before_) << "an OpenGL error was raised"; }

    static Renderer& renderer() { return *renderer_; }

    static inline std::unique_ptr<OffscreenContext> context_;
    static inline std::unique_ptr<Renderer> renderer_;
    std::uint64_t errors_before_ = 0;
};

}  // namespace quill::render::testing
