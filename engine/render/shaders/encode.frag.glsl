#version 450 core
layout(binding = 0) uniform sampler2D t_hdr;
uniform int u_tonemapping;  // 0 none, 1 Reinhard, 2 ACES fitted
out vec4 out_color;

vec3 encode_srgb(vec3 c) {
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, vec3(lessThanEqual(c, vec3(0.0031308))));
}

void main() {
    vec3 c = max(texelFetch(t_hdr, ivec2(gl_FragCoord.xy), 0).rgb, vec3(0.0));
    if (u_tonemapping == 1) c = c / (1.0 + c);
    else if (u_tonemapping == 2) c = (c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14);
    out_color = vec4(encode_srgb(clamp(c, 0.0, 1.0)), 1.0);
}
