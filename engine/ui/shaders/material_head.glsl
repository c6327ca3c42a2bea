flat in vec4 v_material[4];
layout(binding = 0) uniform sampler2D material_image;
vec4 material_param(int i) { return v_material[i]; }
