// Our decoder against Mesa's BC6H decoding, bit for bit, on random blocks of every mode.

#include "gl_reference.hpp"
#include "halftile/bc6h.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <random>
#include <string>

namespace {

struct ModeCode {
    const char* name;
    std::uint8_t code;  // the low block bits that select the mode
    std::uint8_t bits;  // how many of them
};

constexpr ModeCode mode_codes[] = {
    {"mode1", 0x00, 2},  {"mode2", 0x01, 2},  {"mode3", 0x02, 5},  {"mode4", 0x06, 5},  {"mode5", 0x0A, 5},
    {"mode6", 0x0E, 5},  {"mode7", 0x12, 5},  {"mode8", 0x16, 5},  {"mode9", 0x1A, 5},  {"mode10", 0x1E, 5},
    {"mode11", 0x03, 5}, {"mode12", 0x07, 5}, {"mode13", 0x0B, 5}, {"mode14", 0x0F, 5},
    {"reserved10011", 0x13, 5}, {"reserved10111", 0x17, 5}, {"reserved11011", 0x1B, 5}, {"reserved11111", 0x1F, 5},
};

constexpr std::uint32_t positive_zero = 0x00000000;
constexpr std::uint32_t negative_zero = 0x80000000;

constexpr std::size_t blocks_per_row = 256;
constexpr std::size_t rows_per_case = 8;

// Random bytes with runs of 0x00 and 0xFF mixed in, so that endpoints also reach
// their extremes, where unquantisation clamps and half values saturate.
std::vector<std::uint8_t> random_blocks(std::mt19937_64& rng, const ModeCode& mode, std::size_t count) {
    std::vector<std::uint8_t> blocks(count * bc6h::block_bytes);
    for (auto& byte : blocks) {
        const auto roll = rng();
        byte = (roll & 7) == 0 ? 0x00 : (roll & 7) == 1 ? 0xFF : static_cast<std::uint8_t>(roll >> 8);
    }
    const auto mask = static_cast<std::uint8_t>((1u << mode.bits) - 1);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t& first = blocks[i * bc6h::block_bytes];
        first = static_cast<std::uint8_t>((first & ~mask) | mode.code);
    }
    return blocks;
}

std::vector<float> our_decode_row(const std::vector<std::uint8_t>& blocks, bc6h::Variant variant) {
    const std::size_t count = blocks.size() / bc6h::block_bytes;
    const std::size_t row_pitch = count * 4 * 3;
    std::vector<float> texels(row_pitch * 4);
    for (std::size_t i = 0; i < count; ++i)
        bc6h::decode_block(blocks.data() + i * bc6h::block_bytes, variant, texels.data() + i * 4 * 3, row_pitch);
    return texels;
}

std::string block_hex(const std::vector<std::uint8_t>& blocks, std::size_t block) {
    std::string hex;
    for (std::size_t i = 0; i < bc6h::block_bytes; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", blocks[block * bc6h::block_bytes + i]);
        hex += digits;
    }
    return hex;
}

class Bc6hReference : public testing::TestWithParam<std::tuple<ModeCode, bc6h::Variant>> {
protected:
    static void SetUpTestSuite() { reference = halftile_test::open_gl_reference(); }
    static void TearDownTestSuite() { halftile_test::close_gl_reference(reference); }
    static halftile_test::GlReference reference;
};

halftile_test::GlReference Bc6hReference::reference;

TEST_P(Bc6hReference, MatchesMesaBitForBit) {
    if (!reference.failure.empty()) GTEST_SKIP() << "no OpenGL reference decoder: " << reference.failure;
    const auto& [mode, variant] = GetParam();
    std::mt19937_64 rng(mode.code * 2 + (variant == bc6h::Variant::Signed));
    int reported = 0;
    for (std::size_t round = 0; round < rows_per_case; ++round) {
        const auto blocks = random_blocks(rng, mode, blocks_per_row);
        const auto expected = halftile_test::gl_decode_row(blocks, variant);
        ASSERT_EQ(expected.size(), blocks_per_row * 4 * 4 * 3) << "GL failed to decode";
        const auto ours = our_decode_row(blocks, variant);
        const std::size_t row_pitch = blocks_per_row * 4 * 3;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            // Mesa keeps the sign of a negative value whose scaled magnitude is 0 and
            // gives -0; the format's final step negates the scaled magnitude and only
            // then takes the sign, so that value is +0 (and -0 never occurs). We follow
            // the format. Reserved modes (zeros) and -inf agree with Mesa as they are.
            const auto mesa = std::bit_cast<std::uint32_t>(expected[i]);
            const auto want = mesa == negative_zero ? positive_zero : mesa;
            const auto got = std::bit_cast<std::uint32_t>(ours[i]);
            if (want == got) continue;
            const std::size_t block = (i % row_pitch) / 12;
            const std::size_t texel = (i / row_pitch) * 4 + (i % 12) / 3;
            ADD_FAILURE() << "block " << block_hex(blocks, block) << " texel " << texel << " channel " << i % 3
                          << ": mesa " << std::hex << mesa << " ours " << got;
            if (++reported == 10) return;
        }
    }
}

std::string case_name(const testing::TestParamInfo<Bc6hReference::ParamType>& info) {
    const auto& [mode, variant] = info.param;
    return std::string(mode.name) + (variant == bc6h::Variant::Signed ? "_signed" : "_unsigned");
}

INSTANTIATE_TEST_SUITE_P(AllModes, Bc6hReference,
                         testing::Combine(testing::ValuesIn(mode_codes),
                                          testing::Values(bc6h::Variant::Unsigned, bc6h::Variant::Signed)),
                         case_name);

}  // namespace
