#pragma once
// The renderer's GPU state and the drawing of an extracted frame. Needs a current GL 4.5 context.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/result.hpp"
#include "engine/render/frame.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/post_targets.hpp"
#include "engine/render/shader_sources.hpp"

namespace quill::render {

struct ForwardProgram {
    gl::Program program;
    GLint model = -1, normal_matrix = -1, joint_offset = -1;
    GLint base_color = -1, emissive = -1, material = -1, alpha_cutoff = -1;
    GLint uv_transform = -1, local_lights = -1, lightmap_rect = -1, lightmap_exposure = -1;
};

struct ShadowProgram {
    gl::Program program;
    GLint model = -1, joint_offset = -1;
};

// The HDR colour and depth that the views of one output draw into. Multisampled, the views draw
// into the multisampled pair, which the resolve copies into `color`. The effects that read the
// picture and write it anew write the other colour; `current` tells which holds the picture.
struct HdrTarget {
    gl::Framebuffer framebuffer;
    gl::Texture color;  // RGBA16F
    gl::Texture depth;
    glm::ivec2 size{0};
    std::uint32_t samples = 1;
    gl::Texture multisampled_color, multisampled_depth;
    gl::Framebuffer resolved;  // `color` alone, the resolve's destination
    gl::Texture other_color;   // made on first use
    gl::Framebuffer effect;    // the colour an effect writes, without depth
    int current = 0;           // 0: color, 1: other_color
};

struct PostProgramKey {
    shaders::PostShader shader = shaders::PostShader::Encode;
    std::string defines;
    friend auto operator<=>(const PostProgramKey&, const PostProgramKey&) = default;
};

// Texels per side of the directional shadow map; llvmpipe pays for every one of them each frame.
inline constexpr int SHADOW_MAP_SIZE = 1024;

// What the shadow map was last drawn from: the same light box and casters give the same map, so
// a still scene draws it once.
struct ShadowCaster {
    const GpuMesh* mesh = nullptr;
    GLuint vertices = 0;  // with the mesh address, tells a re-uploaded mesh apart
    glm::mat4 model{1.0f};
    int joint_offset = -1;
    friend bool operator==(const ShadowCaster&, const ShadowCaster&) = default;
};

struct ShadowContent {
    glm::mat4 view_projection{1.0f};
    std::vector<ShadowCaster> casters;
    std::vector<glm::mat4> joints;  // the frame's, when a caster is skinned
    friend bool operator==(const ShadowContent&, const ShadowContent&) = default;
};

struct ShadowMap {
    gl::Framebuffer framebuffer;
    gl::Texture depth;
    int size = SHADOW_MAP_SIZE;
    std::optional<ShadowContent> drawn;  // none until drawn
};

// A depth texture of SHADOW_MAP_SIZE that compares with linear filtering, in its framebuffer.
ShadowMap make_shadow_map();

struct Renderer {
    // Built when a frame first lists a draw that takes it; none when the variant failed to build
    // (its draws are skipped).
    std::map<shaders::ForwardVariant, std::optional<ForwardProgram>> forward;
    ShadowProgram shadow[2];
    // Built on first use, like the forward variants; none when it failed to build.
    std::map<PostProgramKey, std::optional<gl::Program>> post_programs;
    PostState post;  // the post passes' own targets and each camera's history
    gl::Program skybox;
    GLint skybox_direction_from_clip = -1, skybox_brightness = -1;
    gl::VertexArray empty_vertex_array;  // for the full-screen triangle
    gl::Buffer frame_uniforms;
    gl::StreamBuffer joints;
    std::vector<HdrTarget> transients;  // the pool of HDR targets, by slot
    gl::Framebuffer image_framebuffer;
    ShadowMap shadow_map;
    FrameStats stats;  // passes, draw calls, triangles, programs built
};

// Compiles the programs and makes the fixed objects; the error carries the driver's log.
core::Result<std::unique_ptr<Renderer>> create_renderer();

// The forward program of a variant, built on first use (counted in stats.programs_built); null
// when it does not build (logged once).
const ForwardProgram* forward_program(Renderer& renderer, const shaders::ForwardVariant& variant);

// The post program of a shader and defines, built on first use (counted in stats.programs_built);
// 0 when it does not build (logged once).
GLuint post_program(Renderer& renderer, shaders::PostShader shader, const std::string& defines = {});

// Draws the frame as the passes plan_frame lists: image targets first (so the window's views may
// show them), then the window's views into framebuffer `window_framebuffer` of `window_size`.
// When that framebuffer stores sRGB and has depth, and no view tonemaps, the views draw straight
// into it (the store encodes); else into a pooled HDR target that is then encoded into it. With
// no window view it is left as it is. A first window view marked cleared_by_window counts on the
// window's own clear of that framebuffer this frame and clears nothing when it draws straight in.
void draw_frame(Renderer& renderer, const FrameData& frame, glm::ivec2 window_size, GLuint window_framebuffer = 0);

// The light's view-projection for the shadow map: an orthographic box around the casters.
glm::mat4 shadow_view_projection(glm::vec3 light_direction, const Aabb& casters);

}  // namespace quill::render
