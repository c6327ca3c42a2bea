// Label text in font units until the last step, which scales to pixels inside the widget's box.
#include "ngui/label_glyphs.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/numbers.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

constexpr char32_t SPACE = U' ';
constexpr float QUARTER_TURN_STEP = 0.7853982f;  // pi / 4
constexpr int GRADIENT_BANDS = 4;
// Slack in the fit tests, so a text that fits exactly is not shrunk by rounding.
constexpr float FIT_SLACK = 0.01f;

struct PlacedGlyph {
    ColouredChar character;
    GlyphMetrics metrics;
    float pen = 0;  // font units
};

struct Line {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;
};

// The text's lines, the characters without a glyph left out.
std::vector<Line> place_glyphs(std::span<const ColouredChar> chars, const FontDef& font, float extra_advance) {
    std::vector<Line> lines(1);
    float pen = 0;
    for (const ColouredChar& c : chars) {
        if (c.code == U'\n') {
            lines.back().width = pen;
            lines.emplace_back();
            pen = 0;
            continue;
        }
        const GlyphMetrics* metrics = find_glyph(font, c.code);
        if (!metrics) continue;
        lines.back().glyphs.push_back({c, *metrics, pen});
        pen += metrics->advance + extra_advance;
    }
    lines.back().width = pen;
    return lines;
}

float widest(const std::vector<Line>& lines) {
    float widest_line = 0;
    for (const Line& line : lines)
        if (!std::isnan(line.width)) widest_line = std::max(widest_line, line.width);
    return widest_line;
}

// The glyphs from `first` up to `end`, moved so that the first one starts at 0.
Line segment(const Line& line, std::size_t first, std::size_t end, float width) {
    Line out{{line.glyphs.begin() + static_cast<std::ptrdiff_t>(first), line.glyphs.begin() + static_cast<std::ptrdiff_t>(end)},
             width};
    const float start = line.glyphs[first].pen;
    for (PlacedGlyph& glyph : out.glyphs) glyph.pen -= start;
    return out;
}

// Breaks the line at its spaces so that each segment stays within `limit`, where it can; a word
// longer than the limit stays whole.
void wrap_line(const Line& line, float limit, std::vector<Line>& out) {
    if (line.glyphs.empty()) {
        out.push_back({});
        return;
    }
    std::size_t first = 0;
    std::size_t space = 0;  // the last break point after the segment's first glyph; 0 is none
    for (std::size_t i = 0; i < line.glyphs.size(); ++i) {
        const PlacedGlyph& glyph = line.glyphs[i];
        if (glyph.character.code == SPACE) {
            if (i > first) space = i;
            continue;
        }
        const float start = line.glyphs[first].pen;
        if (glyph.pen + glyph.metrics.advance - start > limit && space > first) {
            out.push_back(segment(line, first, space, line.glyphs[space].pen - start));
            first = space + 1;
        }
    }
    const PlacedGlyph& last = line.glyphs.back();
    out.push_back(segment(line, first, line.glyphs.size(), last.pen + last.metrics.advance - line.glyphs[first].pen));
}

struct Fitted {
    std::vector<Line> lines;
    float scale = 1;  // label units per font unit
};

struct Metrics {
    float font_size = 0;
    float spacing_y = 0;  // font units between lines beyond the font size
    float line_height = 0;
    glm::vec2 box{0.0f};  // label units
};

float text_height(const Metrics& m, float scale, std::size_t lines) {
    const auto count = static_cast<float>(lines);
    return scale * (count * m.font_size + (count - 1.0f) * m.spacing_y);
}

// The largest whole size that could fit the box's height: with line spacing of at least minus one
// line, more lines never take less height than one, which is the size itself.
// Sizes are at most MAX_LABEL_SIZE, so whole sizes count exactly in floats.
float first_size_to_try(float size, const Metrics& m) {
    const float rounded = std::round(size);
    if (m.spacing_y < -m.font_size || !std::isfinite(m.box.y)) return rounded;
    return std::min(rounded, std::floor(std::max(m.box.y + FIT_SLACK, 0.0f)) + 1.0f);
}

