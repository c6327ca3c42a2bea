// Morphological anti-aliasing, last step: each pixel mixes in its neighbours across the edges it
// shares with them, by the weights of those edges.
layout(binding = 0) uniform sampler2D t_source;
layout(binding = 1) uniform sampler2D t_weights;
out vec4 out_color;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(t_source, 0) - 1;
    ivec2 right = ivec2(min(p.x + 1, last.x), p.y);
    ivec2 top = ivec2(p.x, min(p.y + 1, last.y));
    vec2 own = texelFetch(t_weights, p, 0).rg;
    float w_left = own.r, w_bottom = own.g;
    float w_right = texelFetch(t_weights, right, 0).r;
    float w_top = texelFetch(t_weights, top, 0).g;
    vec3 c = texelFetch(t_source, p, 0).rgb * (1.0 - w_left - w_bottom - w_right - w_top);
    c += w_left * texelFetch(t_source, ivec2(max(p.x - 1, 0), p.y), 0).rgb;
    c += w_bottom * texelFetch(t_source, ivec2(p.x, max(p.y - 1, 0)), 0).rgb;
    c += w_right * texelFetch(t_source, right, 0).rgb;
    c += w_top * texelFetch(t_source, top, 0).rgb;
    out_color = vec4(c, 1.0);
}
