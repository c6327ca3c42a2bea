// Temporal anti-aliasing: the history, found where this pixel's surface was last frame (from its
// depth), held to the colours around the pixel now and blended with the new jittered sample.
// Writes the picture and the next frame's history alike.
layout(binding = 0) uniform sampler2D t_current;
layout(binding = 1) uniform sampler2D t_history;
layout(binding = 2) uniform sampler2D t_depth;
layout(location = 0) uniform mat4 u_previous_from_clip;  // last frame's clip space from this one's
layout(location = 4) uniform float u_current_weight;     // 1 starts a fresh history
layout(location = 0) out vec4 out_color;
layout(location = 1) out vec4 out_history;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 size = vec2(textureSize(t_current, 0));
    vec3 current = texelFetch(t_current, p, 0).rgb;
    vec3 low = current, high = current;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            vec3 c = texelFetch(t_current, clamp(p + ivec2(x, y), ivec2(0), ivec2(size) - 1), 0).rgb;
            low = min(low, c);
            high = max(high, c);
        }
    vec2 uv = gl_FragCoord.xy / size;
    float depth = texelFetch(t_depth, p, 0).r;
    vec4 previous = u_previous_from_clip * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    vec2 previous_uv = previous.xy / previous.w * 0.5 + 0.5;
    float weight = u_current_weight;
    if (any(lessThan(previous_uv, vec2(0.0))) || any(greaterThan(previous_uv, vec2(1.0)))) weight = 1.0;
    vec3 history = clamp(texture(t_history, previous_uv).rgb, low, high);
    vec3 c = mix(history, current, weight);
    out_color = vec4(c, 1.0);
    out_history = vec4(c, 1.0);
}
