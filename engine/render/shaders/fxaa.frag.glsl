// Fast approximate anti-aliasing over the encoded picture: where the local contrast of luma
// passes the thresholds, the pixel is blended along the edge's direction.
layout(binding = 0) uniform sampler2D t_source;
layout(location = 0) uniform vec2 u_thresholds;  // edge threshold (relative), minimum (absolute)
out vec4 out_color;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    vec2 texel = 1.0 / vec2(textureSize(t_source, 0));
    vec2 uv = gl_FragCoord.xy * texel;
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(t_source, 0) - 1;
    vec3 center = texelFetch(t_source, p, 0).rgb;
    float m = luma(center);
    // Whole texels: fetched, not filtered.
    float nw = luma(texelFetch(t_source, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float ne = luma(texelFetch(t_source, clamp(p + ivec2(1, 1), ivec2(0), last), 0).rgb);
    float sw = luma(texelFetch(t_source, clamp(p + ivec2(-1, -1), ivec2(0), last), 0).rgb);
    float se = luma(texelFetch(t_source, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb);
    float low = min(m, min(min(nw, ne), min(sw, se)));
    float high = max(m, max(max(nw, ne), max(sw, se)));
    if (high - low < max(u_thresholds.y, high * u_thresholds.x)) {
        out_color = vec4(center, 1.0);
        return;
    }
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * texel;
    vec3 near = 0.5 * (texture(t_source, uv - dir / 6.0).rgb + texture(t_source, uv + dir / 6.0).rgb);
    vec3 far = 0.5 * near + 0.25 * (texture(t_source, uv - dir * 0.5).rgb + texture(t_source, uv + dir * 0.5).rgb);
    float far_luma = luma(far);
    out_color = vec4(far_luma < low || far_luma > high ? near : far, 1.0);
}
