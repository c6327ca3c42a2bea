#include "engine/render/shader_sources.hpp"

namespace quill::render::shaders {
namespace {

// The frame's uniform block, shared by the forward and the encode programs; mirrored by
// FrameUniforms in gpu_layout.hpp (std140).
constexpr std::string_view FRAME_BLOCK = R"(
struct DirectionalLight {
    vec4 direction;  // xyz: the way the light travels
    vec4 color;      // rgb: colour times lux; w: 1 when it lights lightmapped diffuse
};
layout(std140, binding = 0) uniform FrameData {
    mat4 view_projection;
    mat4 shadow_from_world;  // into 0..1 shadow-map coordinates
    mat4 volume_from_world;  // into the probe volume's unit cube
    vec4 camera_position;    // w: exposure factor
    vec4 ambient;            // rgb: colour times brightness; w: 1 when it lights lightmapped meshes
    vec4 fog_color;          // rgb linear, a strength
    vec4 fog_glow;           // rgb times alpha of the glow toward directional lights; w exponent
    vec4 fog_params;         // x: 0 off, 1 linear, 2 exponential, 3 exponential squared; y start; z end; w density
    vec4 shadow_params;      // x depth bias (m), y normal bias (texels), z texel size (m), w 1 when on
    vec4 volume_params;      // x 1 when on, y intensity, z 1 when it lights lightmapped meshes
    ivec4 volume_size;       // probes along x, y, z
    ivec4 counts;            // x directional lights, y the shadowed one (-1 none)
    DirectionalLight directional[4];
};
)";

constexpr std::string_view VERTEX_BODY = R"(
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
)";

constexpr std::string_view FRAGMENT_BODY = R"(
struct LocalLight {
    vec4 position_range;  // xyz, w: 1 / range squared
    vec4 color;           // rgb: colour times candela; w: 1 when it lights lightmapped diffuse
    vec4 direction;       // xyz: spot axis (the way the light travels); w: 1 spot, 0 point
    vec4 cone;            // spot: cos outer angle, 1 / (cos inner - cos outer), 0; point: 0, 0, 1
};
layout(std430, binding = 1) readonly buffer Lights { LocalLight lights[]; };

uniform vec4 u_base_color;
uniform vec3 u_emissive;
uniform vec3 u_material;  // metallic, perceptual roughness, reflectance
uniform float u_alpha_cutoff;
uniform mat3 u_uv_transform;
uniform int u_light_indices[16];
uniform vec4 u_lightmap_rect;  // min uv, max uv
uniform float u_lightmap_exposure;

layout(binding = 0) uniform sampler2D t_base_color;
layout(binding = 1) uniform sampler2D t_emissive;
layout(binding = 2) uniform sampler2D t_metallic_roughness;
layout(binding = 3) uniform sampler2D t_normal;
layout(binding = 4) uniform sampler2D t_occlusion;
layout(binding = 5) uniform sampler2DShadow t_shadow;
layout(binding = 6) uniform sampler3D t_volume;
layout(binding = 7) uniform sampler2D t_lightmap;

in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv0;
in vec2 v_uv1;
out vec4 out_color;

const float PI = 3.14159265;

// Normal mapping without stored tangents: the frame comes from the derivatives of position and uv.
vec3 perturb_normal(vec3 n, vec2 uv) {
    vec3 dp1 = dFdx(v_world);
    vec3 dp2 = dFdy(v_world);
    vec2 duv1 = dFdx(uv);
    vec2 duv2 = dFdy(uv);
    vec3 dp2perp = cross(dp2, n);
    vec3 dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
    vec3 m = texture(t_normal, uv).xyz * 2.0 - 1.0;
    return normalize(mat3(t * scale, b * scale, n) * m);
}

float ggx_distribution(float n_dot_h, float a) {
    float a2 = a * a;
    float f = (n_dot_h * a2 - n_dot_h) * n_dot_h + 1.0;
    return a2 / (PI * f * f);
}

