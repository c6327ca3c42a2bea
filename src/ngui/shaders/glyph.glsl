const float GLYPH_BG = 0.02;
float to_lin(float v) { return pow(max(v, 0.0), 2.2); }
vec3 to_gamma(vec3 v) { return pow(max(v, vec3(0.0)), vec3(1.0 / 2.2)); }
// Parameter 2 is the tint made linear, so the glyph's linear colour, to_lin(to_gamma(s) * tint),
// is s * to_lin(tint) without three more powers per fragment.
vec4 ui_material(vec2 uv, vec4 tint) {
    vec4 rect = material_param(0);
    vec4 color = material_param(1);
    vec3 color_linear = material_param(2).rgb;
    vec4 s = texture(material_image, rect.xy + uv * rect.zw);
    vec3 c = to_gamma(s.rgb) * color.rgb;
    float a = s.a * color.a;
    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    float background = to_lin(GLYPH_BG);
    float d = to_lin(l) - background;
    float out_a = a;
    if (abs(d) >= 0.02) out_a = clamp((to_lin(a * l + (1.0 - a) * GLYPH_BG) - background) / d, 0.0, 1.0);
    return vec4(max(s.rgb, vec3(0.0)) * color_linear, out_a);
}
