// Arbitrary bytes as BC6H blocks of both variants: decoding must never crash or hit UB.

#include "halftile/bc6h.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly one block of texels, so any write past the 4 x 4 area hits the redzone.
    std::array<float, 4 * 4 * 3> texels{};
    for (std::size_t offset = 0; offset + bc6h::block_bytes <= size; offset += bc6h::block_bytes) {
        bc6h::decode_block(data + offset, bc6h::Variant::Unsigned, texels.data(), 4 * 3);
        bc6h::decode_block(data + offset, bc6h::Variant::Signed, texels.data(), 4 * 3);
    }
    return 0;
}