std::optional<Fitted> wrapped_to_fit(const std::vector<Line>& lines, float size, std::int32_t max_lines, const Metrics& m) {
    for (float s = first_size_to_try(size, m); s >= 1.0f; s -= 1.0f) {
        const float scale = s / m.font_size;
        std::vector<Line> wrapped;
        for (const Line& line : lines) wrap_line(line, m.box.x / scale, wrapped);
        const bool fits = widest(wrapped) * scale <= m.box.x + FIT_SLACK &&
                          text_height(m, scale, wrapped.size()) <= m.box.y + FIT_SLACK &&
                          (max_lines < 1 || wrapped.size() <= static_cast<std::size_t>(max_lines));
        if (fits) return Fitted{std::move(wrapped), scale};
    }
    return std::nullopt;
}

// A ratio that is NaN gives way to the other.
float uniform_shrink(float scale, const std::vector<Line>& lines, const Metrics& m) {
    const float by_height = m.box.y / (scale * static_cast<float>(lines.size()) * m.line_height);
    const float by_width = m.box.x / (scale * widest(lines));
    return scale * std::fmin(std::fmin(by_height, by_width), 1.0f);
}

Fitted shrunk(std::vector<Line> lines, float scale, const LabelDef& label, float size, const Metrics& m) {
    const float width = scale * widest(lines);
    const float height = scale * static_cast<float>(lines.size()) * m.line_height;
    if (label.overflow != Overflow::Shrink || !(width > 0) || !(width > m.box.x || height > m.box.y))
        return {std::move(lines), scale};
    if (label.max_lines != 1)
        if (auto fitted = wrapped_to_fit(lines, size, label.max_lines, m)) return std::move(*fitted);
    return {lines, uniform_shrink(scale, lines, m)};
}

float align_factor(Align align, float pivot_x) {
    switch (align) {
        case Align::Left: return 0.0f;
        case Align::Centre: return 0.5f;
        case Align::Right: return 1.0f;
        case Align::ByPivot: break;
    }
    return pivot_x;
}

bool is_odd_whole(float value) { return (core::saturating_cast<std::int64_t>(std::round(value)) & 1) != 0; }

// A centred line whose free space and box differ in parity sits half a glyph pixel over, and the
// box's own fraction of a pixel at the pivot is taken back, so glyphs land on whole texels.
float line_start(float box_w, float pivot_x, float align_x, float width, float scale) {
    float x = align_x * (box_w - scale * width);
    if (align_x == 0.5f && box_w > scale * width && is_odd_whole(box_w - scale * width) != is_odd_whole(box_w))
        x += 0.5f * scale;
    return x + (box_w * pivot_x - std::round(box_w * pivot_x));
}

std::vector<glm::vec2> effect_offsets(const LabelDef& label) {
    const glm::vec2 d = label.effect_dist;
    switch (label.effect) {
        case Effect::None: return {};
        case Effect::Shadow: return {d};
        case Effect::Outline: return {d, {-d.x, d.y}, {d.x, -d.y}, -d};
        case Effect::Outline8: return octant_points(d);
    }
    return {};
}

// What every glyph of the label shares.
struct QuadStyle {
    float q = 1;      // pixels per label unit
    float scale = 1;  // label units per font unit
    glm::vec2 page{0.0f};
    std::vector<glm::vec2> effects;
    Colour effect_colour{0.0f};
    std::optional<std::pair<Colour, Colour>> gradient;
};

