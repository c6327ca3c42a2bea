#pragma once
// Label markup (colour tags and dropped style tags) and the glyph metrics of bitmap fonts.
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "ngui/companion_files.hpp"

namespace ngui {

struct ColouredChar {
    char32_t code = 0;
    glm::vec4 colour{1.0f};  // sRGB
    bool operator==(const ColouredChar&) const = default;
};

// The characters of a label text (UTF-8) with the colour that its tags give each of them.
std::vector<ColouredChar> parse_markup(std::string_view text, glm::vec4 default_colour);

// The character's glyph; a missing lower-case ASCII letter falls back to its capital.
const GlyphMetrics* find_glyph(const FontDef& font, char32_t code);

struct TextMeasure {
    std::size_t lines = 1;
    std::vector<float> line_widths;  // font units, one per line
    float max_width = 0.0f;
};

// Widths in font units; `spacing` is in label units and `label_size` the label's size.
TextMeasure measure_text(std::span<const ColouredChar> text, const FontDef& font, float label_size, glm::vec2 spacing);

// The distance between two lines' tops in font units.
float line_height(const FontDef& font, float label_size, glm::vec2 spacing);

}  // namespace ngui
