/*
 * Checks the screenshot path piece by piece: flipping rows, encoding to PNG, saving to disk and
 * queueing a request. The images have a different grey in each row, so a row in the wrong place
 * shows up as a wrong value. Files go into a temporary folder that is removed when the test ends.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/files.hpp"
#include "engine/window/window.hpp"

namespace quill::window {
namespace {

// Rows of one grey value each: 10, 20, 30 from the top.
RgbImage striped(std::uint32_t width, std::uint32_t height) {
    RgbImage image{width, height, {}};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t i = 0; i < width * 3; ++i) image.pixels.push_back(static_cast<std::uint8_t>(10 * (y + 1)));
    return image;
}

TEST(Capture, FlipReversesTheRows) {
    for (std::uint32_t height : {1u, 2u, 3u, 4u}) {
        // Odd heights have a middle row that must stay where it is, and a single row must survive
        // unchanged.
        auto image = striped(2, height);
        flip_rows(image);
        // Two RGB pixels make 6 bytes a row, so this reads each row's first byte: with height 3
        // the rows become 30, 20, 10.
        for (std::uint32_t y = 0; y < height; ++y) EXPECT_EQ(image.pixels[y * 6], 10 * (height - y)) << height;
    }
}

TEST(Capture, PngDecodesToTheSamePixels) {
    const auto image = striped(5, 3);
    const auto png = encode_png(image);
    int width = 0;
    int height = 0;
    int channels = 0;
    auto* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()),
                                         &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    // 5 x 3 pixels with 3 channels each are 45 bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 45), image.pixels);
    stbi_image_free(pixels);
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp writes the folder's name over the X's, so it needs a mutable string of its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-window-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(Capture, SaveWritesTheFile) {
    TempDir dir;
    const auto path = dir.path / "shot.png";
    // An empty optional means success; a value means the save failed.
    EXPECT_EQ(save_png(path, striped(4, 4)), std::nullopt);
    auto bytes = core::read_file(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, encode_png(striped(4, 4)));
}

TEST(Capture, SaveIntoAMissingFolderFails) {
    TempDir dir;
    const auto path = dir.path / "missing" / "shot.png";
    EXPECT_NE(save_png(path, striped(4, 4)), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Capture, AnEmptyFrameIsNotSaved) {
    TempDir dir;
    EXPECT_NE(save_png(dir.path / "shot.png", RgbImage{}), std::nullopt);
}

TEST(Capture, RequestsStartPending) {
    Screenshots screenshots;
    const auto status = request_screenshot(screenshots, "a.png");
    ASSERT_EQ(screenshots.pending.size(), 1u);
    EXPECT_EQ(*status, CaptureStatus::Pending);
    // The caller and the queue share one status object, which is how the caller learns the outcome
    // later.
    EXPECT_EQ(screenshots.pending.front().status, status);
}

}  // namespace
}  // namespace quill::window
