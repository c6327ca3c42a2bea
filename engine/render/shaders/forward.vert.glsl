// The forward and the shadow programs' vertex stage, with SKINNED or without. What is affine in
// the world position or the texture coordinates is computed here and interpolated: llvmpipe would
// otherwise repeat it for every pixel. Outputs a program's fragment stage does not read are left
// out when it is linked.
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
uniform mat3 u_uv_transform;
uniform vec4 u_lightmap_rect;  // min uv, max uv

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;           // the material's texture coordinates, transformed
out vec2 v_lightmap_uv;  // within the lightmap's rectangle
out vec3 v_volume;       // in the probe volume's unit cube, from its corner
out vec3 v_shadow;       // in the shadow map, pushed toward the light by the depth bias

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
    v_uv = (u_uv_transform * vec3(a_uv0, 1.0)).xy;
    v_lightmap_uv = mix(u_lightmap_rect.xy, u_lightmap_rect.zw, a_uv1);
    v_volume = (volume_from_world * world).xyz + 0.5;
    vec3 to_light = -directional[max(counts.y, 0)].direction.xyz;
    v_shadow = (shadow_from_world * vec4(world.xyz + to_light * shadow_params.x, 1.0)).xyz;
    gl_Position = view_projection * world;
}
