#version 450 core
// The sky at the far plane: where depth still holds the clear value, nothing opaque covers it.
out vec2 v_clip;
void main() {
    v_clip = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(v_clip, 1.0, 1.0);
}
