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
