/*
 * Accounts for the memory of decoded images and builds or reshapes images in main memory. A
 * decoder calls take before it allocates and keeps the returned pointer in the image, so the bytes
 * stay counted until the last copy of that image goes. The other functions touch no shared state.
 */
#include "engine/assets/image.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace quill::assets {
namespace {

// Rounds up, so a single byte is reported as 1 MiB and not as 0.
std::uint64_t mebibytes(std::uint64_t bytes) { return (bytes + (std::uint64_t{1} << 20) - 1) >> 20; }

}  // namespace

core::Result<std::shared_ptr<const void>> ImageBudget::take(std::uint64_t bytes) const {
    // Holds the budget's count, so a share may be given back after its budget's owner is gone.
    struct Share {
        std::shared_ptr<State> state;
        std::uint64_t bytes;
        // Spelt out: clang 14 cannot make_shared an aggregate from parentheses.
        Share(std::shared_ptr<State> held, std::uint64_t taken) : state(std::move(held)), bytes(taken) {}
        // Relaxed order is enough, here and in take, because the count guards no other data.
        ~Share() { state->used.fetch_sub(bytes, std::memory_order_relaxed); }
    };
    std::uint64_t used = state_->used.load(std::memory_order_relaxed);
    // A failed exchange reloads used, so the room is checked again against what other threads have
    // taken since.
    do {
        // Subtracting from the limit avoids the overflow that used + bytes could cause. With a
        // limit of 100 and 70 used, 30 bytes pass and 31 are refused.
        if (bytes > state_->limit - std::min(used, state_->limit))
            return core::fail(fmt::format("its {} MiB of texels would pass the {} MiB that decoded images may take",
                                          mebibytes(bytes), mebibytes(state_->limit)));
    } while (!state_->used.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return std::shared_ptr<const void>(std::make_shared<Share>(state_, bytes));
}

SamplerDescriptor linear_repeat_sampler() {
    SamplerDescriptor s;
    s.address_mode_u = s.address_mode_v = s.address_mode_w = AddressMode::Repeat;
    s.mag_filter = s.min_filter = s.mipmap_filter = FilterMode::Linear;
    return s;
}

std::size_t texel_size(TextureFormat format) {
    switch (format) {
        case TextureFormat::R8Unorm: return 1;
        case TextureFormat::Rg8Unorm: return 2;
        case TextureFormat::Rgba8Unorm:
        case TextureFormat::Rgba8UnormSrgb: return 4;
        case TextureFormat::Rgba16Float: return 8;
        case TextureFormat::Rgba32Float: return 16;
    }
    return 0;
}

core::Result<void> cube_from_strip(Image& image) {
    if (image.dimension != TextureDimension::D2 || image.layers != 1) return core::fail("not a single 2D image");
    // A ratio other than 1:6 would leave the faces unsquare or the cube short of a face.
    if (image.height % CUBE_FACES != 0 || image.width != image.height / CUBE_FACES)
        return core::fail(std::to_string(image.width) + " x " + std::to_string(image.height) +
                          " is not a strip of six square faces (its width must be its height / 6)");
    // Rows are tightly packed and the faces lie one below the other, so each face is already a
    // contiguous layer: 64 x 384 becomes six layers of 64 x 64 without moving a byte.
    image.height /= CUBE_FACES;
    image.layers = CUBE_FACES;
    image.view = TextureViewDimension::Cube;
    return {};
}

// Writes four bytes per texel whatever the format says, so format must be one of the four-byte
// ones.
Image solid_image(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t, 4> rgba, TextureFormat format) {
    Image image;
    image.width = width;
    image.height = height;
    image.format = format;
    image.data.resize(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < image.data.size(); i += 4) std::copy(rgba.begin(), rgba.end(), image.data.begin() + static_cast<std::ptrdiff_t>(i));
    return image;
}

}  // namespace quill::assets
