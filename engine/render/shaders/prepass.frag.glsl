// The depth, normal and velocity pre-pass of a view's opaque draws, for ambient occlusion and
// motion blur; after the forward vertex stage.
layout(location = 20) uniform mat3 u_view_rotation;
layout(location = 21) uniform mat4 u_clip_from_world;           // this frame, without jitter
layout(location = 25) uniform mat4 u_previous_clip_from_world;  // last frame, this draw's motion included
in vec3 v_world;
in vec3 v_normal;
layout(location = 0) out vec4 out_normal;
layout(location = 1) out vec2 out_velocity;

void main() {
    vec3 n = normalize(u_view_rotation * v_normal);
    out_normal = vec4(gl_FrontFacing ? n : -n, 1.0);
    vec4 now = u_clip_from_world * vec4(v_world, 1.0);
    vec4 before = u_previous_clip_from_world * vec4(v_world, 1.0);
    out_velocity = 0.5 * (now.xy / now.w - before.xy / before.w);
}
