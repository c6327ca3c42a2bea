/*
 * Checks that cube_from_strip turns a vertical strip of six square faces into a cube image in
 * place, and that it refuses other images with an error and without changing them. A table of
 * sizes covers the shape rule; two further images cover volumes and images that already have
 * layers.
 */
#include <gtest/gtest.h>

#include "engine/assets/image.hpp"
#include "support/case_name.hpp"

namespace {

namespace assets = quill::assets;

struct StripCase {
    const char* name;
    std::uint32_t width, height;
    bool cube;  // becomes a cube of width x width faces
};

constexpr StripCase STRIP_CASES[] = {
    {"SixSquareFaces", 512, 3072, true},
    {"OnePixelFaces", 1, 6, true},
    {"HeightNotAMultipleOfSix", 512, 3000, false},
    {"FacesTallerThanWide", 500, 3072, false},  // six faces of 500 x 512 would not be square
    {"FacesWiderThanTall", 600, 3072, false},
    {"HorizontalStrip", 3072, 512, false},
};

class CubeStrip : public testing::TestWithParam<StripCase> {};

TEST_P(CubeStrip, BecomesACubeOnlyWhenItsWidthIsItsHeightOverSix) {
    const StripCase& c = GetParam();
    const std::uint8_t grey[4] = {9, 9, 9, 255};
    assets::Image image = assets::solid_image(c.width, c.height, grey);
    // Copied before the call, which works on the image itself. The faces of a vertical strip
    // already lie one after another in memory, so conversion must leave the bytes as they are.
    const auto bytes = image.data;
    const auto result = assets::cube_from_strip(image);
    ASSERT_EQ(result.ok(), c.cube);
    EXPECT_EQ(image.data, bytes);
    EXPECT_EQ(image.width, c.width);
    if (!c.cube) {
        EXPECT_NE(result.error().find("width must be its height / 6"), std::string::npos) << result.error();
        // A refused image keeps its old shape, so a caller can go on using it as a flat picture.
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.layers, 1u);
        EXPECT_EQ(image.view, assets::TextureViewDimension::D2);
        return;
    }
    EXPECT_EQ(image.height, c.width);
    EXPECT_EQ(image.layers, 6u);
    EXPECT_EQ(image.view, assets::TextureViewDimension::Cube);
    // The texel count has to include the layers: 512 x 512 x 6 texels of 4 bytes are the same
    // 6291456 bytes as the 512 x 3072 strip.
    EXPECT_EQ(image.texel_count() * image.texel_size(), image.data.size());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CubeStrip, testing::ValuesIn(STRIP_CASES), support::CaseName{});

TEST(CubeStripKinds, AVolumeOrAnImageWithLayersIsNoStrip) {
    assets::Image volume;
    // 2 x 12 has the proportions of a valid strip, so the dimension is what gets it refused.
    volume.width = 2;
    volume.height = 12;
    volume.dimension = assets::TextureDimension::D3;
    EXPECT_FALSE(assets::cube_from_strip(volume).ok());
    const std::uint8_t grey[4] = {9, 9, 9, 255};
    assets::Image cube = assets::solid_image(2, 12, grey);
    ASSERT_TRUE(assets::cube_from_strip(cube).ok());
    // The first call left six 2 x 2 faces; a second one must fail and keep that height of 2.
    EXPECT_FALSE(assets::cube_from_strip(cube).ok());
    EXPECT_EQ(cube.height, 2u);
}

}  // namespace
