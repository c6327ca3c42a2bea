#pragma once
// GLSL 4.50 sources of the renderer's programs. The vertex stage is compiled with and without
// SKINNED, for the forward and the shadow programs alike.
#include <string>
#include <string_view>

namespace quill::render::shaders {

// Binding points shared by the C++ side and the sources.
inline constexpr unsigned FRAME_UNIFORMS = 0;  // uniform block FrameData
inline constexpr unsigned LIGHTS = 1;          // storage block Lights
inline constexpr unsigned JOINTS = 2;          // storage block Joints
inline constexpr int BASE_COLOR_UNIT = 0;
inline constexpr int EMISSIVE_UNIT = 1;
inline constexpr int METALLIC_ROUGHNESS_UNIT = 2;
inline constexpr int NORMAL_UNIT = 3;
inline constexpr int OCCLUSION_UNIT = 4;
inline constexpr int SHADOW_UNIT = 5;
inline constexpr int VOLUME_UNIT = 6;
inline constexpr int LIGHTMAP_UNIT = 7;
inline constexpr int MAX_LIGHTS_PER_DRAW = 16;
inline constexpr int MAX_DIRECTIONAL = 4;

// Vertex attribute locations.
inline constexpr unsigned POSITION = 0;
inline constexpr unsigned NORMAL = 1;
inline constexpr unsigned UV0 = 2;
inline constexpr unsigned UV1 = 3;
inline constexpr unsigned JOINT_INDICES = 4;
inline constexpr unsigned JOINT_WEIGHTS = 5;

std::string forward_vertex(bool skinned);
std::string forward_fragment();
std::string_view shadow_fragment();
std::string_view fullscreen_vertex();
std::string_view encode_fragment();

}  // namespace quill::render::shaders
