// PNG decoding with libpng's progressive-free reader: every colour type and depth into RGBA8.
#include <csetjmp>
#include <cstring>
#include <string>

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

// Everything that must survive a longjmp lives outside this frame's automatic variables.
struct Decode {
    MemoryReader reader;
    std::string error;
    Image* out;
    std::vector<png_bytep> rows;
};

bool decode(png_structp png, png_infop info, Decode& d) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &d.reader, read_from_memory);
    png_set_user_limits(png, 16384, 16384);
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

core::Result<Image> decode_png(std::span<const std::uint8_t> bytes, const ImageLoaderSettings& settings) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return core::fail("not a PNG file");
    Image image;
    image.format = settings.is_srgb ? TextureFormat::Rgba8UnormSrgb : TextureFormat::Rgba8Unorm;
    image.sampler = settings.sampler;
    Decode d{MemoryReader{bytes.data(), bytes.size()}, {}, &image, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d.error, record_error, ignore_warning);
    if (!png) return core::fail("out of memory");
    png_infop info = png_create_info_struct(png);
    const bool ok = info && decode(png, info, d);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) return core::fail(d.error.empty() ? "broken PNG file" : "broken PNG file: " + d.error);
    return image;
}

}  // namespace quill::assets
