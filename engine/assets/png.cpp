// PNG decoding with libpng's progressive-free reader: every colour type and depth into RGBA8.
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include <png.h>

#include "engine/assets/image.hpp"

namespace quill::assets {
namespace {

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->at) png_error(png, "unexpected end of file");
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

void record_error(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    *text = message;
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

std::uint32_t big_endian(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | std::uint32_t{at[3]};
}

// The compressed bytes the file's IDAT chunks hold (only what is really there in a cut-off file).
std::uint64_t idat_bytes(std::span<const std::uint8_t> bytes) {
    std::uint64_t total = 0;
    for (std::size_t at = 8; bytes.size() - at >= 8;) {
        const std::uint64_t length = big_endian(bytes.data() + at);
        const std::uint64_t present = std::min<std::uint64_t>(length, bytes.size() - at - 8);
        if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0) total += present;
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0 || present < length) break;
        at += static_cast<std::size_t>(length) + 12;
        if (at > bytes.size()) break;
    }
    return total;
}

// Channels of a PNG colour type; 0 for one libpng will refuse anyway.
unsigned channels(std::uint8_t color_type) {
    switch (color_type) {
        case 0: return 1;  // grey
        case 2: return 3;  // RGB
        case 3: return 1;  // palette index
        case 4: return 2;  // grey and alpha
        case 6: return 4;  // RGBA
        default: return 0;
    }
}

// deflate's best case is one 258-byte match per two bits, so no valid stream inflates beyond this.
constexpr double MAX_INFLATE_RATIO = 1032.0;

// The size the header declares, checked before any texel is allocated: against the largest side
// wanted and against what the compressed data could possibly hold; then its RGBA texels take their
// share of the budget. A header libpng cannot read is left for it to report (and takes no share).
core::Result<std::shared_ptr<const void>> check_declared_size(std::span<const std::uint8_t> bytes, std::uint32_t max_side,
                                                              const ImageBudget& budget) {
    if (bytes.size() < 33 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return std::shared_ptr<const void>();
    const std::uint32_t width = big_endian(bytes.data() + 16);
    const std::uint32_t height = big_endian(bytes.data() + 20);
    if (width > max_side || height > max_side)
        return core::fail(fmt::format("it declares {} x {} pixels, more than {} on a side", width, height, max_side));
    const double bits_per_pixel = static_cast<double>(channels(bytes[25])) * bytes[24];
    const double raw_bytes = static_cast<double>(width) * height * bits_per_pixel / 8.0;
    const std::uint64_t compressed = idat_bytes(bytes);
    if (raw_bytes > MAX_INFLATE_RATIO * static_cast<double>(compressed))
        return core::fail(fmt::format("it declares {} x {} pixels but holds only {} bytes of image data", width, height, compressed));
    return budget.take(std::uint64_t{width} * height * 4);
}

// Everything that must survive a longjmp lives outside this frame's automatic variables.
struct Decode {
    MemoryReader reader;
    std::string error;
    Image* out;
    std::vector<png_bytep> rows;
    std::uint32_t max_side;
};

bool decode(png_structp png, png_infop info, Decode& d) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &d.reader, read_from_memory);
    png_set_user_limits(png, d.max_side, d.max_side);
    png_read_info(png, info);
    const auto color = png_get_color_type(png, info);
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    d.out->width = png_get_image_width(png, info);
    d.out->height = png_get_image_height(png, info);
    const std::size_t stride = std::size_t{d.out->width} * 4;
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unsupported pixel layout");
    d.out->data.resize(stride * d.out->height);
    d.rows.resize(d.out->height);
    for (std::size_t y = 0; y < d.rows.size(); ++y) d.rows[y] = d.out->data.data() + y * stride;
    png_read_image(png, d.rows.data());
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

core::Result<Image> decode_png(std::span<const std::uint8_t> bytes, const ImageLoaderSettings& settings, std::uint32_t max_side,
                               const ImageBudget& budget) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return core::fail("not a PNG file");
    auto share = check_declared_size(bytes, max_side, budget);
    if (!share) return core::fail(share.error());
    Image image;
    image.budget_share = std::move(share).value();
    image.format = settings.is_srgb ? TextureFormat::Rgba8UnormSrgb : TextureFormat::Rgba8Unorm;
    image.sampler = settings.sampler;
    Decode d{MemoryReader{bytes.data(), bytes.size()}, {}, &image, {}, max_side};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d.error, record_error, ignore_warning);
    if (!png) return core::fail("out of memory");
    png_infop info = png_create_info_struct(png);
    const bool ok = info && decode(png, info, d);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) return core::fail(d.error.empty() ? "broken PNG file" : "broken PNG file: " + d.error);
    return image;
}

}  // namespace quill::assets
