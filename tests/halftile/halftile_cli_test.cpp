// Runs the built halftile program: command line, block order, padding, output and exit codes.

#include "halftile/bc6h.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* usage_line = "usage: halftile IN OUT WIDTH HEIGHT [signed]\n";

struct Outcome {
    int exit_code = -1;
    std::string error_text;
};

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    // Nothing is special to the shell inside single quotes except the quote itself, which closes
    // the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
    for (const char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty, so a test that expects no bytes must check that
    // it exists as well.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Mode-11 blocks with random endpoints and indices: every texel differs, and the
// signed and unsigned variants read them differently.
Bytes varied_blocks(std::size_t count) {
    // A fixed seed gives the same bytes on each run, and a shorter request is a prefix of a longer
    // one.
    std::mt19937 rng(7);
    Bytes bytes(count * bc6h::block_bytes);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(rng());
    // The low five bits of a block's first byte choose the mode; 0x03 is mode 11, and the other
    // three bits stay random.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i * bc6h::block_bytes] = static_cast<std::uint8_t>((bytes[i * bc6h::block_bytes] & ~0x1Fu) | 0x03u);
    return bytes;
}

// The expected output: blocks row-major into the padded image, cropped to width x height,
// little-endian floats; blocks the input lacks stay zero.
Bytes expected_output(const Bytes& input, std::size_t width, std::size_t height, bc6h::Variant variant) {
    // Rounds up to whole blocks: 5 texels need (5 + 3) / 4 = 2 blocks, so the padded row holds 8
    // texels, or 24 floats.
    const std::size_t blocks_wide = (width + 3) / 4;
    const std::size_t blocks_high = (height + 3) / 4;
    const std::size_t pitch = blocks_wide * 4 * 3;
    std::vector<float> padded(pitch * blocks_high * 4);
    // Stops at the last block the input holds in full. Block i goes to block row i / blocks_wide,
    // each of which spans 4 rows of pitch floats, and 12 floats further right per column.
    for (std::size_t i = 0; i < blocks_wide * blocks_high && (i + 1) * 16 <= input.size(); ++i)
        bc6h::decode_block(input.data() + i * 16, variant, padded.data() + (i / blocks_wide) * 4 * pitch + (i % blocks_wide) * 12,
                           pitch);
    Bytes out(width * height * 12);
    // Drops the padding at the right and below. The floats are copied as they lie in memory, so
    // this gives the little-endian file layout on a little-endian machine.
    for (std::size_t y = 0; y < height; ++y) std::memcpy(out.data() + y * width * 12, padded.data() + y * pitch, width * 12);
    return out;
}

// Gives each test its own folder with an input and output path, and runs the program through the
// shell. SetUp creates neither file, so a test that skips writing the input tests a missing one.
class HalftileCli : public testing::Test {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests are named "Test/3"
        // The process id keeps test processes running side by side out of each other's folders;
        // any leftover of the same name is removed next.
        dir = fs::path(testing::TempDir()) / ("halftile_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        input = dir / "in.bc6h";
        output = dir / "out.f32";
    }
    void TearDown() override { fs::remove_all(dir); }

    Outcome run(const std::vector<std::string>& arguments) const {
        std::string command = shell_quoted(HALFTILE_EXE);
        for (const auto& argument : arguments) command += " " + shell_quoted(argument);
        const fs::path error_file = dir / "stderr.txt";
        command += " 2>" + shell_quoted(error_file.string());
        const int status = std::system(command.c_str());
        Outcome outcome;
        // system returns a wait status, not the exit code. Without a normal exit the result is -1,
        // which no test expects.
        outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const Bytes error_bytes = read_bytes(error_file);
        outcome.error_text.assign(error_bytes.begin(), error_bytes.end());
        return outcome;
    }

    // Takes the sizes as text so that tests can pass malformed ones, and reads the paths at the
    // time of the call.
    std::vector<std::string> args(const std::string& width, const std::string& height) const {
        return {input.string(), output.string(), width, height};
    }

    fs::path dir;
    fs::path input;
    fs::path output;
};

TEST_F(HalftileCli, ShortCommandLinePrintsUsageAndTouchesNothing) {
    write_bytes(input, varied_blocks(1));
    const std::vector<std::vector<std::string>> short_lines = {
        {}, {input.string()}, {input.string(), output.string()}, {input.string(), output.string(), "4"}};
    for (const auto& line : short_lines) {
        const Outcome outcome = run(line);
        // 2 marks a wrong command line; the fatal errors tested below end with 101.
        EXPECT_EQ(outcome.exit_code, 2) << line.size();
        EXPECT_EQ(outcome.error_text, usage_line) << line.size();
        EXPECT_FALSE(fs::exists(output)) << line.size();
    }
}

TEST_F(HalftileCli, PlusSignIsAccepted) {
    const Bytes blocks = varied_blocks(2);
    write_bytes(input, blocks);
    const Outcome outcome = run(args("+8", "+4"));
    EXPECT_EQ(outcome.exit_code, 0) << outcome.error_text;
    EXPECT_EQ(read_bytes(output), expected_output(blocks, 8, 4, bc6h::Variant::Unsigned));
}

struct BadSize {
    const char* width;
    const char* height;
    const char* named;   // which argument the message names
    const char* reason;  // and why it failed
};

class HalftileBadSize : public HalftileCli, public testing::WithParamInterface<BadSize> {};

TEST_P(HalftileBadSize, IsFatalAndWritesNothing) {
    write_bytes(input, varied_blocks(2));
    const BadSize& c = GetParam();
    const Outcome outcome = run(args(c.width, c.height));
    EXPECT_EQ(outcome.exit_code, 101);
    EXPECT_NE(outcome.error_text.find(c.named), std::string::npos) << outcome.error_text;
    EXPECT_NE(outcome.error_text.find(c.reason), std::string::npos) << outcome.error_text;
    EXPECT_FALSE(fs::exists(output));
}

// 18446744073709551616 is 2^64, one more than 64 bits hold. In the last case each side is 2^32, so
// the texel count alone is 2^64.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HalftileBadSize,
    testing::Values(BadSize{"-8", "4", "WIDTH", "invalid digit"}, BadSize{"8px", "4", "WIDTH", "invalid digit"},
                    BadSize{"", "4", "WIDTH", "empty"}, BadSize{"+", "4", "WIDTH", "invalid digit"},
                    BadSize{"++8", "4", "WIDTH", "invalid digit"}, BadSize{" 8", "4", "WIDTH", "invalid digit"},
                    BadSize{"18446744073709551616", "4", "WIDTH", "too large"},
                    BadSize{"8", "-8", "HEIGHT", "invalid digit"},
                    // Each side fits the machine word but the padded work buffer does not.
                    BadSize{"18446744073709551615", "4", "work buffer", "too large"},
                    BadSize{"4294967296", "4294967296", "work buffer", "too large"}));

