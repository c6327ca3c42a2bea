// Times the whole halftile process on a 4096 x 4096 texture of random valid blocks,
// beside the I/O floor: reading the same input and writing an output of the same size the way
// the tool writes it (one band of four texel rows at a time from one buffer that stays in the
// cache), the runs taking turns. Both move the same bytes in the same writes, and the tool's
// texels must be the decoder's.

#include "halftile/bc6h.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t side = 4096;
constexpr std::size_t block_count = (side / 4) * (side / 4);
constexpr std::size_t output_bytes = side * side * 3 * sizeof(float);
constexpr std::size_t band_floats = side * 3 * 4;  // four texel rows, as the tool decodes them
constexpr std::size_t band_count = side / 4;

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

// FNV-1a over 64-bit words: tells two 192 MB outputs apart without keeping both.
std::uint64_t fingerprint(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        hash = (hash ^ word) * 0x100000001b3ull;
    }
    for (; i < bytes.size(); ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

struct Workspace {
    fs::path dir = fs::temp_directory_path() / ("bench_halftile_" + std::to_string(::getpid()));
    fs::path input = dir / "in.bc6h";
    fs::path output = dir / "out.f32";
    std::vector<std::uint8_t> blocks = random_texture();
    std::vector<float> decoded = std::vector<float>(output_bytes / sizeof(float));
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

struct VariantRun {
    const char* argument;
    bc6h::Variant variant;
    const char* goal;
};

constexpr std::array<VariantRun, 2> variants = {{{"", bc6h::Variant::Unsigned, "halftile on 4096x4096, unsigned"},
                                                 {" signed", bc6h::Variant::Signed, "halftile on 4096x4096, signed"}}};

std::string io_lines(std::uintmax_t read, std::uintmax_t written) {
    return "read " + std::to_string(read) + " bytes\nwrote " + std::to_string(written) + " bytes";
}

std::string texel_line(std::span<const std::uint8_t> bytes) {
    return std::to_string(bytes.size()) + " bytes of texels, fingerprint " + std::to_string(fingerprint(bytes));
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The tool's writes: one fwrite of a band per block row, then a checked close.
bool write_bands(const fs::path& path, const std::vector<float>& band, std::size_t& writes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = true;
    writes = 0;
    for (std::size_t row = 0; row < band_count && written; ++row, ++writes)
        written = std::fwrite(band.data(), sizeof(float), band.size(), file) == band.size();
    return std::fclose(file) == 0 && written;
}

// The floor: read the same input and write an output of the same size in the tool's bands.
void io_floor(benchmark::State& state) {
    Workspace& w = workspace();
    std::vector<std::uint8_t> read_back;
    const std::vector<float> band(band_floats, 1.5f);
    std::size_t writes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!read_file(w.input, read_back) || !write_bands(w.output, band, writes)) state.SkipWithError("the floor's read or write failed");
        state.SetIterationTime(seconds_since(start));
    }
    if (writes != band_count) state.SkipWithError("the floor wrote fewer bands than the tool's block rows");
    for (const VariantRun& v : variants) bench::work_ledger().record(v.goal, "floor", io_lines(read_back.size(), fs::file_size(w.output)));
}
BENCHMARK(io_floor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

// The whole process, from the shell to the written file.
void halftile_process(benchmark::State& state) {
    Workspace& w = workspace();
    const VariantRun& v = variants[static_cast<std::size_t>(state.range(0))];
    const std::string command =
        std::string("'") + HALFTILE_EXE + "' '" + w.input.string() + "' '" + w.output.string() + "' 4096 4096" + v.argument;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("halftile failed");
        state.SetIterationTime(seconds_since(start));
    }
    std::vector<std::uint8_t> written;
    read_file(w.output, written);
    bench::work_ledger().record(v.goal, "ours", io_lines(fs::file_size(w.input), written.size()));
    bench::work_ledger().record(std::string(v.goal) + " texels", "halftile", texel_line(written));
}
BENCHMARK(halftile_process)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

// Not a floor: the decoder alone, in this process over an already touched buffer, shows how much
// of the tool's time is decoding and how much is the fresh memory it has to take.
void decoder_in_process(benchmark::State& state) {
    Workspace& w = workspace();
    const VariantRun& v = variants[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        decode_all(w.blocks, v.variant, w.decoded);
        benchmark::DoNotOptimize(w.decoded.data());
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(w.decoded.data());
    bench::work_ledger().record(std::string(v.goal) + " texels", "in-process decoder", texel_line({bytes, output_bytes}));
}
BENCHMARK(decoder_in_process)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    Workspace& w = workspace();
    fs::create_directories(w.dir);
    if (!write_file(w.input, w.blocks.data(), w.blocks.size())) {
        std::fprintf(stderr, "cannot write %s\n", w.input.c_str());
        return 1;
    }
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    fs::remove_all(w.dir);
    const double floor_ms = reporter.time("io_floor", benchmark::kMillisecond);
    bool figures = true;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        const std::string arg = "/" + std::to_string(v);
        // "Adds no more than the floor": the whole run within twice the I/O floor.
        figures &= bench::print_goal_line({.name = variants[v].goal,
                                           .unit = "ms",
                                           .ours = reporter.time("halftile_process" + arg, benchmark::kMillisecond),
                                           .floor_name = "reading the input and writing as many bytes in the tool's bands",
                                           .floor = floor_ms,
                                           .target = bench::Target::RatioAtMost,
                                           .limit = 2.0});
        std::printf("  decoder alone in this process (not a floor): %.1f ms median\n", reporter.time("decoder_in_process" + arg, benchmark::kMillisecond));
    }
    return bench::finish(reporter, figures);
}
