/*
 * Checks the camera and fog arithmetic on the CPU, with no GL context. Field of view is tested
 * first, because projection_matrix has to stay finite for whatever angle a projection holds. World
 * points are then taken through a camera to pixels, including the cases that yield no position,
 * and fog is compared with its closed formulas. The tests share no state, so their order does not
 * matter.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render.hpp"

namespace quill::render {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

TEST(FieldOfView, IsHeldToOneTo179DegreesWhenTheProjectionIsBuilt) {
    const float degree = PI / 180.0f;
    EXPECT_FLOAT_EQ(usable_fov_y(0.0f), 1.0f * degree);
    EXPECT_FLOAT_EQ(usable_fov_y(200.0f * degree), 179.0f * degree);
    EXPECT_FLOAT_EQ(usable_fov_y(90.0f * degree), 90.0f * degree);
    PerspectiveProjection saved{-5.0f, 1.0f, 0.1f, 100.0f};
    const glm::mat4 clamped = projection_matrix(saved, 1.0f);
    EXPECT_EQ(saved.fov_y, -5.0f);  // the stored value stays
    EXPECT_EQ(clamped, projection_matrix(PerspectiveProjection{degree, 1.0f, 0.1f, 100.0f}, 1.0f));
    // This element is 1 / tan(fov / 2), which would be infinite at an angle of 0.
    EXPECT_TRUE(std::isfinite(clamped[1][1]));
}

TEST(WorldToViewport, PlacesPointsInPixelsFromTheTopLeftAndNothingBehindTheEye) {
    const PerspectiveProjection projection{PI / 2.0f, 1.0f, 0.1f, 100.0f};
    // At 90 degrees the half height seen equals the depth, so an offset of one depth is 360 pixels
    // on both axes. The point (2.5, -2.5, -10) is a quarter of its depth off, or 90 pixels: (730,
    // 450).
    const glm::vec2 size{1280.0f, 720.0f};
    const glm::mat4 at_origin{1.0f};
    // Turned a quarter about +y and moved to x = 5: it looks along -x, toward the origin.
    const glm::mat4 turned = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 0.0f, 0.0f)), PI / 2.0f, glm::vec3(0, 1, 0));
    struct Case {
        const char* name;
        glm::mat4 camera;
        glm::vec3 point;
        std::optional<glm::vec2> expected;
    };
    const Case cases[] = {
        {"straight_ahead_is_the_centre", at_origin, {0.0f, 0.0f, -10.0f}, glm::vec2(640.0f, 360.0f)},
        {"the_top_edge_of_the_view", at_origin, {0.0f, 10.0f, -10.0f}, glm::vec2(640.0f, 0.0f)},
        {"right_and_down", at_origin, {2.5f, -2.5f, -10.0f}, glm::vec2(640.0f + 0.25f * 360.0f, 360.0f + 0.25f * 360.0f)},
        {"beside_the_picture_still_projects", at_origin, {20.0f, 0.0f, -10.0f}, glm::vec2(640.0f + 2.0f * 360.0f, 360.0f)},
        {"behind_the_eye", at_origin, {0.0f, 0.0f, 10.0f}, std::nullopt},
        {"beyond_the_far_plane", at_origin, {0.0f, 0.0f, -200.0f}, std::nullopt},
        {"nearer_than_the_near_plane", at_origin, {0.0f, 0.0f, -0.05f}, std::nullopt},
        {"a_turned_camera_sees_the_origin_ahead", turned, {0.0f, 0.0f, 0.0f}, glm::vec2(640.0f, 360.0f)},
        {"minus_z_lies_to_its_right", turned, {0.0f, 0.0f, -5.0f}, glm::vec2(640.0f + 360.0f, 360.0f)},
    };
    for (const Case& c : cases) {
        const auto got = world_to_viewport(projection, c.camera, size, c.point);
        // Stops the test on a mismatch, so both values exist once the next line is passed.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (!got) continue;
        EXPECT_NEAR(got->x, c.expected->x, 0.01f) << c.name;
        EXPECT_NEAR(got->y, c.expected->y, 0.01f) << c.name;
    }
    // A viewport without width has no pixels to answer with.
    EXPECT_FALSE(world_to_viewport(projection, at_origin, {0.0f, 720.0f}, {0.0f, 0.0f, -10.0f}));
}

TEST(FogAmount, FollowsEachFalloff) {
    // Linear fog is (distance - start) / (end - start), held to 0..1: (15 - 10) / 10 = 0.5. The
    // squared form uses (0.1 * 20)^2 = 4 as its exponent.
    EXPECT_FLOAT_EQ(fog_amount(FogFalloff::linear(10, 20), 5), 0.0f);
    EXPECT_FLOAT_EQ(fog_amount(FogFalloff::linear(10, 20), 15), 0.5f);
    EXPECT_FLOAT_EQ(fog_amount(FogFalloff::linear(10, 20), 30), 1.0f);
    EXPECT_FLOAT_EQ(fog_amount(FogFalloff::exponential(0.1f), 10), 1.0f - std::exp(-1.0f));
    EXPECT_FLOAT_EQ(fog_amount(FogFalloff::exponential_squared(0.1f), 20), 1.0f - std::exp(-4.0f));
}

}  // namespace
}  // namespace quill::render
