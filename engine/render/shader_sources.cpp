/*
 * Puts together the GLSL text that the renderer compiles, from embedded files and generated
 * #define lines. Forward stages get a version line, the defines, the shared frame block and then
 * the body; post fragment stages get the same without the frame block. The shadow, full-screen and
 * skybox stages are handed out as their files stand. Nothing here is cached or compiled: the same
 * arguments give the same text, and callers keep the programs made from it.
 */
#include "engine/render/shader_sources.hpp"

#include <algorithm>
#include <iterator>

namespace quill::render::shaders {

// Defined in the file the build writes from shaders/*.glsl.
namespace files {
extern const std::string_view frame_block, forward_vert, forward_frag, shadow_frag, fullscreen_vert, encode_frag, skybox_vert,
    skybox_frag, prepass_frag, ambient_occlusion_frag, motion_blur_frag, taa_frag, bloom_prefilter_frag, bloom_down_frag, bloom_up_frag,
    fxaa_frag, smaa_edges_frag, smaa_weights_frag, smaa_blend_frag;
}  // namespace files

namespace {

struct FeatureName {
    std::uint32_t feature;
    const char* name;
};
// Ties each feature bit to the macro the fragment source tests. A new ForwardFeature needs a row
// here; without one it would still make a separate variant, but its code would not be switched on.
constexpr FeatureName FEATURE_NAMES[] = {
    {UNLIT, "UNLIT"},
    {BASE_TEXTURE, "BASE_TEXTURE"},
    {EMISSIVE_TEXTURE, "EMISSIVE_TEXTURE"},
    {MR_TEXTURE, "MR_TEXTURE"},
    {NORMAL_TEXTURE, "NORMAL_TEXTURE"},
    {OCCLUSION_TEXTURE, "OCCLUSION_TEXTURE"},
    {LIGHTMAPPED, "LIGHTMAPPED"},
    {LIGHTMAP_TEXTURE, "LIGHTMAP_TEXTURE"},
    {LIGHTMAP_BICUBIC, "LIGHTMAP_BICUBIC"},
    {DOUBLE_SIDED, "DOUBLE_SIDED"},
    {FOG, "FOG"},
    {FOG_GLOW, "FOG_GLOW"},
    {SHADOW, "SHADOW"},
    {VOLUME, "VOLUME"},
    {AMBIENT, "AMBIENT"},
};

// GLSL wants #version before any other code. The defines precede the frame block so that both it
// and the body can test them.
std::string with_header(std::string_view defines, std::string_view body) {
    std::string source = "#version 450 core\n";
    source += defines;
    source += files::frame_block;
    source += body;
    return source;
}

}  // namespace

// The shadow pass uses the same vertex stage with the light's view-projection in the block.
std::string forward_vertex(bool skinned) { return with_header(skinned ? "#define SKINNED 1\n" : "", files::forward_vert); }
// Features turn into macros that are present or absent, while the modes and counts are defined
// even when 0. `skinned` adds nothing here, as it concerns the vertex stage alone.
std::string forward_fragment(const ForwardVariant& variant) {
    std::string defines;
    for (const auto& [feature, name] : FEATURE_NAMES)
        if (variant.features & feature) defines += "#define " + std::string(name) + " 1\n";
    defines += "#define ALPHA_MODE " + std::to_string(variant.alpha_mode) + "\n";
    defines += "#define FOG_MODE " + std::to_string(variant.fog_mode) + "\n";
    defines += "#define DIRECTIONAL_COUNT " + std::to_string(variant.directional_count) + "\n";
    defines += "#define LOCAL_COUNT " + std::to_string(variant.local_count) + "\n";
    return with_header(defines, files::forward_frag);
}
std::string_view shadow_fragment() { return files::shadow_frag; }
std::string_view fullscreen_vertex() { return files::fullscreen_vert; }

// The two pre-pass shaders draw meshes and so take the forward vertex stage; the others cover the
// screen.
std::string post_vertex(PostShader shader) {
    if (shader == PostShader::Prepass || shader == PostShader::PrepassSkinned) return forward_vertex(shader == PostShader::PrepassSkinned);
    return std::string(files::fullscreen_vert);
}

std::string post_fragment(PostShader shader, std::string_view defines) {
    // Indexed by PostShader, so the order must match the enum. The pre-pass body appears twice
    // because its skinned form differs in the vertex stage alone. Pointers are stored because the
    // texts' values are not known while compiling this table.
    static constexpr const std::string_view* BODIES[] = {
        &files::encode_frag,     &files::prepass_frag,   &files::prepass_frag, &files::ambient_occlusion_frag, &files::motion_blur_frag,
        &files::taa_frag,        &files::bloom_prefilter_frag, &files::bloom_down_frag, &files::bloom_up_frag, &files::fxaa_frag,
        &files::smaa_edges_frag, &files::smaa_weights_frag,    &files::smaa_blend_frag,
    };
    // Catches a missing or extra entry, but not two swapped ones. It names the last enumerator, so
    // it must change when one is added after it.
    static_assert(std::size(BODIES) == static_cast<std::size_t>(PostShader::SmaaBlend) + 1);
    std::string source = "#version 450 core\n";
    // "NAME=VALUE" words, as the program's key and the build's log line show them.
    for (std::size_t start = 0; start < defines.size();) {
        // For the last word find gives npos, which min turns into the length. "A B=2" yields "A"
        // up to 1, then "B=2" from 2 to 5; start becomes 6 and the loop ends.
        const std::size_t end = std::min(defines.find(' ', start), defines.size());
        const std::string_view word = defines.substr(start, end - start);
        const std::size_t equals = word.find('=');
        // A word without '=' gets the value 1, so "A" becomes "#define A 1". Doubled spaces make
        // empty words, which are skipped.
        if (!word.empty()) source += "#define " + std::string(word.substr(0, equals)) + " " + std::string(equals == word.npos ? "1" : word.substr(equals + 1)) + "\n";
        start = end + 1;
    }
    source += *BODIES[static_cast<std::size_t>(shader)];
    return source;
}
std::string_view skybox_vertex() { return files::skybox_vert; }
std::string_view skybox_fragment() { return files::skybox_frag; }

}  // namespace quill::render::shaders