float smith_visibility(float n_dot_v, float n_dot_l, float a) {
    float a2 = a * a;
    float gv = n_dot_l * sqrt(n_dot_v * n_dot_v * (1.0 - a2) + a2);
    float gl = n_dot_v * sqrt(n_dot_l * n_dot_l * (1.0 - a2) + a2);
    return 0.5 / max(gv + gl, 1e-5);
}

vec3 fresnel(vec3 f0, float v_dot_h) {
    return f0 + (1.0 - f0) * pow(1.0 - v_dot_h, 5.0);
}

struct Surface {
    vec3 n;
    vec3 v;
    vec3 diffuse;
    vec3 f0;
    float a;
};

// Light reflected toward the eye from light of the given illuminance arriving along l.
vec3 reflect_light(Surface s, vec3 l, vec3 illuminance, bool with_diffuse) {
    float n_dot_l = clamp(dot(s.n, l), 0.0, 1.0);
    if (n_dot_l <= 0.0) return vec3(0.0);
    vec3 h = normalize(s.v + l);
    float n_dot_v = max(dot(s.n, s.v), 1e-4);
    float n_dot_h = clamp(dot(s.n, h), 0.0, 1.0);
    vec3 f = fresnel(s.f0, clamp(dot(s.v, h), 0.0, 1.0));
    vec3 specular = ggx_distribution(n_dot_h, s.a) * smith_visibility(n_dot_v, n_dot_l, s.a) * f;
    vec3 diffuse = with_diffuse ? s.diffuse / PI : vec3(0.0);
    return (diffuse + specular) * illuminance * n_dot_l;
}

float range_falloff(float distance_squared, float inverse_range_squared) {
    float f = distance_squared * inverse_range_squared;
    float window = clamp(1.0 - f * f, 0.0, 1.0);
    return window * window / max(distance_squared, 1e-4);
}

float shadow_visibility(vec3 n, vec3 l) {
    // Pushed off the surface along its normal (in shadow texels) and toward the light (in metres).
    vec3 p = v_world + n * (shadow_params.y * shadow_params.z) + l * shadow_params.x;
    vec4 s = shadow_from_world * vec4(p, 1.0);
    if (any(lessThan(s.xyz, vec3(0.0))) || any(greaterThan(s.xyz, vec3(1.0)))) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(t_shadow, 0));
    float sum = 0.0;
    sum += texture(t_shadow, vec3(s.xy + vec2(-0.5, -0.5) * texel, s.z));
    sum += texture(t_shadow, vec3(s.xy + vec2(0.5, -0.5) * texel, s.z));
    sum += texture(t_shadow, vec3(s.xy + vec2(-0.5, 0.5) * texel, s.z));
    sum += texture(t_shadow, vec3(s.xy + vec2(0.5, 0.5) * texel, s.z));
    return sum * 0.25;
}

// The volume as an ambient cube: the three faces that face the normal, weighted by n squared.
// Coordinates stay half a texel inside each face block so filtering never mixes two blocks.
vec3 volume_irradiance(vec3 n) {
    vec3 p = (volume_from_world * vec4(v_world, 1.0)).xyz + 0.5;
    if (any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)))) return vec3(0.0);
    vec3 size = vec3(volume_size.xyz);
    vec3 cell = clamp(p * size, vec3(0.5), size - 0.5);
    vec3 scale = 1.0 / vec3(size.x, 2.0 * size.y, 3.0 * size.z);
    float y_x = cell.y + (n.x < 0.0 ? size.y : 0.0);
    float y_y = cell.y + (n.y < 0.0 ? size.y : 0.0);
    float y_z = cell.y + (n.z < 0.0 ? size.y : 0.0);
    vec3 from_x = texture(t_volume, vec3(cell.x, y_x, cell.z) * scale).rgb;
    vec3 from_y = texture(t_volume, vec3(cell.x, y_y, cell.z + size.z) * scale).rgb;
    vec3 from_z = texture(t_volume, vec3(cell.x, y_z, cell.z + 2.0 * size.z) * scale).rgb;
    vec3 w = n * n;
    return w.x * from_x + w.y * from_y + w.z * from_z;
}

