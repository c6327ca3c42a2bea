#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include "asset_app.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace assets_test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Encodes with libpng's own writer, so the decoder is checked against an independent encoder.
std::string encode(std::uint32_t width, std::uint32_t height, std::uint32_t format, const std::vector<std::uint8_t>& texels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, texels.data(), 0, nullptr));
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, texels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

std::span<const std::uint8_t> bytes_of(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

struct PngCase {
    const char* name;
    std::uint32_t format;
    std::vector<std::uint8_t> texels;  // 2 x 1 in the source format
    std::vector<std::uint8_t> rgba;  // what decoding gives
};

class PngFormatTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngFormatTest, EveryLayoutDecodesToRgba8) {
    const auto& c = GetParam();
    auto image = assets::decode_png(bytes_of(encode(2, 1, c.format, c.texels)), {});
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(image->height, 1u);
    EXPECT_EQ(image->format, assets::TextureFormat::Rgba8UnormSrgb);
    EXPECT_THAT(image->data, ElementsAreArray(c.rgba));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PngFormatTest,
    ::testing::Values(PngCase{"Rgba", PNG_FORMAT_RGBA, {1, 2, 3, 4, 250, 251, 252, 253}, {1, 2, 3, 4, 250, 251, 252, 253}},
                      PngCase{"Rgb", PNG_FORMAT_RGB, {10, 20, 30, 40, 50, 60}, {10, 20, 30, 255, 40, 50, 60, 255}},
                      PngCase{"Grey", PNG_FORMAT_GRAY, {7, 200}, {7, 7, 7, 255, 200, 200, 200, 255}},
                      PngCase{"GreyAlpha", PNG_FORMAT_GA, {9, 128, 90, 0}, {9, 9, 9, 128, 90, 90, 90, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Png, SettingsChooseTheSamplerAndTheColourSpace) {
    assets::ImageLoaderSettings nearest;
    nearest.sampler = assets::SamplerDescriptor{};
    nearest.is_srgb = false;
    auto image = assets::decode_png(bytes_of(encode(1, 1, PNG_FORMAT_RGBA, {1, 2, 3, 4})), nearest);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->sampler, assets::SamplerDescriptor{});
    EXPECT_EQ(image->format, assets::TextureFormat::Rgba8Unorm);
    EXPECT_TRUE(image->keep_cpu_data);
}

TEST(Png, BrokenBytesGiveAnErrorNotACrash) {
    const std::string good = encode(4, 4, PNG_FORMAT_RGBA, std::vector<std::uint8_t>(64, 90));
    EXPECT_FALSE(assets::decode_png(bytes_of(good.substr(0, good.size() / 2)), {}));
    EXPECT_FALSE(assets::decode_png(bytes_of("GIF89a"), {}));
    std::string corrupt = good;
    corrupt[40] = static_cast<char>(corrupt[40] ^ 0x5a);
    EXPECT_FALSE(assets::decode_png(bytes_of(corrupt), {}));
}

TEST(Png, TheServerLoadsWithTheGivenSettingsAndReportsSettingsOfAnotherLoader) {
    support::TempFolder folder;
    folder.write("ui/atlas.png", encode(1, 1, PNG_FORMAT_RGBA, {5, 6, 7, 8}));
    folder.write("ui/other.png", encode(1, 1, PNG_FORMAT_RGBA, {5, 6, 7, 8}));
    AssetApp app(folder.path());
    support::LogCapture log;
    assets::ImageLoaderSettings nearest;
    nearest.sampler = assets::SamplerDescriptor{};
    const auto atlas = app.server().load_with_settings<assets::Image>("ui/atlas.png", nearest);
    struct OtherSettings {
        int x = 0;
    };
    const auto other = app.server().load_with_settings<assets::Image>("ui/other.png", OtherSettings{});
    app.settle();
    const auto* a = app.store<assets::Image>().get(atlas);
    const auto* o = app.store<assets::Image>().get(other);
    ASSERT_TRUE(a && o);
    EXPECT_EQ(a->sampler, assets::SamplerDescriptor{});
    EXPECT_EQ(o->sampler, std::nullopt);
    EXPECT_THAT(a->data, ElementsAreArray({5, 6, 7, 8}));
    EXPECT_THAT(log.text(), HasSubstr("the settings given for ui/other.png belong to another loader"));
}

}  // namespace
}  // namespace assets_test
