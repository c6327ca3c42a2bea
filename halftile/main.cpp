// halftile IN OUT WIDTH HEIGHT [signed]: decodes one raw BC6H texture (16-byte blocks,
// row-major, no header) into WIDTH x HEIGHT little-endian 32-bit float RGB texels.

#include "halftile/bc6h.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>


namespace halftile {
namespace {

static_assert(std::endian::native == std::endian::little, "the output is the host's float layout written as is");

constexpr int exit_usage = 2;
constexpr int exit_fatal = 101;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "halftile: %s\n", message.c_str());
    std::exit(exit_fatal);
}

std::string system_error(int error) { return std::strerror(error); }

// Reads to the end, whatever size the file reported beforehand.
std::vector<std::uint8_t> read_input(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) fail("read input: " + system_error(errno));
    std::error_code no_size;
    const std::uintmax_t reported = std::filesystem::file_size(path, no_size);
    // One spare byte tells a file that ended from one that grew since.
    std::vector<std::uint8_t> bytes(no_size ? std::size_t{4096} : static_cast<std::size_t>(reported) + 1);
    std::size_t used = 0;
    for (;;) {
        used += std::fread(bytes.data() + used, 1, bytes.size() - used, file);
        if (used < bytes.size()) break;
        bytes.resize(bytes.size() * 2);
    }
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) fail("read input: " + system_error(error));
    bytes.resize(used);
    return bytes;
}

// An unsigned decimal with an optional leading "+"; the error names what is wrong.
struct ParsedSize {
    std::size_t value = 0;
    const char* error = nullptr;
};

ParsedSize parse_size(std::string_view text) {
    if (text.empty()) return {0, "cannot parse integer from empty string"};
    if (text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return {0, "invalid digit found in string"};
    std::size_t value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return {0, "invalid digit found in string"};
        const auto digit = static_cast<std::size_t>(ch - '0');
        if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10)
            return {0, "number too large to fit in target type"};
        value = value * 10 + digit;
    }
    return {value, nullptr};
}

std::size_t size_argument(const char* text, const char* name) {
    const ParsedSize parsed = parse_size(text);
    if (parsed.error) fail(std::string(name) + " \"" + text + "\": " + parsed.error);
    return parsed.value;
}

std::optional<std::size_t> multiply(std::size_t a, std::size_t b) {
    if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) return std::nullopt;
    return a * b;
}

// The image padded to whole blocks; every count here has been checked for overflow, and so has
// the size of the whole padded float image, which must fit the address range.
struct Layout {
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t blocks_wide = 0;
    std::size_t blocks_high = 0;
    std::size_t padded_width = 0;
};

std::optional<Layout> plan(std::size_t width, std::size_t height) {
    Layout layout{width, height};
    layout.blocks_wide = width / bc6h::block_side + (width % bc6h::block_side != 0);
    layout.blocks_high = height / bc6h::block_side + (height % bc6h::block_side != 0);
    const auto padded_width = multiply(layout.blocks_wide, bc6h::block_side);
    const auto padded_height = multiply(layout.blocks_high, bc6h::block_side);
    if (!padded_width || !padded_height) return std::nullopt;
    layout.padded_width = *padded_width;
    const auto texels = multiply(*padded_width, *padded_height);
    const auto floats = texels ? multiply(*texels, 3) : std::nullopt;
    const auto bytes = floats ? multiply(*floats, sizeof(float)) : std::nullopt;
    if (!bytes || *bytes > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max())) return std::nullopt;
    return layout;
}

// The output file, written band by band as the blocks are decoded.
class Output {
public:
    explicit Output(const char* path) : file_(std::fopen(path, "wb")) {
        if (!file_) fail("write output: " + system_error(errno));
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        if (file_) std::fclose(file_);
    }

    void write(const float* data, std::size_t floats) {
        if (std::fwrite(data, sizeof(float), floats, file_) != floats) fail("write output: " + system_error(errno));
    }

    // A close that fails (a full disk, say) is a failed write, not a success.
    void close() {
        std::FILE* file = std::exchange(file_, nullptr);
        if (std::fclose(file) != 0) fail("write output: " + system_error(errno));
    }

private:
    std::FILE* file_;
};

// One block row at a time: the band of four texel rows stays in the cache while it is decoded
// and written, so the whole padded image never has to be paged in. The output is the same as
// decoding the whole padded image first and cropping it.
void decode_and_write(const std::vector<std::uint8_t>& input, bc6h::Variant variant, const Layout& layout,
                      Output& output) {
    // An empty image decodes no block, however large its other side.
    if (layout.width == 0 || layout.height == 0) return;
    const std::size_t row_pitch = layout.padded_width * 3;
    const std::size_t present = input.size() / bc6h::block_bytes;
    std::vector<float> band(row_pitch * bc6h::block_side);
    for (std::size_t block_row = 0; block_row < layout.blocks_high; ++block_row) {
        const std::size_t first_block = block_row * layout.blocks_wide;
        // Blocks missing from a short input stay black.
        if (first_block + layout.blocks_wide > present) std::fill(band.begin(), band.end(), 0.0f);
        const std::size_t decodable = present > first_block ? std::min(layout.blocks_wide, present - first_block) : 0;
        for (std::size_t column = 0; column < decodable; ++column)
            bc6h::decode_block(input.data() + (first_block + column) * bc6h::block_bytes, variant,
                               band.data() + column * bc6h::block_side * 3, row_pitch);

        const std::size_t first_row = block_row * bc6h::block_side;
        const std::size_t rows = std::min<std::size_t>(bc6h::block_side, layout.height - first_row);
        if (layout.width == layout.padded_width) {
            output.write(band.data(), rows * row_pitch);
            continue;
        }
        for (std::size_t row = 0; row < rows; ++row) output.write(band.data() + row * row_pitch, layout.width * 3);
    }
}

int run(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: halftile IN OUT WIDTH HEIGHT [signed]\n", stderr);
        return exit_usage;
    }
    const std::vector<std::uint8_t> input = read_input(argv[1]);
    const std::size_t width = size_argument(argv[3], "WIDTH");
    const std::size_t height = size_argument(argv[4], "HEIGHT");
    const bc6h::Variant variant =
        argc > 5 && std::string_view(argv[5]) == "signed" ? bc6h::Variant::Signed : bc6h::Variant::Unsigned;
    const std::optional<Layout> layout = plan(width, height);
    if (!layout) fail("work buffer too large for " + std::to_string(width) + " x " + std::to_string(height));

    Output output(argv[2]);
    decode_and_write(input, variant, *layout, output);
    output.close();
    return 0;
}

}  // namespace
}  // namespace halftile

int main(int argc, char** argv) {
    try {
        return halftile::run(argc, argv);
    } catch (const std::bad_alloc&) {
        halftile::fail("out of memory");
    }
}
