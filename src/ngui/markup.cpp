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

// The characters of a run without tags, decoded, in one colour.
void append_plain(std::string_view run, glm::vec4 colour, std::vector<ColouredChar>& out) {
    for (std::size_t at = 0; at < run.size();) {
        const auto step = core::utf8::decode(run, at);
        out.push_back({step.code, colour});
        at += step.size;
    }
}

std::optional<int> hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

std::optional<glm::vec4> colour_tag(std::string_view tag) {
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
bool is_dropped_tag(std::string_view tag) {
    tag.remove_prefix(std::min(tag.find_first_not_of('/'), tag.size()));
    constexpr std::array<std::string_view, 7> styles{"b", "i", "u", "s", "c", "sub", "sup"};
    if (std::find(styles.begin(), styles.end(), tag) != styles.end()) return true;
    return tag.starts_with("url");
}

float spacing_in_font_units(const FontDef& font, float label_size, float spacing) {
    return spacing * font.size / std::max(label_size, 1.0f);
}

}  // namespace

std::vector<ColouredChar> parse_markup(std::string_view text, glm::vec4 default_colour) {
    std::vector<glm::vec4> colours{default_colour};
    std::vector<ColouredChar> out;
    out.reserve(text.size());  // at most one character a byte
    // Brackets are ASCII and never part of a longer UTF-8 sequence, so tags are found among the
    // bytes and only the runs between them are decoded. The first "]" at or after a position
    // serves every "[" before it, so the text is searched once, however many brackets it holds.
    std::size_t close = 0;
    std::size_t plain = 0;  // where the run not yet appended starts
    for (std::size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', open + 1)) {
        if (close <= open) close = text.find(']', open + 1);
        if (close == std::string_view::npos) break;  // no tag from here on
        const std::string_view tag = text.substr(open + 1, close - open - 1);
        const bool pop = tag == "-";
        const auto colour = pop ? std::nullopt : colour_tag(tag);
        if (!pop && !colour && !is_dropped_tag(tag)) continue;  // the "[" is text
        append_plain(text.substr(plain, open - plain), colours.back(), out);
        if (pop && colours.size() > 1) colours.pop_back();
        if (colour) colours.push_back(*colour);
        plain = close + 1;
        open = close;
    }
    append_plain(text.substr(plain), colours.back(), out);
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
