/*
 * Builds icosphere meshes at three subdivision levels and checks each against known counts, then
 * walks the vertices and triangles to check radius, unit normals and winding.
 */
#include "engine/assets/primitives.hpp"

#include <cmath>
#include <variant>

#include <gtest/gtest.h>

namespace quill::assets {
namespace {

struct SphereCase {
    std::uint32_t subdivisions;
    std::size_t vertices;
    std::size_t triangles;
};

class Icosphere : public ::testing::TestWithParam<SphereCase> {};

TEST_P(Icosphere, SharesEdgeMidpointsSitsOnTheRadiusAndFacesOutward) {
    const Mesh mesh = icosphere(0.04f, GetParam().subdivisions);
    // Neighbouring triangles must share midpoints: at level 1 the 30 edges add one vertex each, 12
    // + 30 = 42, while separate midpoints would give 12 + 20 * 3 = 72.
    EXPECT_EQ(mesh.positions.size(), GetParam().vertices);
    EXPECT_EQ(mesh.normals.size(), GetParam().vertices);
    EXPECT_EQ(mesh.uv0.size(), GetParam().vertices);
    const auto* indices = std::get_if<std::vector<std::uint32_t>>(&mesh.indices);
    ASSERT_NE(indices, nullptr);
    ASSERT_EQ(indices->size(), GetParam().triangles * 3);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        EXPECT_NEAR(glm::length(mesh.positions[i]), 0.04f, 1e-6f);
        EXPECT_NEAR(glm::length(mesh.normals[i]), 1.0f, 1e-5f);
    }
    for (std::size_t t = 0; t < indices->size(); t += 3) {
        const glm::vec3 a = mesh.positions[(*indices)[t]], b = mesh.positions[(*indices)[t + 1]], c = mesh.positions[(*indices)[t + 2]];
        // The sphere is centred on the origin, so a + b + c points outward; a flipped or zero-area
        // triangle gives a dot product of zero or less.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), a + b + c), 0.0f) << "triangle " << t / 3;
    }
}

// 10 * 4^n + 2 vertices and 20 * 4^n triangles.
INSTANTIATE_TEST_SUITE_P(Subdivisions, Icosphere,
                         ::testing::Values(SphereCase{0, 12, 20}, SphereCase{1, 42, 80}, SphereCase{5, 10242, 20480}));

}  // namespace
}  // namespace quill::assets
