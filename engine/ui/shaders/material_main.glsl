void main() {
    vec4 c = ui_material(v_uv, v_color);
    frag_color = vec4(c.rgb * c.a, c.a);
}
