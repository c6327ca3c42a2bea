// Markup parsing and measuring, in font units.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/utf8.hpp"
#include "ngui/ngui.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

std::u32string decode(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto step = core::utf8::decode(text, at);
        out.push_back(step.code);
        at += step.size;
    }
    return out;
}

std::optional<int> hex_value(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
    return std::nullopt;
}

std::optional<glm::vec4> colour_tag(std::u32string_view tag) {
    if (tag.size() != 6) return std::nullopt;
    std::array<int, 6> digits{};
    for (std::size_t i = 0; i < 6; ++i) {
        const auto digit = hex_value(tag[i]);
        if (!digit) return std::nullopt;
        digits[i] = *digit;
    }
    const auto channel = [&](std::size_t first) { return static_cast<float>(digits[first] * 16 + digits[first + 1]) / 255.0f; };
    return glm::vec4(channel(0), channel(2), channel(4), 1.0f);
}

// Style tags the runtime does not draw (bold, url, ...): they vanish from the text.
bool is_dropped_tag(std::u32string_view tag) {
    tag.remove_prefix(std::min(tag.find_first_not_of(U'/'), tag.size()));
    constexpr std::array<std::u32string_view, 7> styles{U"b", U"i", U"u", U"s", U"c", U"sub", U"sup"};
    if (std::find(styles.begin(), styles.end(), tag) != styles.end()) return true;
    return tag.size() >= 3 && tag.starts_with(U"url");
}

float spacing_in_font_units(const FontDef& font, float label_size, float spacing) {
    return spacing * font.size / std::max(label_size, 1.0f);
}

}  // namespace

std::vector<ColouredChar> parse_markup(std::string_view text, glm::vec4 default_colour) {
    const std::u32string chars = decode(text);
    const std::u32string_view all(chars);
    std::vector<glm::vec4> colours{default_colour};
    std::vector<ColouredChar> out;
    // The first "]" at or after a position serves every "[" before it, so the text is searched
    // once, however many brackets it holds.
    std::size_t close = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == U'[') {
            if (close != std::u32string_view::npos && close <= i) close = all.find(U']', i + 1);
            if (close != std::u32string_view::npos) {
                const std::u32string_view tag = all.substr(i + 1, close - i - 1);
                bool consumed = true;
                if (tag == U"-") {
                    if (colours.size() > 1) colours.pop_back();
                } else if (const auto colour = colour_tag(tag)) {
                    colours.push_back(*colour);
                } else {
                    consumed = is_dropped_tag(tag);
                }
                if (consumed) {
                    i = close;
                    continue;
                }
            }
        }
        out.push_back({all[i], colours.back()});
    }
    return out;
}

const GlyphMetrics* find_glyph(const FontDef& font, char32_t code) {
    if (auto glyph = font.glyphs.find(std::to_string(static_cast<std::uint32_t>(code))); glyph != font.glyphs.end())
        return &glyph->second;
    if (code < U'a' || code > U'z') return nullptr;
    const auto capital = font.glyphs.find(std::to_string(static_cast<std::uint32_t>(code - U'a' + U'A')));
    return capital == font.glyphs.end() ? nullptr : &capital->second;
}

TextMeasure measure_text(std::span<const ColouredChar> text, const FontDef& font, float label_size, glm::vec2 spacing) {
    const float extra = spacing_in_font_units(font, label_size, spacing.x);
    TextMeasure measure;
    measure.line_widths.push_back(0.0f);
    for (const ColouredChar& c : text) {
        if (c.code == U'\n') {
            measure.line_widths.push_back(0.0f);
            continue;
        }
        if (const GlyphMetrics* glyph = find_glyph(font, c.code)) measure.line_widths.back() += glyph->advance + extra;
    }
    measure.lines = measure.line_widths.size();
    for (const float width : measure.line_widths)
        if (!std::isnan(width)) measure.max_width = std::max(measure.max_width, width);
    return measure;
}

float line_height(const FontDef& font, float label_size, glm::vec2 spacing) {
    return font.size + spacing_in_font_units(font, label_size, spacing.y);
}

}  // namespace ngui
