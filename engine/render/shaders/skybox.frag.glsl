#version 450 core
layout(binding = 0) uniform samplerCube t_sky;
uniform mat4 u_direction_from_clip;  // the view's rotation and projection inverted, then the sky's turn
uniform float u_brightness;
in vec2 v_clip;
out vec4 out_color;
void main() {
    vec4 p = u_direction_from_clip * vec4(v_clip, 0.0, 1.0);
    out_color = vec4(texture(t_sky, p.xyz / p.w).rgb * u_brightness, 1.0);
}
