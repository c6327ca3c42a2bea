// One step down the bloom chain: five bilinear taps of the level above, which cover its 4 x 4
// texels around the written one.
layout(binding = 0) uniform sampler2D t_source;
layout(location = 15) uniform vec2 u_target_texel;
out vec4 out_color;

void main() {
    vec2 uv = gl_FragCoord.xy * u_target_texel;
    vec2 d = 0.5 * u_target_texel;
    vec3 c = 0.5 * texture(t_source, uv).rgb;
    c += 0.125 * (texture(t_source, uv + vec2(-d.x, -d.y)).rgb + texture(t_source, uv + vec2(d.x, -d.y)).rgb +
                  texture(t_source, uv + vec2(-d.x, d.y)).rgb + texture(t_source, uv + vec2(d.x, d.y)).rgb);
    out_color = vec4(c, 1.0);
}
