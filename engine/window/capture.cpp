/*
 * Turns a tightly packed RGB image into a PNG held in memory and writes it to disk, while a shared
 * status lets the requester learn the outcome later.
 */
#include <stb/stb_image_write.h>

#include <algorithm>

#include "engine/core/files.hpp"
#include "engine/window/window.hpp"

namespace quill::window {
namespace {

void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::shared_ptr<CaptureStatus> request_screenshot(Screenshots& screenshots, std::filesystem::path path) {
    // The caller and the queued request share this status, so it can still be read after the queue
    // is emptied.
    auto status = std::make_shared<CaptureStatus>(CaptureStatus::Pending);
    screenshots.pending.push_back(ScreenshotRequest{std::move(path), status});
    return status;
}

void flip_rows(RgbImage& image) {
    const std::size_t stride = std::size_t{image.width} * 3;
    auto row = [&](std::size_t y) { return image.pixels.begin() + static_cast<std::ptrdiff_t>(y * stride); };
    // With height 5, rows 0 and 4 swap, then 1 and 3; the loop stops at top 2, bottom 3, leaving
    // the middle row. Heights 0 and 1 swap nothing.
    for (std::size_t top = 0, bottom = image.height; top + 1 < bottom; ++top, --bottom)
        std::swap_ranges(row(top), row(top) + static_cast<std::ptrdiff_t>(stride), row(bottom - 1));
}

std::string encode_png(const RgbImage& image) {
    std::string out;
    const int stride = static_cast<int>(image.width * 3);
    stbi_write_png_to_func(append_bytes, &out, static_cast<int>(image.width), static_cast<int>(image.height), 3,
                           image.pixels.data(), stride);
    // The encoder's result shows only here: a failure leaves the string empty, which save_png
    // checks.
    return out;
}

std::optional<std::string> save_png(const std::filesystem::path& path, const RgbImage& image) {
    if (image.width == 0 || image.height == 0) return "the frame is empty";
    const std::string png = encode_png(image);
    if (png.empty()) return "the image could not be encoded";
    auto written = core::write_file_atomic(path, png);
    if (!written) return written.error();
    return std::nullopt;
}

}  // namespace quill::window
