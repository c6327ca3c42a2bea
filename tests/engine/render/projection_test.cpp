#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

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
    EXPECT_TRUE(std::isfinite(clamped[1][1]));
}

TEST(FogAmount, FollowsEachFalloff) {
    EXPECT_FLOAT_EQ(fog_amount(FogFalloff::linear(10, 20), 5), 0.0f);
    EXPECT_FLOAT_EQ(fog_amount(FogFalloff::linear(10, 20), 15), 0.5f);
    EXPECT_FLOAT_EQ(fog_amount(FogFalloff::linear(10, 20), 30), 1.0f);
    EXPECT_FLOAT_EQ(fog_amount(FogFalloff::exponential(0.1f), 10), 1.0f - std::exp(-1.0f));
    EXPECT_FLOAT_EQ(fog_amount(FogFalloff::exponential_squared(0.1f), 20), 1.0f - std::exp(-4.0f));
}

}  // namespace
}  // namespace quill::render