// Bicubic B-spline filtering from four bilinear taps.
vec3 lightmap_bicubic(vec2 uv) {
    vec2 size = vec2(textureSize(t_lightmap, 0));
    vec2 p = uv * size - 0.5;
    vec2 f = fract(p);
    vec2 base = floor(p) + 0.5;
    vec2 f2 = f * f;
    vec2 f3 = f2 * f;
    vec2 w0 = (-f3 + 3.0 * f2 - 3.0 * f + 1.0) / 6.0;
    vec2 w1 = (3.0 * f3 - 6.0 * f2 + 4.0) / 6.0;
    vec2 w2 = (-3.0 * f3 + 3.0 * f2 + 3.0 * f + 1.0) / 6.0;
    vec2 w3 = f3 / 6.0;
    vec2 g0 = w0 + w1;
    vec2 g1 = w2 + w3;
    vec2 h0 = (base - 1.0 + w1 / g0) / size;
    vec2 h1 = (base + 1.0 + w3 / g1) / size;
    vec3 a = texture(t_lightmap, vec2(h0.x, h0.y)).rgb * g0.x + texture(t_lightmap, vec2(h1.x, h0.y)).rgb * g1.x;
    vec3 b = texture(t_lightmap, vec2(h0.x, h1.y)).rgb * g0.x + texture(t_lightmap, vec2(h1.x, h1.y)).rgb * g1.x;
    return a * g0.y + b * g1.y;
}

float fog_amount(float distance) {
    int mode = int(fog_params.x);
    if (mode == 1) return clamp((distance - fog_params.y) / max(fog_params.z - fog_params.y, 1e-5), 0.0, 1.0);
    if (mode == 2) return 1.0 - exp(-distance * fog_params.w);
    if (mode == 3) { float d = distance * fog_params.w; return 1.0 - exp(-d * d); }
    return 0.0;
}

vec3 fog_tint(vec3 view_dir) {
    vec3 color = fog_color.rgb;
#ifdef FOG_GLOW
    for (int i = 0; i < DIRECTIONAL_COUNT; ++i) {
        float toward = max(dot(view_dir, -directional[i].direction.xyz), 0.0);
        color += fog_glow.rgb * pow(toward, fog_glow.w);
    }
#endif
    return color;
}

