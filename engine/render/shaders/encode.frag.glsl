// The output encode, fused with the final post effects that the variant's defines name: BLOOM
// (composite of the bloom chain's first level), ABERRATION, LENS and GRADING (1: exposure, white
// balance, hue and post-saturation; 2: the shadows, midtones and highlights sections too; 3: their
// gamma as well), and the tonemapping, REINHARD or ACES (fitted). Without LENS or ABERRATION each
// pixel reads only its own texel.
layout(binding = 0) uniform sampler2D t_hdr;
layout(binding = 1) uniform sampler2D t_bloom;
layout(location = 1) uniform vec2 u_bloom;       // the scene's and the bloom's weights
layout(location = 2) uniform float u_aberration;
layout(location = 3) uniform vec4 u_lens;        // intensity, scale, edge curvature
layout(location = 4) uniform vec4 u_lens_frame;  // multiplier, centre
layout(location = 6) uniform mat3 u_balance;     // exposure, white balance and hue turn, in linear light
layout(location = 7) uniform vec4 u_sections[3]; // shadows, midtones, highlights: saturation, contrast, 1 / gamma, gain
layout(location = 10) uniform vec3 u_lifts;
layout(location = 11) uniform vec2 u_midtones;
layout(location = 12) uniform float u_post_saturation;
out vec4 out_color;

vec3 encode_srgb(vec3 c) {
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, vec3(lessThanEqual(c, vec3(0.0031308))));
}

float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

#if defined(LENS) || defined(ABERRATION)
vec2 frame_uv() {
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(t_hdr, 0));
#ifdef LENS
    // r2 is 1 at the middle of an edge.
    vec2 d = (uv - u_lens_frame.zw) * u_lens_frame.xy * 2.0;
    float r2 = dot(d, d);
    uv = u_lens_frame.zw + (uv - u_lens_frame.zw) * (1.0 + u_lens.x * r2 * (1.0 + u_lens.z * r2)) / u_lens.y;
#endif
    return uv;
}
#endif

vec3 scene_color() {
#if defined(LENS) || defined(ABERRATION)
    vec2 uv = frame_uv();
#ifdef ABERRATION
    // Red at the pixel, green and blue further in along the line to the centre, each a tap of
    // its own channel: three taps, within any sample limit, as llvmpipe pays for every tap.
    vec2 step = (uv - 0.5) * (0.5 * u_aberration);
#ifdef LENS
    float red = texture(t_hdr, uv).r;
#else
    float red = texelFetch(t_hdr, ivec2(gl_FragCoord.xy), 0).r;  // the pixel's own texel, unfiltered
#endif
    vec3 c = vec3(red, texture(t_hdr, uv - step).g, texture(t_hdr, uv - 2.0 * step).b);
#else
    vec3 c = texture(t_hdr, uv).rgb;
#endif
#ifdef BLOOM
    c = c * u_bloom.x + texture(t_bloom, uv).rgb * u_bloom.y;
#endif
#else
    vec3 c = texelFetch(t_hdr, ivec2(gl_FragCoord.xy), 0).rgb;
#ifdef BLOOM
    c = c * u_bloom.x + texture(t_bloom, gl_FragCoord.xy / vec2(textureSize(t_hdr, 0))).rgb * u_bloom.y;
#endif
#endif
    return max(c, vec3(0.0));
}

#ifdef GRADING
vec3 grade(vec3 c) {
    c = max(u_balance * c, vec3(0.0));
#if GRADING >= 2
    float l = luminance(c);
    // Linear ramps 0.2 wide about the range's ends (smoothstep cost llvmpipe more).
    float shadows = clamp((u_midtones.x + 0.1 - l) * 5.0, 0.0, 1.0);
    float highlights = clamp((l - u_midtones.y + 0.1) * 5.0, 0.0, 1.0);
    vec3 w = vec3(shadows, max(1.0 - shadows - highlights, 0.0), highlights);
    vec4 s = u_sections[0] * w.x + u_sections[1] * w.y + u_sections[2] * w.z;
    c = max(mix(vec3(l), c, s.x), vec3(0.0));
    c = max((c - 0.18) * s.y + 0.18, vec3(0.0));
#if GRADING >= 3
    c = pow(c, vec3(s.z));
#endif
    c = max(c * s.w + dot(u_lifts, w), vec3(0.0));
#endif
    return c;
}
#endif

void main() {
    vec3 c = scene_color();
#ifdef GRADING
    c = grade(c);
#endif
#if defined(REINHARD)
    c = c / (1.0 + c);
#elif defined(ACES)
    c = (c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14);
#endif
    c = clamp(c, 0.0, 1.0);
#ifdef GRADING
    c = clamp(mix(vec3(luminance(c)), c, u_post_saturation), 0.0, 1.0);
#endif
    out_color = vec4(encode_srgb(c), 1.0);
}
