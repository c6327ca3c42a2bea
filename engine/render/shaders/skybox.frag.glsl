#version 450 core
layout(binding = 0) uniform samplerCube t_sky;
uniform float u_brightness;
in vec4 v_direction;
out vec4 out_color;
void main() {
    out_color = vec4(texture(t_sky, v_direction.xyz / v_direction.w).rgb * u_brightness, 1.0);
}
