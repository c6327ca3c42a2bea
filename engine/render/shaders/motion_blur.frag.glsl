// Motion blur: BLUR_SAMPLES taps along the pixel's velocity from the pre-pass, spread over the
// part of the frame the shutter is open.
layout(binding = 0) uniform sampler2D t_source;
layout(binding = 1) uniform sampler2D t_velocity;
layout(location = 0) uniform float u_shutter;
out vec4 out_color;

void main() {
    vec2 size = vec2(textureSize(t_source, 0));
    vec2 uv = gl_FragCoord.xy / size;
    vec2 velocity = texelFetch(t_velocity, ivec2(gl_FragCoord.xy), 0).xy * u_shutter;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < BLUR_SAMPLES; ++i) {
        float t = float(i) / float(max(BLUR_SAMPLES - 1, 1)) - 0.5;
        sum += texture(t_source, uv - velocity * t).rgb;
    }
    out_color = vec4(sum / float(BLUR_SAMPLES), 1.0);
}
