#pragma once
// A label's text as glyph quads: lines, shrinking and wrapping, alignment with its pixel snapping,
// effect copies and gradient bands. Plain data in, quads out; the widget drawing spawns them.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "ngui/ngui.hpp"

namespace ngui {

// Labels larger than this draw at this size: a shrink loop over an absurd size would stall the
// frame, and no screen is that tall.
inline constexpr float MAX_LABEL_SIZE = 4096.0f;

// One quad of a label, in pixels inside the widget's box (y down).
struct GlyphQuad {
    glm::vec4 pixels{0.0f};  // left, top, width, height
    glm::vec4 rect{0.0f};    // x, y, width, height of the glyph as fractions of the font page
    Colour colour{1.0f};     // sRGB tint
    std::int32_t local_z = 1;  // 0 for effect copies, under their glyph
};

// What the label's drawing reads besides its records.
struct LabelPlacement {
    glm::vec2 box_px{0.0f};     // the widget box's pixel width and height
    float px_per_label_unit = 1;  // px_per_unit times the node's vertical net scale
    float panel_alpha = 1;
};

// The eight points round an ellipse of radii (dx, dy), starting at (dx, 0) and turning by an
// eighth each.
std::vector<glm::vec2> octant_points(glm::vec2 distance);

Colour lerp_color(Colour a, Colour b, float t);

// The quads of the text in the order they are drawn: per glyph its effect copies, then the glyph
// (four bands with a gradient).
std::vector<GlyphQuad> label_quads(const LabelDef& label, const WidgetDef& widget, const FontDef& font,
                                   std::string_view text, const LabelPlacement& placement);

}  // namespace ngui
