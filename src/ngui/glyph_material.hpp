#pragma once
// The glyph material: one rectangle of a bitmap-font page, tinted, drawn by the UI pass with a
// fragment stage of its own. The exported screens blended in gamma space; the UI blends in linear
// light, so the shader filters the page first and then corrects the filtered coverage, which a
// per-texel correction before filtering cannot do (its glyph edges come out too bright).
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/ui/ui.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"

namespace ngui {

// The background level, in gamma space, that the coverage correction assumes.
inline constexpr float GLYPH_BG = 0.02f;

// The block the shader reads: two vectors of four floats.
struct Glyph {
    glm::vec4 rect{0.0f};   // x, y (top-left, v down), width, height as fractions of the page
    glm::vec4 color{1.0f};  // sRGB red, green, blue and alpha
    bool operator==(const Glyph&) const = default;
};

// The page is an sRGB-encoded image, so sampling gives linear values; it keeps the sampler it was
// loaded with.
struct GlyphMaterial {
    Glyph glyph;
    ImageHandle page;
};

// The shader's fragment code for the UI pass: the block's rect and color are material parameters
// 0 and 1, the page is the material image.
std::string_view glyph_shader();

// The UI material node that draws the glyph.
ui::UiMaterial glyph_ui_material(const GlyphMaterial& material);

// What the shader gives for one filtered page sample (linear colour, coverage) and the block's
// color: linear colour and the corrected alpha, blended as straight alpha.
glm::vec4 glyph_fragment(glm::vec4 sample, glm::vec4 color);

}  // namespace ngui
