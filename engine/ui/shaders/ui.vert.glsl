layout(location = 0) in vec2 position;
layout(location = 1) in vec2 local;
layout(location = 2) in vec2 uv;
layout(location = 3) in float fill;
layout(location = 4) in float gradient;
layout(location = 5) in vec4 color;
layout(location = 6) in vec4 tile_rect;
uniform vec2 viewport;
out vec2 v_local;
out vec2 v_uv;
out vec4 v_color;
flat out int v_fill;
flat out int v_gradient;
flat out vec4 v_tile_rect;
#ifdef MATERIAL
// A material's parameters, the same for the whole quad: read once a vertex, not once a fragment,
// and from a buffer texture, whose fetches llvmpipe gathers many times faster than storage-buffer
// loads indexed per vertex.
layout(binding = 1) uniform samplerBuffer material_params;
flat out vec4 v_material[4];
#endif
void main() {
    vec2 ndc = position / viewport * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    v_local = local;
    v_uv = uv;
    v_color = color;
    v_fill = int(fill + 0.5);
    v_gradient = int(gradient + 0.5);
    v_tile_rect = tile_rect;
#ifdef MATERIAL
    for (int i = 0; i < 4; ++i) v_material[i] = texelFetch(material_params, v_gradient * 4 + i);
#endif
}
