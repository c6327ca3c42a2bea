// Morphological anti-aliasing, first step: luma edges toward the left (r) and the bottom (g)
// neighbour, where the step passes the threshold and is not much weaker than the strongest
// step around the pixel. The stencil marks what the later steps need: 2 for a pixel with an edge
// of its own (its weights are worth working out), 1 for every pixel the blend may change (its own
// edge, or a step toward its right or top neighbour that passes the threshold, which that
// neighbour's left or bottom edge needs). Any other pixel is discarded: its target was cleared
// to no edges.
#extension GL_ARB_shader_stencil_export : require
layout(binding = 0) uniform sampler2D t_source;
layout(location = 0) uniform float u_threshold;
out vec4 out_color;

float luma(ivec2 p) { return dot(texelFetch(t_source, p, 0).rgb, vec3(0.299, 0.587, 0.114)); }

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(t_source, 0) - 1;
    float m = luma(p);
    float left = abs(m - luma(ivec2(max(p.x - 1, 0), p.y)));
    float bottom = abs(m - luma(ivec2(p.x, max(p.y - 1, 0))));
    float right = abs(m - luma(ivec2(min(p.x + 1, last.x), p.y)));
    float top = abs(m - luma(ivec2(p.x, min(p.y + 1, last.y))));
    float strongest = max(max(left, bottom), max(right, top));
    vec2 edges = step(vec2(u_threshold), vec2(left, bottom)) * step(vec2(0.5 * strongest), vec2(left, bottom));
    bool own = edges != vec2(0.0);
    if (!own && max(right, top) < u_threshold) discard;
    gl_FragStencilRefARB = own ? 3 : 1;
    out_color = vec4(edges, 0.0, 1.0);
}
