// Screen-space ambient occlusion from the pre-pass: AO_SAMPLES points in the hemisphere over each
// surface, turned per pixel; a point behind the depth buffer, by less than the object thickness,
// is occluded. Written as a factor that the blend multiplies the picture by.
layout(binding = 0) uniform sampler2D t_depth;
layout(binding = 1) uniform sampler2D t_normal;
layout(location = 0) uniform mat4 u_view_from_clip;
layout(location = 4) uniform mat4 u_clip_from_view;
layout(location = 8) uniform vec2 u_radius_thickness;
out vec4 out_color;

vec3 view_position(vec2 uv, float depth) {
    vec4 v = u_view_from_clip * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    return v.xyz / v.w;
}

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 size = vec2(textureSize(t_depth, 0));
    float depth = texelFetch(t_depth, p, 0).r;
    if (depth >= 1.0) {
        out_color = vec4(1.0);
        return;
    }
    vec3 origin = view_position(gl_FragCoord.xy / size, depth);
    vec3 n = normalize(texelFetch(t_normal, p, 0).xyz);
    float turn = 6.2831853 * fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    vec3 helper = abs(n.z) < 0.9 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 t = normalize(cross(helper, n));
    vec3 b = cross(n, t);
    float occluded = 0.0;
    for (int i = 0; i < AO_SAMPLES; ++i) {
        float k = (float(i) + 0.5) / float(AO_SAMPLES);
        float angle = turn + 2.3999632 * float(i);
        float spread = sqrt(k);
        vec3 dir = t * (cos(angle) * spread) + b * (sin(angle) * spread) + n * sqrt(1.0 - k);
        vec3 point = origin + dir * (u_radius_thickness.x * mix(0.2, 1.0, k));
        vec4 clip = u_clip_from_view * vec4(point, 1.0);
        vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
        float scene = view_position(uv, texture(t_depth, uv).r).z;
        float behind = scene - point.z;
        occluded += behind > 0.02 && behind < u_radius_thickness.y + u_radius_thickness.x ? 1.0 : 0.0;
    }
    out_color = vec4(vec3(1.0 - occluded / float(AO_SAMPLES)), 1.0);
}
