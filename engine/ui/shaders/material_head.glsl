struct MaterialParams { vec4 values[4]; };
layout(std430, binding = 1) readonly buffer Materials { MaterialParams materials[]; };
layout(binding = 0) uniform sampler2D material_image;
vec4 material_param(int i) { return materials[v_gradient].values[i]; }
#line 1
