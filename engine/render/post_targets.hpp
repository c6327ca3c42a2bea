#pragma once
// The GL targets the post passes draw into besides the pooled transient: per output (pre-pass,
// bloom chain, the encoded picture and the morphological anti-aliasing's edges, weights and blend) and
// per camera (the TAA history and last frame's view-projection). Each is made again only when
// its size changes.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl_objects.hpp"

namespace quill::render {

// One colour texture in its framebuffer.
struct ColorTarget {
    gl::Framebuffer framebuffer;
    gl::Texture color;
    glm::ivec2 size{0};
    GLenum format = 0;  // the colour texture's, kept so a frame never asks the driver
};

// Linear filtering and clamping to the edge, as every post pass samples.
void set_post_sampling(GLuint texture);
// Made again when the size or format differs.
ColorTarget& sized_color_target(ColorTarget& target, GLenum format, glm::ivec2 size);

struct PrepassTarget {
    gl::Framebuffer framebuffer;
    gl::Texture depth, normal, velocity;
    glm::ivec2 size{0};
};
PrepassTarget& sized_prepass_target(PrepassTarget& target, glm::ivec2 size);

// The bloom chain: a texture per step (one texture's levels could not be read and written in
// turn without a feedback loop).
struct BloomChain {
    std::vector<ColorTarget> levels;
    glm::ivec2 frame_size{0};
    std::uint32_t max_mip_dimension = 0;
};
// The first level's longer side is at most max_mip_dimension and at most half the frame's; the
// chain halves until a side would drop below 16 texels (each level is two passes, and llvmpipe
// pays a fixed cost for every pass).
std::vector<glm::ivec2> bloom_level_sizes(glm::ivec2 frame_size, std::uint32_t max_mip_dimension);
BloomChain& sized_bloom_chain(BloomChain& chain, glm::ivec2 frame_size, std::uint32_t max_mip_dimension);

struct OutputPostTargets {
    PrepassTarget prepass;
    BloomChain bloom;
    ColorTarget encoded, edges, weights;
    ColorTarget blended;  // the anti-aliased picture, before it goes to the output
    // The pixels with an edge, marked by the edge pass for the weight pass (depth unused).
    gl::Texture edge_stencil;
    glm::ivec2 edge_stencil_size{0};
};

struct CameraHistory {
    glm::mat4 view_projection{1.0f};  // last frame's, without jitter
    bool has_view_projection = false;
    ColorTarget taa[2];  // read one, write the other
    gl::Framebuffer taa_framebuffer;  // the new picture and the next history at once
    int taa_current = 0;
    bool taa_valid = false;
    std::uint64_t last_frame = 0;  // the renderer's frame count when the camera was last drawn
};

struct PostState {
    std::map<std::pair<int, std::uint64_t>, OutputPostTargets> outputs;  // by the output's target
    std::map<std::uint64_t, CameraHistory> cameras;                     // by camera entity
    std::unordered_map<std::uint64_t, glm::mat4> previous_models;      // by mesh entity
    std::uint64_t frame = 0;
};

}  // namespace quill::render
