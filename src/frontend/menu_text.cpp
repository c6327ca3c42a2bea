/*
 * Measures a text by laying out each newline-separated line, keeping the rightmost glyph edge and
 * multiplying the line count by the atlas's line height.
 */
#include "frontend/menu_text.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace menu {

glm::vec2 measure_text(quill::ui::FontLibrary& fonts, const quill::ui::Text& text) {
    auto* atlas = fonts.atlas(text.font, text.size);
    if (!atlas) return {0.0f, text.size};
    float width = 0.0f;
    std::size_t lines = 1;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.value.find('\n', start);
        // On the last line end is npos, and substr cuts the oversized length to what remains.
        for (const auto& glyph : fonts.lay_out(*atlas, std::string_view(text.value).substr(start, end - start)))
            width = std::max(width, glyph.max.x);
        if (end == std::string::npos) break;
        start = end + 1;
        ++lines;
    }
    return {width, static_cast<float>(lines) * atlas->line_height};
}

}  // namespace menu
