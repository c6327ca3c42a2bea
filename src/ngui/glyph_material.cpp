// The glyph shader and its CPU mirror, which the tests hold the GPU to.
#include "ngui/glyph_material.hpp"

#include <algorithm>
#include <cmath>

#include "shell/engine.hpp"

namespace ngui {

// Defined in the file the build writes from shaders/glyph.glsl.
namespace shaders {
extern const std::string_view glyph;
}  // namespace shaders

namespace {

constexpr float GAMMA = 2.2f;
// Below this distance from the background the correction divides by almost nothing: keep the alpha.
constexpr float FLAT_THRESHOLD = 0.02f;
constexpr glm::vec3 LUMINANCE{0.2126f, 0.7152f, 0.0722f};

float to_lin(float v) { return std::pow(std::max(v, 0.0f), GAMMA); }
float to_gamma(float v) { return std::pow(std::max(v, 0.0f), 1.0f / GAMMA); }

}  // namespace

std::string_view glyph_shader() { return shaders::glyph; }

ui::UiMaterial glyph_ui_material(const GlyphMaterial& material) {
    static const ui::MaterialCode code{std::string(shaders::glyph)};
    const glm::vec4& color = material.glyph.color;
    const glm::vec4 color_linear{to_lin(color.r), to_lin(color.g), to_lin(color.b), 0.0f};
    return ui::UiMaterial{.fragment = code,
                                 .params = {material.glyph.rect, color, color_linear, glm::vec4(0.0f)},
                                 .tint_srgb = glm::vec4(1.0f),
                                 .image = material.page};
}

glm::vec4 glyph_fragment(glm::vec4 sample, glm::vec4 color) {
    const glm::vec3 c = glm::vec3(to_gamma(sample.r), to_gamma(sample.g), to_gamma(sample.b)) * glm::vec3(color);
    const float a = sample.a * color.a;
    const float l = c.r * LUMINANCE.r + c.g * LUMINANCE.g + c.b * LUMINANCE.b;
    const float d = to_lin(l) - to_lin(GLYPH_BG);
    float out_a = a;
    if (std::abs(d) >= FLAT_THRESHOLD) out_a = std::clamp((to_lin(a * l + (1.0f - a) * GLYPH_BG) - to_lin(GLYPH_BG)) / d, 0.0f, 1.0f);
    return {to_lin(c.r), to_lin(c.g), to_lin(c.b), out_a};
}

}  // namespace ngui
