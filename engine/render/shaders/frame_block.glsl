// The frame's uniform block, shared by the forward and the shadow programs; mirrored by
// FrameUniforms in gpu_layout.hpp (std140).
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
    vec4 fog_params;         // x: 0 off, else the variant's FOG_MODE; y start; z end; w density
    vec4 shadow_params;      // x depth bias (m), y normal bias (texels), z texel size (m), w 1 when on
    vec4 volume_params;      // x 1 when on, y intensity, z 1 when it lights lightmapped meshes
    ivec4 volume_size;       // probes along x, y, z
    ivec4 counts;            // x directional lights, y the shadowed one (-1 none)
    DirectionalLight directional[4];
};
