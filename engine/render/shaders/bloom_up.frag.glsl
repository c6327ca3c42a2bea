// One step up the bloom chain: a tent of the smaller level, added to the written one with the
// blend's constant weight.
layout(binding = 0) uniform sampler2D t_source;
layout(location = 0) uniform vec2 u_scale;  // the bloom's spread along x and y
layout(location = 15) uniform vec2 u_target_texel;
out vec4 out_color;

void main() {
    vec2 uv = gl_FragCoord.xy * u_target_texel;
    vec2 d = u_target_texel * u_scale;
    vec3 c = 0.25 * texture(t_source, uv).rgb;
    c += 0.125 * (texture(t_source, uv + vec2(-d.x, 0.0)).rgb + texture(t_source, uv + vec2(d.x, 0.0)).rgb +
                  texture(t_source, uv + vec2(0.0, -d.y)).rgb + texture(t_source, uv + vec2(0.0, d.y)).rgb);
    c += 0.0625 * (texture(t_source, uv + vec2(-d.x, -d.y)).rgb + texture(t_source, uv + vec2(d.x, -d.y)).rgb +
                   texture(t_source, uv + vec2(-d.x, d.y)).rgb + texture(t_source, uv + vec2(d.x, d.y)).rgb);
    out_color = vec4(c, 1.0);
}
