// The forward program's fragment stage; the features, ALPHA_MODE, FOG_MODE, DIRECTIONAL_COUNT
// and LOCAL_COUNT come as defines before it. The light loops have constant bounds, so the
// compiler unrolls them: a loop bounded by a uniform cost llvmpipe far more.
#define ALPHA_OPAQUE 0
#define ALPHA_MASK 1
#define ALPHA_BLEND 2
#define ALPHA_PREMULTIPLIED 3
#define ALPHA_ADD 4
#define ALPHA_MULTIPLY 5

#if LOCAL_COUNT > 0
// The lights that reach this draw, four vec4 each: position and 1 / range squared; colour times
// candela and 1 when it lights lightmapped diffuse; the spot axis (the way the light travels)
// and 1 for a spot, 0 for a point; the cone: cos outer angle, 1 / (cos inner - cos outer), 0 for a
// spot, (0, 0, 1) for a point. Plain uniforms: every pixel reads the same ones.
uniform vec4 u_local_lights[4 * LOCAL_COUNT];
#endif

uniform vec4 u_base_color;
uniform vec3 u_emissive;
uniform vec3 u_material;  // metallic, perceptual roughness, reflectance
uniform float u_alpha_cutoff;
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
in vec2 v_uv;
in vec2 v_lightmap_uv;
in vec3 v_volume;
in vec3 v_shadow;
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

// The fifth power as products: llvmpipe's pow is an exp2 of a log2 per pixel and light.
vec3 fresnel(vec3 f0, float v_dot_h) {
    float m = 1.0 - v_dot_h;
    float m2 = m * m;
    return f0 + (1.0 - f0) * (m2 * m2 * m);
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

float shadow_visibility(vec3 n) {
    // Pushed toward the light (in metres, by the vertex stage) and off the surface along its
    // normal (in shadow texels): the map's projection is affine, so the two add up.
    vec3 s = v_shadow + mat3(shadow_from_world) * (n * (shadow_params.y * shadow_params.z));
    if (any(lessThan(s, vec3(0.0))) || any(greaterThan(s, vec3(1.0)))) return 1.0;
    // One tap: the depth compare's own linear filtering blends the four nearest texels' results.
    return texture(t_shadow, s);
}

// The volume as an ambient cube: the three faces that face the normal, weighted by n squared.
// Coordinates stay half a texel inside each face block so filtering never mixes two blocks.
vec3 volume_irradiance(vec3 n) {
    vec3 p = v_volume;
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

// FOG_MODE: 1 linear, 2 exponential, 3 exponential squared.
float fog_amount(float distance) {
#if FOG_MODE == 1
    return clamp((distance - fog_params.y) / max(fog_params.z - fog_params.y, 1e-5), 0.0, 1.0);
#elif FOG_MODE == 2
    return 1.0 - exp(-distance * fog_params.w);
#else
    float d = distance * fog_params.w;
    return 1.0 - exp(-d * d);
#endif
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
    vec2 uv = v_uv;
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
    float shadowed_visible = shadow_visibility(n);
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
#if LOCAL_COUNT > 0
    for (int k = 0; k < LOCAL_COUNT; ++k) {
        vec4 position_range = u_local_lights[4 * k];
        vec4 light_color = u_local_lights[4 * k + 1];
        vec4 axis = u_local_lights[4 * k + 2];
        vec4 cone = u_local_lights[4 * k + 3];
        vec3 to_light = position_range.xyz - v_world;
        float d2 = dot(to_light, to_light);
        vec3 l = to_light * inversesqrt(max(d2, 1e-8));
        float falloff = range_falloff(d2, position_range.w);
        // A point light's cone gives 1 everywhere, with no branch.
        float t = clamp((dot(axis.xyz, -l) - cone.x) * cone.y + cone.z, 0.0, 1.0);
        falloff *= t * t;
        bool diffuse = !lightmapped || light_color.w != 0.0;
        direct += reflect_light(s, l, light_color.rgb * falloff, diffuse);
    }
#endif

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
#ifdef LIGHTMAP_BICUBIC
    vec3 baked = lightmap_bicubic(v_lightmap_uv);
#else
    vec3 baked = texture(t_lightmap, v_lightmap_uv).rgb;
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