// The features are compiled in or out: the software rasteriser runs both sides of every branch.
void main() {
    vec2 uv = (u_uv_transform * vec3(v_uv0, 1.0)).xy;
    vec4 base = u_base_color;
#ifdef BASE_TEXTURE
    base *= texture(t_base_color, uv);
#endif
#if ALPHA_MODE == ALPHA_MASK
    if (base.a < u_alpha_cutoff) discard;
#endif

#ifdef UNLIT
    vec3 color = base.rgb;
#else
    vec3 n = normalize(v_normal);
#ifdef DOUBLE_SIDED
    if (!gl_FrontFacing) n = -n;
#endif
#ifdef NORMAL_TEXTURE
    n = perturb_normal(n, uv);
#endif
    float metallic = u_material.x;
    float roughness = u_material.y;
#ifdef MR_TEXTURE
    vec4 mr = texture(t_metallic_roughness, uv);
    roughness *= mr.g;
    metallic *= mr.b;
#endif
    roughness = clamp(roughness, 0.089, 1.0);
    Surface s;
    s.n = n;
    s.v = normalize(camera_position.xyz - v_world);
    s.diffuse = base.rgb * (1.0 - metallic);
    s.f0 = mix(vec3(0.16 * u_material.z * u_material.z), base.rgb, metallic);
    s.a = roughness * roughness;
#ifdef LIGHTMAPPED
    const bool lightmapped = true;
#else
    const bool lightmapped = false;
#endif

    vec3 direct = vec3(0.0);
#ifdef SHADOW
    float shadowed_visible = shadow_visibility(n, -directional[counts.y].direction.xyz);
#endif
    for (int i = 0; i < DIRECTIONAL_COUNT; ++i) {
        vec3 l = -directional[i].direction.xyz;
#ifdef SHADOW
        float visible = i == counts.y ? shadowed_visible : 1.0;
#else
        float visible = 1.0;
#endif
        bool diffuse = !lightmapped || directional[i].color.w != 0.0;
        direct += reflect_light(s, l, directional[i].color.rgb, diffuse) * visible;
    }
    for (int k = 0; k < LOCAL_COUNT; ++k) {
        LocalLight light = lights[u_light_indices[k]];
        vec3 to_light = light.position_range.xyz - v_world;
        float d2 = dot(to_light, to_light);
        vec3 l = to_light * inversesqrt(max(d2, 1e-8));
        float falloff = range_falloff(d2, light.position_range.w);
        // A point light's cone gives 1 everywhere, with no branch.
        float t = clamp((dot(light.direction.xyz, -l) - light.cone.x) * light.cone.y + light.cone.z, 0.0, 1.0);
        falloff *= t * t;
        bool diffuse = !lightmapped || light.color.w != 0.0;
        direct += reflect_light(s, l, light.color.rgb * falloff, diffuse);
    }

#ifdef OCCLUSION_TEXTURE
    float occlusion = texture(t_occlusion, uv).r;
#else
    float occlusion = 1.0;
#endif
    vec3 indirect = vec3(0.0);
#ifdef AMBIENT
    indirect += ambient.rgb * (s.diffuse + s.f0 * (1.0 - roughness));
#endif
#ifdef VOLUME
    indirect += volume_irradiance(n) * s.diffuse * volume_params.y;
#endif
#ifdef LIGHTMAP_TEXTURE
    vec2 lightmap_uv = mix(u_lightmap_rect.xy, u_lightmap_rect.zw, v_uv1);
#ifdef LIGHTMAP_BICUBIC
    vec3 baked = lightmap_bicubic(lightmap_uv);
#else
    vec3 baked = texture(t_lightmap, lightmap_uv).rgb;
#endif
    indirect += baked * u_lightmap_exposure * s.diffuse;
#endif

    vec3 emissive = u_emissive;
#ifdef EMISSIVE_TEXTURE
    emissive *= texture(t_emissive, uv).rgb;
#endif
    vec3 color = (direct + indirect * occlusion + emissive) * camera_position.w;
#endif

#ifdef FOG
    vec3 to_fragment = v_world - camera_position.xyz;
    float amount = fog_amount(length(to_fragment)) * fog_color.a;
#if ALPHA_MODE == ALPHA_ADD
    color *= 1.0 - amount;
#elif ALPHA_MODE == ALPHA_MULTIPLY
    color = mix(color, vec3(1.0), amount);
#else
    color = mix(color, fog_tint(normalize(to_fragment)), amount);
#endif
#endif

#if ALPHA_MODE == ALPHA_BLEND
    out_color = vec4(color, base.a);
#elif ALPHA_MODE == ALPHA_PREMULTIPLIED
    out_color = vec4(color * base.a, base.a);
#elif ALPHA_MODE == ALPHA_ADD
    out_color = vec4(color * base.a, 0.0);
#elif ALPHA_MODE == ALPHA_MULTIPLY
    out_color = vec4(mix(vec3(1.0), color, base.a), 1.0);
#else
    out_color = vec4(color, 1.0);
#endif
}
)";

constexpr std::string_view SHADOW_FRAGMENT = R"(#version 450 core
void main() {}
)";

