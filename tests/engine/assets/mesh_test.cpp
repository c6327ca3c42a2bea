/*
 * Checks the helpers that work on mesh and image data in memory, with no asset server: growing
 * index lists, turning topologies into triangles, bounds and normals, solid images and sRGB
 * conversion. Inputs are small enough to work out by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"

namespace {

namespace assets = quill::assets;
using ::testing::ElementsAre;

TEST(MeshIndices, AppendingWidensTo32BitsOnlyWhenAValueDoesNotFit) {
    assets::Indices indices = std::vector<std::uint16_t>{0, 1, 2};
    assets::append_indices(indices, {3, 4});
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint16_t>>(indices));
    // 70000 is above 65535, the largest 16-bit index, so the whole list changes type and the
    // earlier values must come along in order.
    assets::append_indices(indices, {70000});
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint32_t>>(indices));
    EXPECT_THAT(std::get<std::vector<std::uint32_t>>(indices), ElementsAre(0, 1, 2, 3, 4, 70000));
    assets::Indices none;
    assets::append_indices(none, {5});
    EXPECT_EQ(assets::index_count(none), 1u);
}

TEST(MeshIndices, TrianglesOfListsStripsAndUnindexedMeshes) {
    assets::Mesh mesh;
    mesh.positions.resize(4);
    EXPECT_THAT(assets::triangle_indices(mesh), ElementsAre(0, 1, 2));  // the fourth vertex makes no triangle
    mesh.topology = assets::PrimitiveTopology::TriangleStrip;
    // In a strip every second triangle swaps its first two vertices, 2, 1, 3 instead of 1, 2, 3,
    // so that both face the same way.
    EXPECT_THAT(assets::triangle_indices(mesh), ElementsAre(0, 1, 2, 2, 1, 3));
    mesh.topology = assets::PrimitiveTopology::LineList;
    EXPECT_TRUE(assets::triangle_indices(mesh).empty());
}

TEST(MeshShape, BoundsAndNormalsComeFromThePositions) {
    assets::Mesh mesh;
    mesh.positions = {{0, 0, 0}, {2, 0, 0}, {0, 0, -3}};
    mesh.indices = std::vector<std::uint16_t>{0, 1, 2};
    EXPECT_EQ(assets::compute_aabb(mesh), (assets::Aabb{{0, 0, -3}, {2, 0, 0}}));
    // The edges (2, 0, 0) and (0, 0, -3) have the cross product (0, 6, 0), which normalizes to +Y.
    EXPECT_THAT(assets::compute_normals(mesh), ElementsAre(glm::vec3(0, 1, 0), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)));
}

TEST(RuntimeImages, SolidImagesHoldOneColour) {
    const std::uint8_t red[4] = {255, 0, 0, 128};
    const auto image = assets::solid_image(2, 3, red);
    EXPECT_EQ(image.data.size(), 24u);
    EXPECT_EQ(image.texel_size(), 4u);
    // The last of the 2 x 3 texels shows that the fill reaches the end and that alpha is kept as
    // given.
    EXPECT_THAT(std::vector<std::uint8_t>(image.data.end() - 4, image.data.end()), ElementsAre(255, 0, 0, 128));
}

TEST(Colour, SrgbConversionsRoundTrip) {
    EXPECT_NEAR(assets::srgb_to_linear(0.5f), 0.21404f, 1e-4f);
    EXPECT_NEAR(assets::linear_to_srgb(assets::srgb_to_linear(0.8f)), 0.8f, 1e-5f);
}

}  // namespace
