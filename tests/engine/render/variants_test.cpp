// Program variants: every one a frame's draws take is built before its passes run, seen or not,
// and draws whose light counts round up to one capacity share a program.
#include <numbers>

#include <gtest/gtest.h>

#include "engine/render/variants.hpp"
#include "gl_fixture.hpp"
#include "scene_helpers.hpp"

namespace quill::render::testing {
namespace {

constexpr glm::ivec2 SIZE{32, 32};

struct CapacityCase {
    int lights;
    int capacity;
};

class LocalCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(LocalCapacity, RoundsUpToTheNextBucket) { EXPECT_EQ(shaders::local_capacity(GetParam().lights), GetParam().capacity); }

INSTANTIATE_TEST_SUITE_P(Buckets, LocalCapacity,
                         ::testing::Values(CapacityCase{0, 0}, CapacityCase{1, 4}, CapacityCase{4, 4}, CapacityCase{5, 8},
                                           CapacityCase{8, 8}, CapacityCase{9, 16}, CapacityCase{16, 16}, CapacityCase{40, 16}));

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

TEST_F(VariantTest, LightCountsOfOneCapacityShareAProgramAndEachDrawLoopsOverItsOwn) {
    const GpuMesh floor = floor_quad(10).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0}, {0, 0, 0}));
    frame.lights.local = {lamp_above({0, 0, 0}), lamp_above({0, 0, 0}), lamp_above({0, 0, 0})};
    DrawItem item = draw_of(floor);
    item.local_lights = {0, 1, 2};
    frame.draws.push_back(item);
    const ViewFeatures view = view_features(frame, frame.views[0], false);
    const shaders::ForwardVariant three = variant_of(item, view);

    draw_frame(renderer(), frame, SIZE, window_.framebuffer.id());
    const Rgb by_three = read_pixel(window_.framebuffer.id(), SIZE.x / 2, SIZE.y / 2);
    frame.draws[0].local_lights = {0};
    EXPECT_EQ(variant_of(frame.draws[0], view), three);
    draw_frame(renderer(), frame, SIZE, window_.framebuffer.id());
    const Rgb by_one = read_pixel(window_.framebuffer.id(), SIZE.x / 2, SIZE.y / 2);
    EXPECT_EQ(renderer().stats.programs_built, 0u);
    // Candela 2 at 2 m: 0.5 lux, 0.5 / pi back from white; three lamps give three times that.
    EXPECT_NEAR(by_one.r, srgb_byte(0.5f / std::numbers::pi_v<float>), 2);
    EXPECT_NEAR(by_three.r, srgb_byte(1.5f / std::numbers::pi_v<float>), 2);
}

}  // namespace
}  // namespace quill::render::testing
