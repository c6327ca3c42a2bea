/*
 * Checks the vertices, indices and bounds of three generated shapes: a tapering strip, a rectangle
 * and a cube. Stored normals are compared with those from compute_normals, which follow the
 * winding of the triangles, so a triangle turned the wrong way fails even when its positions are
 * right.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/assets/mesh_shapes.hpp"

namespace {

namespace assets = quill::assets;
using ::testing::ElementsAre;

TEST(StripMesh, TapersFromTheStartWidthAtZeroToTheEndWidthAtOne) {
    const assets::Mesh strip = assets::strip_mesh(2.0f, 0.5f);
    // The widths are full widths centred on x = 0: 2 gives -1 and 1 at z = 0, and 0.5 gives -0.25
    // and 0.25 at z = 1.
    EXPECT_THAT(strip.positions, ElementsAre(glm::vec3(-1, 0, 0), glm::vec3(1, 0, 0), glm::vec3(-0.25f, 0, 1),
                                             glm::vec3(0.25f, 0, 1)));
    EXPECT_THAT(strip.normals, ElementsAre(glm::vec3(0, 1, 0), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)));
    // u runs along the strip with z, and v across it from -x to +x.
    EXPECT_THAT(strip.uv0, ElementsAre(glm::vec2(0, 0), glm::vec2(0, 1), glm::vec2(1, 0), glm::vec2(1, 1)));
    EXPECT_EQ(strip.topology, assets::PrimitiveTopology::TriangleList);
}

TEST(StripMesh, HasThirtyTwoBitIndicesAndNoOtherStreams) {
    const assets::Mesh strip = assets::strip_mesh(1.0f, 1.0f);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint32_t>>(strip.indices));
    // The triangles share the edge between vertices 1 and 2 and keep the same turning direction.
    EXPECT_THAT(std::get<std::vector<std::uint32_t>>(strip.indices), ElementsAre(0, 2, 1, 1, 2, 3));
    EXPECT_TRUE(strip.uv1.empty());
    EXPECT_TRUE(strip.tangents.empty());
    EXPECT_TRUE(strip.colors.empty());
    EXPECT_EQ(assets::compute_aabb(strip), (assets::Aabb{{-0.5f, 0, 0}, {0.5f, 0, 1}}));
}

// Both triangles turn counter-clockwise seen from +Y, so their winding agrees with the normals.
TEST(StripMesh, BothTrianglesFaceWhereTheNormalsPoint) {
    // Unequal widths give the two triangles different areas, which must not tilt or scale the
    // normals.
    const assets::Mesh strip = assets::strip_mesh(1.0f, 3.0f);
    EXPECT_EQ(assets::compute_normals(strip), strip.normals);
}

TEST(RectangleMesh, IsCentredInXyFacingPlusZWithVDownFromTheTop) {
    const assets::Mesh quad = assets::rectangle_mesh(2.0f, 1.0f);
    EXPECT_EQ(assets::compute_aabb(quad), (assets::Aabb{{-1.0f, -0.5f, 0}, {1.0f, 0.5f, 0}}));
    EXPECT_EQ(assets::compute_normals(quad), quad.normals);
    EXPECT_THAT(quad.normals, ::testing::Each(glm::vec3(0, 0, 1)));
    for (std::size_t i = 0; i < quad.positions.size(); ++i) {
        EXPECT_EQ(quad.uv0[i].x, quad.positions[i].x > 0 ? 1.0f : 0.0f) << i;
        // v is 0 at the top edge, as image rows run downward while y runs upward.
        EXPECT_EQ(quad.uv0[i].y, quad.positions[i].y > 0 ? 0.0f : 1.0f) << i;
    }
    EXPECT_EQ(assets::triangle_indices(quad).size(), 6u);
}

TEST(CubeMesh, HasSixFlatFacesTurnedOutward) {
    const assets::Mesh cube = assets::cube_mesh(0.5f);
    // Six faces with 4 vertices of their own: corners shared between faces could not hold a flat
    // normal for each. Two triangles per face make the 36 indices.
    EXPECT_EQ(cube.positions.size(), 24u);
    EXPECT_EQ(assets::triangle_indices(cube).size(), 36u);
    EXPECT_EQ(assets::compute_aabb(cube), (assets::Aabb{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}));
    EXPECT_EQ(assets::compute_normals(cube), cube.normals);
    // The cube is centred on the origin, so a corner and its face normal give a positive product
    // when the face looks outward and a negative one when it looks inward.
    for (std::size_t i = 0; i < cube.positions.size(); ++i) EXPECT_GT(glm::dot(cube.positions[i], cube.normals[i]), 0.0f) << i;
}

}  // namespace