void push_glyph(const QuadStyle& style, const PlacedGlyph& glyph, glm::vec2 at, std::vector<GlyphQuad>& out) {
    const GlyphMetrics& g = glyph.metrics;
    const float q = style.q, f = style.scale;
    const glm::vec4 rect = glm::vec4(g.x, g.y, g.width, g.height) / glm::vec4(style.page, style.page);
    for (const glm::vec2 d : style.effects)
        out.push_back({{q * (at.x + d.x), q * (at.y + d.y), q * f * g.width, q * f * g.height}, rect, style.effect_colour, 0});
    const Colour colour = glyph.character.colour;
    if (!style.gradient) {
        out.push_back({{q * at.x, q * at.y, q * f * g.width, q * f * g.height}, rect, colour, 1});
        return;
    }
    for (int band = 0; band < GRADIENT_BANDS; ++band) {
        const float t0 = static_cast<float>(band) / GRADIENT_BANDS, t1 = static_cast<float>(band + 1) / GRADIENT_BANDS;
        const Colour tint = lerp_color(style.gradient->first, style.gradient->second, (t0 + t1) / 2.0f);
        out.push_back({{q * at.x, q * (at.y + t0 * g.height * f), q * f * g.width, q * f * g.height * (t1 - t0)},
                       glm::vec4(g.x, g.y + t0 * g.height, g.width, (t1 - t0) * g.height) / glm::vec4(style.page, style.page),
                       colour * tint, 1});
    }
}

}  // namespace

std::vector<glm::vec2> octant_points(glm::vec2 distance) {
    std::vector<glm::vec2> points;
    for (int k = 0; k < 8; ++k) {
        const float angle = static_cast<float>(k) * QUARTER_TURN_STEP;
        points.emplace_back(std::cos(angle) * distance.x, std::sin(angle) * distance.y);
    }
    return points;
}

Colour lerp_color(Colour a, Colour b, float t) { return a + (b - a) * t; }

std::vector<GlyphQuad> label_quads(const LabelDef& label, const WidgetDef& widget, const FontDef& font,
                                   std::string_view text, const LabelPlacement& placement) {
    // A font without a size, or a box without a scale, would place glyphs at infinite coordinates.
    if (!(font.size > 0.0f) || !(std::abs(placement.px_per_label_unit) > 0.0f)) return {};
    const float size = std::min(label.size, MAX_LABEL_SIZE);
    const Colour& c = widget.color;
    const std::vector<ColouredChar> chars = parse_markup(text, {c.r, c.g, c.b, c.a * placement.panel_alpha});
    const float per_label_unit = font.size / std::max(size, 1.0f);
    const float q = placement.px_per_label_unit;
    const Metrics metrics{font.size, font.size * label.spacing.y / std::max(size, 1.0f), line_height(font, size, label.spacing),
                          placement.box_px / q};
    const Fitted fitted = shrunk(place_glyphs(chars, font, label.spacing.x * per_label_unit), size / font.size, label, size, metrics);
    const float f = fitted.scale;
    const glm::vec2 pivot = pivot_factors(widget.pivot);
    const float align_x = align_factor(label.align, pivot.x);
    const float top = std::round((1.0f - pivot.y) *
                                 (metrics.box.y - f * static_cast<float>(fitted.lines.size()) * metrics.line_height));
    QuadStyle style{q, f, font.page.value_or(DEFAULT_FONT_PAGE), effect_offsets(label),
                    {label.effect_color.r, label.effect_color.g, label.effect_color.b, label.effect_color.a * placement.panel_alpha},
                    std::nullopt};
    if (label.gradient) style.gradient = std::pair{label.gradient_top, label.gradient_bottom};
    std::vector<GlyphQuad> quads;
    for (std::size_t i = 0; i < fitted.lines.size(); ++i) {
        const Line& line = fitted.lines[i];
        const float x = line_start(metrics.box.x, pivot.x, align_x, line.width, f);
        for (const PlacedGlyph& glyph : line.glyphs) {
            if (glyph.metrics.width <= 0 || glyph.metrics.height <= 0) continue;
            const glm::vec2 at{f * (glyph.metrics.offset_x + glyph.pen) + x,
                               f * (glyph.metrics.offset_y + static_cast<float>(i) * metrics.line_height) + top};
            push_glyph(style, glyph, at, quads);
        }
    }
    return quads;
}

}  // namespace ngui
