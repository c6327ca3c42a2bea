#pragma once
// BC6H block decoder: one 16-byte block into 4 x 4 RGB texels as 32-bit floats.

#include <cstddef>
#include <cstdint>

namespace bc6h {

enum class Variant : std::uint8_t { Unsigned, Signed };

inline constexpr std::size_t block_bytes = 16;
inline constexpr std::size_t block_side = 4;

// Writes 4 rows of 4 texels (red, green, blue) starting at `texels`; rows are
// `row_pitch` floats apart. Reserved modes decode to zeros.
void decode_block(const std::uint8_t* block, Variant variant, float* texels, std::size_t row_pitch);

}  // namespace bc6h
