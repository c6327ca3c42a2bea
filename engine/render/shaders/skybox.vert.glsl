#version 450 core
// The sky at the far plane: where depth still holds the clear value, nothing opaque covers it.
// The direction is affine in the clip position, so it is interpolated, not made per pixel.
uniform mat4 u_direction_from_clip;  // the view's rotation and projection inverted, then the sky's turn
out vec4 v_direction;
void main() {
    vec2 clip = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    v_direction = u_direction_from_clip * vec4(clip, 0.0, 1.0);
    gl_Position = vec4(clip, 1.0, 1.0);
}
