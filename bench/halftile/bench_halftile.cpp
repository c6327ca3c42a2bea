// Times the whole halftile process on a 4096 x 4096 texture of random valid blocks,
// beside the I/O floor: reading the same input and writing an output of the same size.
// The decoder alone, in this process over an already touched buffer, shows how much of
// the difference is decoding and how much is the fresh memory the tool has to take.

#include "halftile/bc6h.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t side = 4096;
constexpr std::size_t block_count = (side / 4) * (side / 4);
constexpr std::size_t output_bytes = side * side * 3 * sizeof(float);
constexpr int runs = 7;

// The mode codes of the 14 valid modes; the rest of each block is random.
constexpr std::array<std::uint8_t, 14> mode_codes = {0x00, 0x01, 0x02, 0x06, 0x0A, 0x0E, 0x12,
                                                     0x16, 0x1A, 0x1E, 0x03, 0x07, 0x0B, 0x0F};

std::vector<std::uint8_t> random_texture() {
    std::mt19937_64 rng(4096);
    std::vector<std::uint8_t> blocks(block_count * 16);
    for (auto& byte : blocks) byte = static_cast<std::uint8_t>(rng());
    for (std::size_t i = 0; i < block_count; ++i) {
        const std::uint8_t code = mode_codes[rng() % mode_codes.size()];
        const std::uint8_t mask = code <= 0x01 ? 0x03 : 0x1F;
        std::uint8_t& first = blocks[i * 16];
        first = static_cast<std::uint8_t>((first & ~mask) | code);
    }
    return blocks;
}

bool write_file(const fs::path& path, const void* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

bool read_file(const fs::path& path, std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bytes.resize(fs::file_size(path));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return read;
}

void decode_all(const std::vector<std::uint8_t>& blocks, bc6h::Variant variant, std::vector<float>& texels) {
    constexpr std::size_t blocks_wide = side / 4;
    constexpr std::size_t row_pitch = side * 3;
    for (std::size_t i = 0; i < block_count; ++i)
        bc6h::decode_block(blocks.data() + i * 16, variant,
                           texels.data() + (i / blocks_wide) * 4 * row_pitch + (i % blocks_wide) * 12, row_pitch);
}

struct VariantRun {
    const char* argument;
    bc6h::Variant variant;
};

constexpr std::array<VariantRun, 2> variants = {{{"", bc6h::Variant::Unsigned}, {" signed", bc6h::Variant::Signed}}};

struct Timer {
    std::array<double, runs> times{};
    double median() const {
        auto sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted[runs / 2];
    }
};

template <class Work>
bool time_once(Timer& timer, int run, Work work) {
    const auto start = Clock::now();
    const bool ok = work();
    timer.times[static_cast<std::size_t>(run)] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return ok;
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("bench_halftile_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path input = dir / "in.bc6h";
    const fs::path output = dir / "out.f32";
    const std::vector<std::uint8_t> blocks = random_texture();
    if (!write_file(input, blocks.data(), blocks.size())) {
        std::fprintf(stderr, "cannot write %s\n", input.c_str());
        return 1;
    }

    // The runs alternate, so that the floor and the tool see the same load on the machine.
    std::vector<std::uint8_t> read_back;
    std::vector<std::uint8_t> output_buffer(output_bytes, 0x3C);
    std::vector<float> decoded(output_bytes / sizeof(float));
    Timer floor;
    std::array<Timer, 2> tool;
    std::array<Timer, 2> decoder;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        failures += !time_once(floor, run, [&] {
            return read_file(input, read_back) && write_file(output, output_buffer.data(), output_buffer.size());
        });
        for (std::size_t v = 0; v < variants.size(); ++v) {
            const std::string command = std::string("'") + HALFTILE_EXE + "' '" + input.string() + "' '" +
                                        output.string() + "' 4096 4096" + variants[v].argument;
            failures += !time_once(tool[v], run, [&] {
                return std::system(command.c_str()) == 0 && fs::file_size(output) == output_bytes;
            });
            time_once(decoder[v], run, [&] {
                decode_all(blocks, variants[v].variant, decoded);
                return true;
            });
        }
    }
    if (failures != 0) std::fprintf(stderr, "%d runs failed\n", failures);

    const double floor_ms = floor.median();
    for (std::size_t v = 0; v < variants.size(); ++v) {
        const double tool_ms = tool[v].median();
        const double megatexels_per_s = static_cast<double>(side * side) / (tool_ms * 1e3);
        const double added_ms = tool_ms - floor_ms;
        std::printf("halftile 4096x4096%-7s %7.1f ms %6.1f Mtexel/s | I/O floor %6.1f ms | adds %6.1f ms "
                    "(goal: no more than the floor, %s) | decoder alone %6.1f ms\n",
                    variants[v].argument, tool_ms, megatexels_per_s, floor_ms, added_ms, added_ms <= floor_ms ? "met" : "missed",
                    decoder[v].median());
    }
    fs::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
