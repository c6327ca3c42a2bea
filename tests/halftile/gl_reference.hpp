#pragma once
// Mesa's own BC6H decoding, reached through a headless OpenGL context, as an
// independent reference for our decoder.

#include "halftile/bc6h.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace halftile_test {

struct GlReference {
    void* display = nullptr;
    void* context = nullptr;
    std::string failure;  // why no context could be made; empty when it works
};

GlReference open_gl_reference();
void close_gl_reference(GlReference& reference);

// Decodes `blocks` (16 bytes each) laid out as one row of blocks with the context of
// open_gl_reference current; returns the 4 rows of 4 * block count RGB float texels,
// or nothing when GL reports an error.
std::vector<float> gl_decode_row(const std::vector<std::uint8_t>& blocks, bc6h::Variant variant);

}  // namespace halftile_test
