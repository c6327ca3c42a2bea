// The bloom chain's first level: the scene at the level's size (four bilinear taps), only what
// passes the threshold, with a soft knee below it.
layout(binding = 0) uniform sampler2D t_source;
layout(location = 0) uniform vec2 u_threshold;  // threshold, knee width
layout(location = 15) uniform vec2 u_target_texel;  // 1 / the written level's size
out vec4 out_color;

void main() {
    vec2 uv = gl_FragCoord.xy * u_target_texel;
    vec2 d = 0.25 * u_target_texel;
    vec3 c = 0.25 * (texture(t_source, uv + vec2(-d.x, -d.y)).rgb + texture(t_source, uv + vec2(d.x, -d.y)).rgb +
                     texture(t_source, uv + vec2(-d.x, d.y)).rgb + texture(t_source, uv + vec2(d.x, d.y)).rgb);
    c = max(c, vec3(0.0));
    float l = max(c.r, max(c.g, c.b));
    float knee = u_threshold.y;
    float soft = clamp(l - u_threshold.x + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 1e-5);
    out_color = vec4(c * (max(soft, l - u_threshold.x) / max(l, 1e-5)), 1.0);
}
