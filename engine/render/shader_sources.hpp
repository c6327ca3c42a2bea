#pragma once
// GLSL 4.50 sources of the renderer's programs, from the .glsl files in shaders/ (embedded at
// build time). The vertex stage is compiled with and without SKINNED, for the forward and the
// shadow programs alike; the forward fragment stage once per variant of features, alpha mode,
// fog mode and light counts.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace quill::render::shaders {

// Binding points shared by the C++ side and the sources.
inline constexpr unsigned FRAME_UNIFORMS = 0;  // uniform block FrameData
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

// What a forward program variant has compiled in.
enum ForwardFeature : std::uint32_t {
    UNLIT = 1u << 0,
    BASE_TEXTURE = 1u << 1,
    EMISSIVE_TEXTURE = 1u << 2,
    MR_TEXTURE = 1u << 3,
    NORMAL_TEXTURE = 1u << 4,
    OCCLUSION_TEXTURE = 1u << 5,
    LIGHTMAPPED = 1u << 6,
    LIGHTMAP_TEXTURE = 1u << 7,
    LIGHTMAP_BICUBIC = 1u << 8,
    DOUBLE_SIDED = 1u << 9,
    FOG = 1u << 10,
    FOG_GLOW = 1u << 11,
    SHADOW = 1u << 12,
    VOLUME = 1u << 13,
    AMBIENT = 1u << 14,
};

struct ForwardVariant {
    std::uint32_t features = 0;  // ForwardFeature bits
    int alpha_mode = 0;          // AlphaMode as a number
    int fog_mode = 0;            // with FOG: 1 linear, 2 exponential, 3 exponential squared
    int directional_count = 0;   // up to MAX_DIRECTIONAL
    int local_count = 0;         // up to MAX_LIGHTS_PER_DRAW
    bool skinned = false;
    friend auto operator<=>(const ForwardVariant&, const ForwardVariant&) = default;
};

std::string forward_vertex(bool skinned);
std::string forward_fragment(const ForwardVariant& variant);
std::string_view shadow_fragment();
std::string_view fullscreen_vertex();

// The programs of the post passes: each a fragment stage after the full-screen triangle (the
// pre-pass's after the forward vertex stage), compiled with the pass's defines.
enum class PostShader : std::uint8_t {
    Encode,
    Prepass,
    PrepassSkinned,
    AmbientOcclusion,
    MotionBlur,
    Taa,
    BloomPrefilter,
    BloomDown,
    BloomUp,
    Fxaa,
    SmaaEdges,
    SmaaWeights,
    SmaaBlend,
};
std::string post_vertex(PostShader shader);
// `defines` lists "NAME" or "NAME=VALUE" words split by spaces.
std::string post_fragment(PostShader shader, std::string_view defines);
std::string_view skybox_vertex();
std::string_view skybox_fragment();

}  // namespace quill::render::shaders
