// Arbitrary bytes as a PNG: no crash, and an image that decodes holds exactly its RGBA8 texels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/assets/image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace assets = quill::assets;
    const auto image = assets::decode_png(std::span(data, size), {}, assets::DEFAULT_MAX_IMAGE_SIDE);
    if (!image) return 0;
    if (image->width > assets::DEFAULT_MAX_IMAGE_SIDE || image->height > assets::DEFAULT_MAX_IMAGE_SIDE) std::abort();
    if (image->data.size() != std::size_t{image->width} * image->height * 4) std::abort();
    return 0;
}
