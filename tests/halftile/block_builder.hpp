#pragma once
// Writes bit fields into a 16-byte block, so tests can spell out a block by its layout.

#include <array>
#include <cstdint>

namespace halftile_test {

using Block = std::array<std::uint8_t, 16>;

inline void set_bits(Block& block, unsigned first, unsigned length, std::uint32_t value) {
    for (unsigned i = 0; i < length; ++i) {
        const unsigned bit = first + i;
        const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
        if ((value >> i) & 1u)
            block[bit / 8] |= mask;
        else
            block[bit / 8] &= static_cast<std::uint8_t>(~mask);
    }
}

// Mode 11 (code 00011, one region, 10-bit endpoints stored as they are): both
// endpoints and all indices zero unless set afterwards.
inline Block mode11_block(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    Block block{};
    set_bits(block, 0, 5, 0x03);
    set_bits(block, 5, 10, red);
    set_bits(block, 15, 10, green);
    set_bits(block, 25, 10, blue);
    return block;
}

// Mode 14 (code 01111, one region, 16-bit base endpoint): the base red is stored as
// bits 0-9 at block bit 5 and bits 15 down to 10 at block bits 39-44.
inline Block mode14_block(std::uint32_t red) {
    Block block{};
    set_bits(block, 0, 5, 0x0F);
    set_bits(block, 5, 10, red & 0x3FF);
    for (unsigned i = 0; i < 6; ++i) set_bits(block, 39 + i, 1, (red >> (15 - i)) & 1u);
    return block;
}

}  // namespace halftile_test
