// Program variants: every one a frame's draws take is built before its passes run, seen or not,
// and each draw's local lights are its own.
#include <numbers>

#include <gtest/gtest.h>

#include "engine/render/variants.hpp"
#include "gl_fixture.hpp"
#include "scene_helpers.hpp"

namespace quill::render::testing {
namespace {

constexpr glm::ivec2 SIZE{32, 32};

LocalLightData lamp_above(glm::vec3 at) {
    LocalLightData light;
    light.position = at + glm::vec3(0, 2, 0);
    light.range = 100.0f;
    light.color = glm::vec3(2.0f);
    return light;
}

class VariantTest : public GlTest {
protected:
    WindowStandIn window_ = make_window_stand_in(SIZE);
};

TEST_F(VariantTest, EveryVariantOfTheFrameIsBuiltWhileNoViewSeesItsDraws) {
    auto created = create_renderer();
    ASSERT_TRUE(created) << created.error();
    Renderer& fresh = **created;
    const GpuMesh floor = floor_quad(1).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0}, {0, 10, 0}));  // looking up, away from every draw
    frame.draws.push_back(draw_of(floor));
    DrawItem lit = draw_of(floor, glm::translate(glm::mat4(1.0f), {3, 0, 0}));
    lit.local_lights = {0, 1};
    frame.draws.push_back(lit);
    DrawItem masked = draw_of(floor, glm::translate(glm::mat4(1.0f), {-3, 0, 0}));
    masked.material.alpha_mode = AlphaMode::Mask;
    masked.material.double_sided = true;
    frame.draws.push_back(masked);
    DrawItem glow = draw_of(floor, glm::translate(glm::mat4(1.0f), {0, 0, 3}));
    glow.material.unlit = true;
    glow.material.alpha_mode = AlphaMode::Add;
    frame.draws.push_back(glow);
    frame.lights.local = {lamp_above({3, 0, 0}), lamp_above({3, 0, 1})};
    DirectionalLightData sun;
    sun.shadows = true;
    frame.lights.directional.push_back(sun);

    draw_frame(fresh, frame, SIZE, window_.framebuffer.id());
    EXPECT_EQ(fresh.stats.draw_calls, 3u);  // the shadow map's casters only (the additive quad casts none)
    EXPECT_EQ(fresh.stats.programs_built, 4u);

    frame.views[0] = camera_at({0, 8, 0.01f}, {0, 0, 0}, 90.0f);  // now every draw is in view
    draw_frame(fresh, frame, SIZE, window_.framebuffer.id());
    EXPECT_EQ(fresh.stats.draw_calls, 4u);  // the shadow map is unchanged: the view's four draws only
    EXPECT_EQ(fresh.stats.programs_built, 0u);
}

// Two draws of one program: the second must not see the lights set for the first.
TEST_F(VariantTest, EachDrawOfAProgramIsLitByItsOwnLights) {
    const GpuMesh floor = floor_quad(1).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0.01f}, {0, 0, 0}, 90.0f));
    frame.lights.local = {lamp_above({-2.5f, 0, 0}), lamp_above({-2.5f, 0, 0}), lamp_above({2.5f, 0, 0})};
    // The quarter points of the view, 2.5 m either side of the centre.
    DrawItem left = draw_of(floor, glm::translate(glm::mat4(1.0f), {-2.5f, 0, 0}));
    left.local_lights = {0, 1};
    DrawItem right = draw_of(floor, glm::translate(glm::mat4(1.0f), {2.5f, 0, 0}));
    right.local_lights = {2, 2};
    frame.draws = {left, right};
    frame.lights.local[2].color = glm::vec3(1.0f);  // half as bright, counted twice
    const ViewFeatures view = view_features(frame, frame.views[0], false);
    EXPECT_EQ(variant_of(left, view), variant_of(right, view));

    draw_frame(renderer(), frame, SIZE, window_.framebuffer.id());
    // Candela 2 at 2 m: 0.5 lux, 0.5 / pi back from white.
    const Rgb lit_left = read_pixel(window_.framebuffer.id(), SIZE.x / 2 - SIZE.x / 4, SIZE.y / 2);
    const Rgb lit_right = read_pixel(window_.framebuffer.id(), SIZE.x / 2 + SIZE.x / 4, SIZE.y / 2);
    EXPECT_NEAR(lit_left.r, srgb_byte(1.0f / std::numbers::pi_v<float>), 2);
    EXPECT_NEAR(lit_right.r, srgb_byte(0.5f / std::numbers::pi_v<float>), 2);
}

}  // namespace
}  // namespace quill::render::testing
