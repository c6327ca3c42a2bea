// The two ways into a window: straight into an sRGB framebuffer with depth, or through the HDR
// target and its encode. Both must give the same picture; the shadow map is drawn only on change.
#include <initializer_list>
#include <numbers>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/transform.hpp"
#include "engine/render/extract.hpp"
#include "engine/render/gpu_assets.hpp"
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

// The window clears itself before its drawers run: the first window view clearing to the same
// colour leaves the bytes as they are; a view into the HDR target still clears that target.
TEST_F(OutputPathTest, AViewTheWindowsClearAlreadyClearedIsNotClearedAgain) {
    const SrgbWindow window = make_srgb_window();
    auto window_clear = [&window] {
        const GLfloat left[4] = {10 / 255.0f, 200 / 255.0f, 30 / 255.0f, 1.0f};
        glClearNamedFramebufferfv(window.framebuffer.id(), GL_COLOR, 0, left);
    };
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0.01f}, {0, 0, 0}));
    frame.views[0].clear_color = {1, 0, 0};
    const struct {
        bool cleared_by_window;
        Tonemapping tonemapping;
        Rgb shown;
    } cases[] = {{true, Tonemapping::None, {10, 200, 30}}, {false, Tonemapping::None, {255, 0, 0}}, {true, Tonemapping::Reinhard, {188, 0, 0}}};
    for (const auto& c : cases) {
        frame.views[0].cleared_by_window = c.cleared_by_window;
        frame.views[0].tonemapping = c.tonemapping;
        window_clear();
        draw_frame(renderer(), frame, SIZE, window.framebuffer.id());
        const Rgb got = read_pixel(window.framebuffer.id(), SIZE.x / 2, SIZE.y / 2);
        EXPECT_NEAR(got.r, c.shown.r, 1) << c.cleared_by_window << " " << static_cast<int>(c.tonemapping);
        EXPECT_NEAR(got.g, c.shown.g, 1);
        EXPECT_NEAR(got.b, c.shown.b, 1);
    }
}

struct CameraCase {
    int order;
    std::optional<glm::vec3> clear_color_srgb;
};

// Whether each extracted view, by order, counts on the window's clear.
std::vector<bool> counted_on_the_window(std::initializer_list<CameraCase> cameras) {
    app::App app = app::App::headless();
    for (const CameraCase& c : cameras) {
        Camera camera;
        camera.order = c.order;
        camera.clear_color_srgb = c.clear_color_srgb;
        app.world().spawn(camera, ecs::GlobalTransform{});
    }
    const GpuAssets gpu;
    std::vector<bool> out;
    for (const ViewData& view : extract_frame(app.world(), gpu, SIZE).views) out.push_back(view.cleared_by_window);
    return out;
}

TEST(ExtractViews, OnlyTheFirstWindowViewClearingToTheWindowsColourCountsOnTheWindowsClear) {
    EXPECT_EQ(counted_on_the_window({{2, std::nullopt}, {1, std::nullopt}}), (std::vector<bool>{true, false}));
    EXPECT_EQ(counted_on_the_window({{0, glm::vec3(1, 0, 0)}, {1, std::nullopt}}), (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace quill::render::testing
