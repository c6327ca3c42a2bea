// The forward and the shadow programs' vertex stage, with SKINNED or without.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv0;
layout(location = 3) in vec2 a_uv1;
#ifdef SKINNED
layout(location = 4) in uvec4 a_joints;
layout(location = 5) in vec4 a_weights;
layout(std430, binding = 2) readonly buffer Joints { mat4 joints[]; };
uniform int u_joint_offset;
#endif
uniform mat4 u_model;
uniform mat3 u_normal_matrix;

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv0;
out vec2 v_uv1;

void main() {
#ifdef SKINNED
    // Joint matrices are already in world space (joint transform times inverse bind).
    mat4 skin = a_weights.x * joints[u_joint_offset + int(a_joints.x)]
              + a_weights.y * joints[u_joint_offset + int(a_joints.y)]
              + a_weights.z * joints[u_joint_offset + int(a_joints.z)]
              + a_weights.w * joints[u_joint_offset + int(a_joints.w)];
    vec4 world = skin * vec4(a_position, 1.0);
    v_normal = mat3(skin) * a_normal;
#else
    vec4 world = u_model * vec4(a_position, 1.0);
    v_normal = u_normal_matrix * a_normal;
#endif
    v_world = world.xyz;
    v_uv0 = a_uv0;
    v_uv1 = a_uv1;
    gl_Position = view_projection * world;
}