constexpr std::string_view FULLSCREEN_VERTEX = R"(#version 450 core
// One triangle that covers the screen.
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The sky at the far plane: where depth still holds the clear value, nothing opaque covers it.
constexpr std::string_view SKYBOX_VERTEX = R"(#version 450 core
out vec2 v_clip;
void main() {
    v_clip = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(v_clip, 1.0, 1.0);
}
)";

constexpr std::string_view SKYBOX_FRAGMENT = R"(#version 450 core
layout(binding = 0) uniform samplerCube t_sky;
uniform mat4 u_direction_from_clip;  // the view's rotation and projection inverted, then the sky's turn
uniform float u_brightness;
in vec2 v_clip;
out vec4 out_color;
void main() {
    vec4 p = u_direction_from_clip * vec4(v_clip, 0.0, 1.0);
    out_color = vec4(texture(t_sky, p.xyz / p.w).rgb * u_brightness, 1.0);
}
)";

constexpr std::string_view ENCODE_FRAGMENT = R"(#version 450 core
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
)";

constexpr std::string_view ALPHA_MODES = R"(
#define ALPHA_OPAQUE 0
#define ALPHA_MASK 1
#define ALPHA_BLEND 2
#define ALPHA_PREMULTIPLIED 3
#define ALPHA_ADD 4
#define ALPHA_MULTIPLY 5
)";

struct FeatureName {
    std::uint32_t feature;
    const char* name;
};
constexpr FeatureName FEATURE_NAMES[] = {
    {UNLIT, "UNLIT"},
    {BASE_TEXTURE, "BASE_TEXTURE"},
    {EMISSIVE_TEXTURE, "EMISSIVE_TEXTURE"},
    {MR_TEXTURE, "MR_TEXTURE"},
    {NORMAL_TEXTURE, "NORMAL_TEXTURE"},
    {OCCLUSION_TEXTURE, "OCCLUSION_TEXTURE"},
    {LIGHTMAPPED, "LIGHTMAPPED"},
    {LIGHTMAP_TEXTURE, "LIGHTMAP_TEXTURE"},
    {LIGHTMAP_BICUBIC, "LIGHTMAP_BICUBIC"},
    {DOUBLE_SIDED, "DOUBLE_SIDED"},
    {FOG, "FOG"},
    {FOG_GLOW, "FOG_GLOW"},
    {SHADOW, "SHADOW"},
    {VOLUME, "VOLUME"},
    {AMBIENT, "AMBIENT"},
};

std::string with_header(bool skinned, std::string_view body) {
    std::string source = "#version 450 core\n";
    if (skinned) source += "#define SKINNED 1\n";
    source += FRAME_BLOCK;
    source += body;
    return source;
}

}  // namespace

// The shadow pass uses the same vertex stage with the light's view-projection in the block.
std::string forward_vertex(bool skinned) { return with_header(skinned, VERTEX_BODY); }
std::string forward_fragment(const ForwardVariant& variant) {
    std::string defines;
    for (const auto& [feature, name] : FEATURE_NAMES)
        if (variant.features & feature) defines += "#define " + std::string(name) + " 1\n";
    defines += "#define ALPHA_MODE " + std::to_string(variant.alpha_mode) + "\n";
    defines += "#define DIRECTIONAL_COUNT " + std::to_string(variant.directional_count) + "\n";
    defines += "#define LOCAL_COUNT " + std::to_string(variant.local_count) + "\n";
    defines += ALPHA_MODES;
    return with_header(false, defines + std::string(FRAGMENT_BODY));
}
std::string_view shadow_fragment() { return SHADOW_FRAGMENT; }
std::string_view fullscreen_vertex() { return FULLSCREEN_VERTEX; }
std::string_view encode_fragment() { return ENCODE_FRAGMENT; }
std::string_view skybox_vertex() { return SKYBOX_VERTEX; }
std::string_view skybox_fragment() { return SKYBOX_FRAGMENT; }

}  // namespace quill::render::shaders
