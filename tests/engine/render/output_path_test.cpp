// The two ways into a window: straight into an sRGB framebuffer with depth, or through the HDR
// target and its encode. Both must give the same picture; the shadow map is drawn only on change.
#include <numbers>

#include <gtest/gtest.h>

#include "gl_fixture.hpp"
#include "scene_helpers.hpp"

namespace quill::render::testing {
namespace {

constexpr glm::ivec2 SIZE{64, 64};

struct SrgbWindow {
    gl::Framebuffer framebuffer;
    gl::Texture color, depth;
};

SrgbWindow make_srgb_window() {
    SrgbWindow w;
    w.color = gl::make_texture_2d(GL_SRGB8_ALPHA8, SIZE.x, SIZE.y);
    w.depth = gl::make_texture_2d(GL_DEPTH_COMPONENT24, SIZE.x, SIZE.y);
    w.framebuffer = gl::make_framebuffer();
    glNamedFramebufferTexture(w.framebuffer.id(), GL_COLOR_ATTACHMENT0, w.color.id(), 0);
    glNamedFramebufferTexture(w.framebuffer.id(), GL_DEPTH_ATTACHMENT, w.depth.id(), 0);
    return w;
}

class OutputPathTest : public GlTest {};

// A lit floor with a shadow caster and an additive quad over part of it.
TEST_F(OutputPathTest, DirectAndHdrOutputsGiveTheSamePicture) {
    const GpuMesh floor = floor_quad(10).upload();
    const GpuMesh wall = wall_quad(0.5f).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0.01f}, {0, 0, 0}));
    frame.draws.push_back(draw_of(floor));
    frame.draws.push_back(draw_of(floor, glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.1f))));
    DrawItem glow = draw_of(wall, glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 0)) * glm::rotate(glm::mat4(1.0f), -std::numbers::pi_v<float> / 2, glm::vec3(1, 0, 0)));
    glow.material.unlit = true;
    glow.material.alpha_mode = AlphaMode::Add;
    glow.material.base_color = {0.3f, 0.2f, 0.1f, 1.0f};
    frame.draws.push_back(glow);
    DirectionalLightData sun;
    sun.color = glm::vec3(2.0f);
    sun.shadows = true;
    frame.lights.directional.push_back(sun);

    const WindowStandIn linear = make_window_stand_in(SIZE);
    const SrgbWindow srgb = make_srgb_window();
    draw_frame(renderer(), frame, SIZE, linear.framebuffer.id());
    EXPECT_EQ(renderer().stats.passes, 3u);  // shadow, views into the HDR target, encode
    draw_frame(renderer(), frame, SIZE, srgb.framebuffer.id());
    EXPECT_EQ(renderer().stats.passes, 2u);  // nothing to post-process: no intermediate pass
    int differing = 0;
    for (int y = 0; y < SIZE.y; y += 4)
        for (int x = 0; x < SIZE.x; x += 4) {
            const Rgb a = read_pixel(linear.framebuffer.id(), x, y);
            const Rgb b = read_pixel(srgb.framebuffer.id(), x, y);
            if (std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1) ++differing;
        }
    EXPECT_EQ(differing, 0);
    // The glow adds in linear light on both paths.
    const Rgb shaded = read_pixel(linear.framebuffer.id(), SIZE.x / 2, SIZE.y / 2);
    EXPECT_GT(shaded.r, 0);
}

TEST_F(OutputPathTest, ShadowMapIsRedrawnOnlyWhenACasterMoves) {
    const GpuMesh floor = floor_quad(10).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0.01f}, {0, 0, 0}));
    frame.draws.push_back(draw_of(floor));
    DirectionalLightData sun;
    sun.shadows = true;
    frame.lights.directional.push_back(sun);
    const WindowStandIn window = make_window_stand_in(SIZE);
    draw_frame(renderer(), frame, SIZE, window.framebuffer.id());
    EXPECT_EQ(renderer().stats.draw_calls, 2u);  // shadow and view
    draw_frame(renderer(), frame, SIZE, window.framebuffer.id());
    EXPECT_EQ(renderer().stats.draw_calls, 1u);
    frame.draws[0].model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.5f, 0));
    draw_frame(renderer(), frame, SIZE, window.framebuffer.id());
    EXPECT_EQ(renderer().stats.draw_calls, 2u);
}

}  // namespace
}  // namespace quill::render::testing
