#include "engine/ui/ui_shaders.hpp"

namespace quill::ui::shaders {
namespace {

// What the vertex stage hands on, read by the UI's own and the materials' fragment stages.
constexpr std::string_view FRAGMENT_INPUTS = R"(in vec2 v_local;
in vec2 v_uv;
in vec4 v_color;
flat in int v_fill;
flat in int v_gradient;
flat in vec4 v_tile_rect;
out vec4 frag_color;
)";

}  // namespace

std::string_view ui_vertex() {
    return R"(#version 450 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 local;
layout(location = 2) in vec2 uv;
layout(location = 3) in float fill;
layout(location = 4) in float gradient;
layout(location = 5) in vec4 color;
layout(location = 6) in vec4 tile_rect;
uniform vec2 viewport;
out vec2 v_local;
out vec2 v_uv;
out vec4 v_color;
flat out int v_fill;
flat out int v_gradient;
flat out vec4 v_tile_rect;
void main() {
    vec2 ndc = position / viewport * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    v_local = local;
    v_uv = uv;
    v_color = color;
    v_fill = int(fill + 0.5);
    v_gradient = int(gradient + 0.5);
    v_tile_rect = tile_rect;
}
)";
}

std::string ui_fragment() {
    return std::string(R"(#version 450 core
)") + std::string(FRAGMENT_INPUTS) + R"(
const int SOLID = 0, IMAGE = 1, TILED_IMAGE = 2, GRADIENT = 3, GLYPH = 4;
struct Gradient {
    vec4 colors[4];
    vec4 at;
    vec4 shape;  // kind (0 linear, 1 radial), stop count, radians, radius
    vec4 frame;  // centre in the box, box size
};
layout(std430, binding = 0) readonly buffer Gradients { Gradient gradients[]; };
layout(binding = 0) uniform sampler2D image;

vec4 gradient_color(Gradient g, vec2 p) {
    float t;
    if (g.shape.x < 0.5) {
        vec2 direction = vec2(sin(g.shape.z), cos(g.shape.z));
        float span = abs(g.frame.z * direction.x) + abs(g.frame.w * direction.y);
        t = dot(p - 0.5 * g.frame.zw, direction) / max(span, 1e-6) + 0.5;
    } else {
        float radius = g.shape.w * 0.5 * length(g.frame.zw);
        t = length(p - g.frame.xy) / max(radius, 1e-6);
    }
    vec4 c = g.colors[0];
    for (int i = 1; i < int(g.shape.y); ++i)
        c = mix(c, g.colors[i], clamp((t - g.at[i - 1]) / max(g.at[i] - g.at[i - 1], 1e-6), 0.0, 1.0));
    return c;
}

void main() {
    vec4 c = v_color;
    if (v_fill == IMAGE) {
        c *= texture(image, v_uv);
    } else if (v_fill == TILED_IMAGE) {
        // Gradients of the unwrapped coordinates, so the wrap inside the sub-image leaves no seam.
        vec2 at = v_tile_rect.xy + fract(v_uv) * v_tile_rect.zw;
        c *= textureGrad(image, at, dFdx(v_uv) * v_tile_rect.zw, dFdy(v_uv) * v_tile_rect.zw);
    } else if (v_fill == GRADIENT) {
        c *= gradient_color(gradients[v_gradient], v_local);
    } else if (v_fill == GLYPH) {
        c.a *= texture(image, v_uv).r;
    }
    frag_color = vec4(c.rgb * c.a, c.a);
}
)";
}

std::string material_fragment(std::string_view code) {
    std::string source = std::string(R"(#version 450 core
)") + std::string(FRAGMENT_INPUTS) + R"(
struct MaterialParams { vec4 values[4]; };
layout(std430, binding = 1) readonly buffer Materials { MaterialParams materials[]; };
layout(binding = 0) uniform sampler2D material_image;
vec4 material_param(int i) { return materials[v_gradient].values[i]; }
#line 1
)";
    source += code;
    source += R"(
void main() {
    vec4 c = ui_material(v_uv, v_color);
    frag_color = vec4(c.rgb * c.a, c.a);
}
)";
    return source;
}

}  // namespace quill::ui::shaders
