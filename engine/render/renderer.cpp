/*
 * Builds the GL programs and fixed objects a renderer starts with, then compiles further program
 * variants as frames ask for them. create_renderer fails as a whole when one of its programs does
 * not build, so bad shader sources show at startup. Later lookups go through two maps in Renderer
 * that act as caches: a miss compiles, and the outcome is stored under its key, failure included.
 * A broken variant thus costs one compile and one error line rather than one per frame.
 */
#include "engine/render/renderer.hpp"

#include "engine/core/log.hpp"
#include "engine/render/gpu_layout.hpp"
#include "engine/render/gpu_mesh.hpp"
#include "engine/render/shader_sources.hpp"

namespace quill::render {
namespace {

// Links the variant's two stages, then looks up the uniforms by name. GL gives -1 for a name the
// linked program does not use and ignores writes to location -1, so one struct fits variants with
// different uniforms.
core::Result<ForwardProgram> make_forward(const shaders::ForwardVariant& variant) {
    auto program = gl::make_program(shaders::forward_vertex(variant.skinned), shaders::forward_fragment(variant));
    if (!program) return core::fail(program.error());
    ForwardProgram out;
    out.program = std::move(program).value();
    // Read from `out`, since `program` has just been moved from.
    const GLuint id = out.program.id();
    auto at = [id](const char* name) { return glGetUniformLocation(id, name); };
    out.model = at("u_model");
    out.normal_matrix = at("u_normal_matrix");
    out.joint_offset = at("u_joint_offset");
    out.base_color = at("u_base_color");
    out.emissive = at("u_emissive");
    out.material = at("u_material");
    out.alpha_cutoff = at("u_alpha_cutoff");
    out.uv_transform = at("u_uv_transform");
    out.local_lights = at("u_local_lights");
    out.lightmap_rect = at("u_lightmap_rect");
    out.lightmap_exposure = at("u_lightmap_exposure");
    return out;
}

// Pairs the forward vertex stage with the shadow fragment stage, so casters are transformed by the
// same code as in the forward pass.
core::Result<ShadowProgram> make_shadow(bool skinned) {
    auto program = gl::make_program(shaders::forward_vertex(skinned), shaders::shadow_fragment());
    if (!program) return core::fail(program.error());
    ShadowProgram out;
    out.program = std::move(program).value();
    out.model = glGetUniformLocation(out.program.id(), "u_model");
    out.joint_offset = glGetUniformLocation(out.program.id(), "u_joint_offset");
    return out;
}

}  // namespace

ShadowMap make_shadow_map() {
    ShadowMap map;
    map.depth = gl::make_texture_2d(GL_DEPTH_COMPONENT24, map.size, map.size);
    const GLuint depth = map.depth.id();
    glTextureParameteri(depth, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(depth, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(depth, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(depth, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the result of reference <= stored depth: against a stored 0.5, a reference
    // of 0.4 gives 1 and 0.6 gives 0. Linear filtering then blends these results of neighbouring
    // texels, which softens the edge.
    glTextureParameteri(depth, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTextureParameteri(depth, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    map.framebuffer = gl::make_framebuffer();
    glNamedFramebufferTexture(map.framebuffer.id(), GL_DEPTH_ATTACHMENT, depth, 0);
    // The framebuffer has a depth attachment alone, so colour output is turned off.
    glNamedFramebufferDrawBuffer(map.framebuffer.id(), GL_NONE);
    return map;
}

// An early return drops the unique_ptr, which releases whatever was built up to then.
core::Result<std::unique_ptr<Renderer>> create_renderer() {
    auto renderer = std::make_unique<Renderer>();
    // A lit opaque variant proves the forward source builds on this driver.
    shaders::ForwardVariant lit;
    lit.features = shaders::AMBIENT;
    lit.directional_count = 1;
    lit.local_count = 1;
    auto forward = make_forward(lit);
    if (!forward) return core::fail("forward program: " + forward.error());
    // Stored under its own key, so forward_program finds this variant without a second compile.
    renderer->forward.emplace(lit, std::move(forward).value());
    for (int skinned = 0; skinned < 2; ++skinned) {
        auto shadow = make_shadow(skinned != 0);
        if (!shadow) return core::fail("shadow program: " + shadow.error());
        renderer->shadow[skinned] = std::move(shadow).value();
    }
    auto encode = gl::make_program(shaders::fullscreen_vertex(), shaders::post_fragment(shaders::PostShader::Encode, {}));
    if (!encode) return core::fail("encode program: " + encode.error());
    // The default key means Encode without defines, the same key post_program forms for that
    // shader when `defines` is left out.
    renderer->post_programs.emplace(PostProgramKey{}, std::move(encode).value());
    auto skybox = gl::make_program(shaders::skybox_vertex(), shaders::skybox_fragment());
    if (!skybox) return core::fail("skybox program: " + skybox.error());
    renderer->skybox = std::move(skybox).value();
    renderer->skybox_direction_from_clip = glGetUniformLocation(renderer->skybox.id(), "u_direction_from_clip");
    renderer->skybox_brightness = glGetUniformLocation(renderer->skybox.id(), "u_brightness");
    // The core profile refuses to draw without a bound vertex array, even when the vertex stage
    // reads no attributes.
    renderer->empty_vertex_array = gl::make_vertex_array();
    FrameUniforms initial;
    // The dynamic storage flag is what lets glNamedBufferSubData rewrite this buffer later.
    renderer->frame_uniforms = gl::make_buffer(std::as_bytes(std::span(&initial, 1)), GL_DYNAMIC_STORAGE_BIT);
    renderer->image_framebuffer = gl::make_framebuffer();
    renderer->shadow_map = make_shadow_map();
    set_missing_attribute_defaults();
    return renderer;
}

// The returned pointer aims into a std::map node, so it stays valid while other variants are
// added.
const ForwardProgram* forward_program(Renderer& renderer, const shaders::ForwardVariant& variant) {
    auto found = renderer.forward.find(variant);
    if (found == renderer.forward.end()) {
        auto made = make_forward(variant);
        // Counted before the outcome is checked, so failed builds count too.
        ++renderer.stats.programs_built;
        log::debug("forward program built: features {:#x} alpha {} fog {} lights {}+{}{}", variant.features, variant.alpha_mode,
                   variant.fog_mode, variant.directional_count, variant.local_count, variant.skinned ? " skinned" : "");
        if (!made) log::error("forward program variant skipped: {}", made.error());
        found = renderer.forward.emplace(variant, made ? std::optional<ForwardProgram>(std::move(made).value()) : std::nullopt).first;
    }
    return found->second ? &*found->second : nullptr;
}

// The key compares `defines` as text: "A=1 B=2" and "B=2 A=1" would be two programs. The map keeps
// ownership of the returned id.
GLuint post_program(Renderer& renderer, shaders::PostShader shader, const std::string& defines) {
    const PostProgramKey key{shader, defines};
    auto found = renderer.post_programs.find(key);
    if (found == renderer.post_programs.end()) {
        auto made = gl::make_program(shaders::post_vertex(shader), shaders::post_fragment(shader, defines));
        ++renderer.stats.programs_built;
        log::debug("post program built: {} {}", static_cast<int>(shader), defines);
        if (!made) log::error("post program skipped: {}", made.error());
        found = renderer.post_programs.emplace(key, made ? std::optional<gl::Program>(std::move(made).value()) : std::nullopt).first;
    }
    return found->second ? found->second->id() : 0;
}

}  // namespace quill::render
