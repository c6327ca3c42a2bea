#pragma once
// Images: texels kept in main memory (the renderer uploads them on the main thread) with the
// sampler the renderer should use.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/result.hpp"

namespace quill::assets {

enum class AddressMode : std::uint8_t { ClampToEdge, Repeat, MirrorRepeat, ClampToBorder };
enum class FilterMode : std::uint8_t { Nearest, Linear };

// An explicit sampler. There is no comparison function, border colour or label.
struct SamplerDescriptor {
    AddressMode address_mode_u = AddressMode::ClampToEdge;
    AddressMode address_mode_v = AddressMode::ClampToEdge;
    AddressMode address_mode_w = AddressMode::ClampToEdge;
    FilterMode mag_filter = FilterMode::Nearest;
    FilterMode min_filter = FilterMode::Nearest;
    FilterMode mipmap_filter = FilterMode::Nearest;
    float lod_min_clamp = 0.0f;
    float lod_max_clamp = 32.0f;
    std::uint16_t anisotropy_clamp = 1;
    friend bool operator==(const SamplerDescriptor&, const SamplerDescriptor&) = default;
};

// Linear filtering between texels and mip levels, repeating addressing: the glTF default.
SamplerDescriptor linear_repeat_sampler();

enum class TextureFormat : std::uint8_t {
    R8Unorm,
    Rg8Unorm,
    Rgba8Unorm,
    Rgba8UnormSrgb,
    Rgba16Float,  // texels as IEEE half floats
    Rgba32Float,
};
std::size_t texel_size(TextureFormat format);

enum class TextureDimension : std::uint8_t { D2, D3 };
// How the renderer samples a 2D image: as one picture, or its six layers as a cube map.
enum class TextureViewDimension : std::uint8_t { D2, Cube };

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 1;  // slices of a D3 image
    std::uint32_t layers = 1;  // of a D2 image, each width x height, one after the other
    TextureViewDimension view = TextureViewDimension::D2;
    TextureDimension dimension = TextureDimension::D2;
    TextureFormat format = TextureFormat::Rgba8UnormSrgb;
    std::vector<std::uint8_t> data;  // rows top to bottom, tightly packed
    // nullopt: the renderer's default sampler (linear_repeat_sampler).
    std::optional<SamplerDescriptor> sampler;
    // False: the renderer may drop the texels once uploaded.
    bool keep_cpu_data = true;
    // Bits a game sets on the asset once it has rewritten its texels, so an image that outlives a
    // scene, or serves two, is never converted twice.
    std::uint32_t corrections = 0;
    // The share of the decoded-image budget its texels took (ImageBudget); given back when the
    // image goes.
    std::shared_ptr<const void> budget_share{};

    std::size_t texel_size() const { return assets::texel_size(format); }
    std::size_t texel_count() const { return std::size_t{width} * height * depth * layers; }
};

// The faces of a cube image in layer order, as a sky strip lists them top to bottom.
inline constexpr int CUBE_FACES = 6;

// Turns a vertical strip of six square faces (+x, -x, +y, -y, +z, -z from the top) into a cube
// image of six layers in place, keeping its bytes. Refused with the reason, and the image left
// as it was, unless it is one 2D layer whose width is its height divided by six.
core::Result<void> cube_from_strip(Image& image);

// A 2D image of one colour, for runtime-created textures.
Image solid_image(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t, 4> rgba,
                  TextureFormat format = TextureFormat::Rgba8UnormSrgb);

// PNG images: nullopt keeps the loader's default sampler. Colour images are sRGB; data such as
// normal or metal-roughness maps loads as linear.
struct ImageLoaderSettings {
    std::optional<SamplerDescriptor> sampler;
    bool is_srgb = true;
};

// The largest image side loaded until the renderer tells its own limit.
inline constexpr std::uint32_t DEFAULT_MAX_IMAGE_SIDE = 16384;

// The texel bytes all decoded images may hold at once: a decode takes its share before it
// allocates, and an image that would pass the budget is refused, so hostile files cannot take the
// memory between them. Copies of the budget share one count.
class ImageBudget {
public:
    explicit ImageBudget(std::uint64_t bytes) : state_(std::make_shared<State>(bytes)) {}
    // A share that is given back when the last holder of the returned pointer drops it; refused,
    // with the reason, when the budget has no room for it.
    core::Result<std::shared_ptr<const void>> take(std::uint64_t bytes) const;
    std::uint64_t used() const { return state_->used.load(std::memory_order_relaxed); }
    std::uint64_t limit() const { return state_->limit; }

private:
    struct State {
        explicit State(std::uint64_t bytes) : limit(bytes) {}
        const std::uint64_t limit;
        std::atomic<std::uint64_t> used{0};
    };
    std::shared_ptr<State> state_;
};

inline constexpr std::uint64_t DEFAULT_IMAGE_BUDGET = std::uint64_t{2} << 30;

// Any PNG (grey, grey-alpha, palette, RGB, RGBA; 8 or 16 bits) into RGBA8. A file declaring a side
// above max_side, more pixels than its compressed data could hold, or more texel bytes than the
// budget has room for is refused before anything of that size is allocated.
// A decode outside the asset server (tools, tests) may go without a bound.
core::Result<Image> decode_png(std::span<const std::uint8_t> bytes, const ImageLoaderSettings& settings, std::uint32_t max_side,
                               const ImageBudget& budget = ImageBudget(~std::uint64_t{0}));

}  // namespace quill::assets