TEST_F(HalftileCli, MissingInputIsFatal) {
    const Outcome outcome = run(args("4", "4"));
    EXPECT_EQ(outcome.exit_code, 101);
    EXPECT_NE(outcome.error_text.find("read input"), std::string::npos) << outcome.error_text;
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(HalftileCli, UnwritableOutputIsFatal) {
    write_bytes(input, varied_blocks(1));
    // SetUp creates only dir, so the parent folder is absent and the file cannot be created. The
    // path must be set before args reads it.
    output = dir / "no such folder" / "out.f32";
    const Outcome outcome = run(args("4", "4"));
    EXPECT_EQ(outcome.exit_code, 101);
    EXPECT_NE(outcome.error_text.find("write output"), std::string::npos) << outcome.error_text;
}

// 18446744073709551612 is 2^64 - 4, already a multiple of 4, so rounding it up to whole blocks
// does not overflow 64 bits.
TEST_F(HalftileCli, ZeroSideWritesAnEmptyFile) {
    write_bytes(input, varied_blocks(4));
    // A huge other side must neither allocate a band nor walk its block rows.
    for (const auto& [width, height] : {std::pair{"0", "4"}, std::pair{"4", "0"}, std::pair{"0", "0"},
                                        std::pair{"18446744073709551612", "0"}, std::pair{"0", "18446744073709551612"}}) {
        write_bytes(output, Bytes(100, 1));  // an older output is replaced
        const Outcome outcome = run(args(width, height));
        EXPECT_EQ(outcome.exit_code, 0) << outcome.error_text;
        // file_size throws on a missing file, so existence is asserted first.
        ASSERT_TRUE(fs::exists(output));
        EXPECT_EQ(fs::file_size(output), 0u) << width << " x " << height;
    }
}

TEST_F(HalftileCli, FiveByThreeIsCroppedFromTwoBlocks) {
    const Bytes blocks = varied_blocks(2);
    write_bytes(input, blocks);
    const Outcome outcome = run(args("5", "3"));
    EXPECT_EQ(outcome.exit_code, 0) << outcome.error_text;
    const Bytes out = read_bytes(output);
    // 5 * 3 texels of 12 bytes; the size is asserted first because the memcmp below reads at a
    // fixed offset.
    ASSERT_EQ(out.size(), 180u);
    EXPECT_EQ(out, expected_output(blocks, 5, 3, bc6h::Variant::Unsigned));
    // The fifth texel of row 1 is texel (1, 0) of the second block.
    float texels[48];
    bc6h::decode_block(blocks.data() + 16, bc6h::Variant::Unsigned, texels, 12);
    // Row 1 starts after 5 texels and the fifth lies 4 further on, at byte 9 * 12 = 108; in a
    // block 4 texels wide, row 1 starts at float 12.
    EXPECT_EQ(std::memcmp(out.data() + (5 + 4) * 12, &texels[12], 12), 0);
}

TEST_F(HalftileCli, BlocksAreRowMajorAndExtraBytesIgnored) {
    Bytes blocks = varied_blocks(4);
    const Bytes expected = expected_output(blocks, 8, 8, bc6h::Variant::Unsigned);
    // Two and a half blocks more than 8 x 8 needs, so both whole and partial extra blocks must be
    // ignored.
    blocks.resize(blocks.size() + 40, 0xEE);
    write_bytes(input, blocks);
    const Outcome outcome = run(args("8", "8"));
    EXPECT_EQ(outcome.exit_code, 0) << outcome.error_text;
    const Bytes out = read_bytes(output);
    EXPECT_EQ(out, expected);
    // Block 2 starts the second block row: texel (0, 4) of the image.
    float texels[48];
    bc6h::decode_block(blocks.data() + 32, bc6h::Variant::Unsigned, texels, 12);
    ASSERT_EQ(out.size(), 8u * 8 * 12);
    EXPECT_EQ(std::memcmp(out.data() + 4 * 8 * 12, texels, 12), 0);
}

TEST_F(HalftileCli, ShortInputLeavesMissingBlocksBlack) {
    Bytes blocks = varied_blocks(2);
    // One byte short of two blocks: the second is incomplete and must be treated as missing, not
    // decoded from 15 bytes.
    blocks.resize(31);
    write_bytes(input, blocks);
    const Outcome outcome = run(args("8", "4"));
    EXPECT_EQ(outcome.exit_code, 0) << outcome.error_text;
    const Bytes out = read_bytes(output);
    ASSERT_EQ(out.size(), 8u * 4 * 12);
    float first[48];
    bc6h::decode_block(blocks.data(), bc6h::Variant::Unsigned, first, 12);
    for (std::size_t row = 0; row < 4; ++row) {
        // An output row is 8 texels or 96 bytes: the first 48 come from block 0, the last 48
        // belong to the missing block.
        EXPECT_EQ(std::memcmp(out.data() + row * 96, &first[row * 12], 48), 0) << row;
        // find_if returns its end when no byte differs from zero, so equality means the whole half
        // is zero.
        EXPECT_EQ(out.data() + row * 96 + 96, std::find_if(out.data() + row * 96 + 48, out.data() + row * 96 + 96,
                                                         [](std::uint8_t b) { return b != 0; }))
            << row;
    }
}

struct VariantCase {
    const char* name;
    std::vector<std::string> extra;
    bc6h::Variant variant;
};

class HalftileVariant : public HalftileCli, public testing::WithParamInterface<VariantCase> {};

TEST_P(HalftileVariant, OnlyTheExactWordSelectsSigned) {
    const Bytes blocks = varied_blocks(1);
    // If both variants gave the same texels for this block, the comparison below could not tell
    // which one ran.
    ASSERT_NE(expected_output(blocks, 4, 4, bc6h::Variant::Signed), expected_output(blocks, 4, 4, bc6h::Variant::Unsigned));
    write_bytes(input, blocks);
    std::vector<std::string> line = args("4", "4");
    line.insert(line.end(), GetParam().extra.begin(), GetParam().extra.end());
    const Outcome outcome = run(line);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.error_text;
    EXPECT_EQ(read_bytes(output), expected_output(blocks, 4, 4, GetParam().variant));
}

// Case matters, and a word other than signed is not an error but leaves the unsigned default.
INSTANTIATE_TEST_SUITE_P(Words, HalftileVariant,
                         testing::Values(VariantCase{"None", {}, bc6h::Variant::Unsigned},
                                         VariantCase{"Signed", {"signed"}, bc6h::Variant::Signed},
                                         VariantCase{"CapitalSigned", {"Signed"}, bc6h::Variant::Unsigned},
                                         VariantCase{"Other", {"unsigned"}, bc6h::Variant::Unsigned},
                                         VariantCase{"FurtherArgumentsIgnored", {"signed", "extra"},
                                                     bc6h::Variant::Signed}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
