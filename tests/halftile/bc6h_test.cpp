// Hand-built blocks whose texels follow from the format's arithmetic by hand.

#include "block_builder.hpp"
#include "halftile/bc6h.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

namespace {

using halftile_test::Block;
using halftile_test::mode11_block;
using halftile_test::mode14_block;
using halftile_test::set_bits;

std::array<float, 48> decode(const Block& block, bc6h::Variant variant) {
    std::array<float, 48> texels{};
    bc6h::decode_block(block.data(), variant, texels.data(), 12);
    return texels;
}

std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(Bc6hBlock, UnsignedEndpointsUnquantiseToTheirHalfValues) {
    // 1023 is the top code (half 0x7BFF, 65504), 0 stays 0, and 512 unquantises to
    // 32800, which scales to half 0x3E0F: 1 + 527 / 1024.
    const auto texels = decode(mode11_block(1023, 0, 512), bc6h::Variant::Unsigned);
    for (unsigned t = 0; t < 16; ++t) {
        EXPECT_EQ(texels[t * 3 + 0], 65504.0f) << t;
        EXPECT_EQ(bits_of(texels[t * 3 + 1]), 0u) << t;
        EXPECT_EQ(texels[t * 3 + 2], 1.0f + 527.0f / 1024.0f) << t;
    }
}

TEST(Bc6hBlock, IndicesWeighTheTwoEndpoints) {
    Block block = mode11_block(0, 0, 0);
    set_bits(block, 35, 10, 1023);          // second red endpoint: 0xFFFF
    set_bits(block, 68, 4, 1);              // texel 1: weight 4 of 64
    set_bits(block, 68 + 14 * 4, 4, 15);    // texel 15: weight 64 of 64
    const auto texels = decode(block, bc6h::Variant::Unsigned);
    EXPECT_EQ(bits_of(texels[0]), 0u);
    // (0xFFFF * 4 + 32) >> 6 = 4096 scales to half 0x07C0: 2^-14 * (1 + 960 / 1024)
    EXPECT_EQ(texels[1 * 3], 0x1p-14f * (1.0f + 960.0f / 1024.0f));
    EXPECT_EQ(texels[15 * 3], 65504.0f);
}

TEST(Bc6hBlock, SignedEndpointsAreSignExtended) {
    // 0x3FF is -1 in 10 bits: unquantised to -96, scaled to half 0x805D, the
    // subnormal -93 * 2^-24.
    const auto texels = decode(mode11_block(0x3FF, 0, 0), bc6h::Variant::Signed);
    EXPECT_EQ(bits_of(texels[0]), bits_of(-93.0f * 0x1p-24f));
    const auto as_unsigned = decode(mode11_block(0x3FF, 0, 0), bc6h::Variant::Unsigned);
    EXPECT_EQ(as_unsigned[0], 65504.0f);
}

struct SixteenBitCase {
    const char* name;
    std::uint32_t red;
    bc6h::Variant variant;
    std::uint32_t float_bits;
};

class Bc6hSixteenBit : public testing::TestWithParam<SixteenBitCase> {};

// Mode 14 takes 16-bit endpoints as they are, which reaches the edges of the final
// step: -1 scales to a magnitude of 0 and gives +0, never -0; -32768 gives half 0xFC00, -inf.
TEST_P(Bc6hSixteenBit, FinalStepEdges) {
    const SixteenBitCase& c = GetParam();
    const auto texels = decode(mode14_block(c.red), c.variant);
    for (unsigned t = 0; t < 16; ++t) EXPECT_EQ(bits_of(texels[t * 3]), c.float_bits) << t;
}

INSTANTIATE_TEST_SUITE_P(Cases, Bc6hSixteenBit,
                         testing::Values(SixteenBitCase{"MinusOneIsPlusZero", 0xFFFF, bc6h::Variant::Signed, 0x00000000},
                                         SixteenBitCase{"MostNegativeIsMinusInfinity", 0x8000, bc6h::Variant::Signed,
                                                        0xFF800000},
                                         SixteenBitCase{"HalfRangeUnsignedIsOneAndAHalf", 0x8000,
                                                        bc6h::Variant::Unsigned, 0x3FC00000}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct PitchCase {
    const char* name;
    std::uint8_t mode_code;
};

class Bc6hPitch : public testing::TestWithParam<PitchCase> {};

// A valid block writes its texels, a reserved one zeros, both only inside the 4 x 4
// area at the given row pitch.
TEST_P(Bc6hPitch, WritesOnlyItsFourRowsOfFourTexels) {
    Block block{};
    block.fill(0xA5);
    set_bits(block, 0, 5, GetParam().mode_code);
    constexpr std::size_t pitch = 7 * 3;
    constexpr float sentinel = -12345.0f;
    std::vector<float> buffer(pitch * 6, sentinel);
    bc6h::decode_block(block.data(), bc6h::Variant::Unsigned, buffer.data() + pitch + 3, pitch);
    const bool reserved = GetParam().mode_code >= 0x13 && (GetParam().mode_code & 3) == 3;
    for (std::size_t row = 0; row < 6; ++row)
        for (std::size_t i = 0; i < pitch; ++i) {
            const bool inside = row >= 1 && row <= 4 && i >= 3 && i < 15;
            const float value = buffer[row * pitch + i];
            if (!inside)
                EXPECT_EQ(value, sentinel) << row << "," << i;
            else if (reserved)
                EXPECT_EQ(bits_of(value), 0u) << row << "," << i;
            else
                EXPECT_TRUE(std::isfinite(value) && value >= 0.0f) << row << "," << i;
        }
}

INSTANTIATE_TEST_SUITE_P(Modes, Bc6hPitch,
                         testing::Values(PitchCase{"TwoRegions", 0x02}, PitchCase{"OneRegion", 0x0B},
                                         PitchCase{"Reserved10011", 0x13}, PitchCase{"Reserved10111", 0x17},
                                         PitchCase{"Reserved11011", 0x1B}, PitchCase{"Reserved11111", 0x1F}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
