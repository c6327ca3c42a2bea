in vec2 v_local;
in vec2 v_uv;
in vec4 v_color;
flat in int v_fill;
flat in int v_gradient;
flat in vec4 v_tile_rect;
out vec4 frag_color;
