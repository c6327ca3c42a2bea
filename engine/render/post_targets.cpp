/*
 * Makes the textures and framebuffers the post passes draw into, and hands them back untouched
 * while the request stays the same. A colour or pre-pass target whose stored size or format
 * differs gets new textures, so its earlier contents are lost and texture ids taken before no
 * longer apply. The bloom chain is a row of such colour targets, with sizes from
 * bloom_level_sizes.
 */
#include "engine/render/post_targets.hpp"

#include <algorithm>

namespace quill::render {

void set_post_sampling(GLuint texture) {
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

ColorTarget& sized_color_target(ColorTarget& target, GLenum format, glm::ivec2 size) {
    if (target.framebuffer && target.size == size && target.format == format) return target;
    target.size = size;
    target.format = format;
    target.color = gl::make_texture_2d(format, size.x, size.y);
    set_post_sampling(target.color.id());
    target.framebuffer = gl::make_framebuffer();
    glNamedFramebufferTexture(target.framebuffer.id(), GL_COLOR_ATTACHMENT0, target.color.id(), 0);
    return target;
}

PrepassTarget& sized_prepass_target(PrepassTarget& target, glm::ivec2 size) {
    if (target.framebuffer && target.size == size) return target;
    target.size = size;
    target.depth = gl::make_texture_2d(GL_DEPTH_COMPONENT24, size.x, size.y);
    target.normal = gl::make_texture_2d(GL_RGBA8_SNORM, size.x, size.y);
    target.velocity = gl::make_texture_2d(GL_RG16F, size.x, size.y);
    for (const GLuint texture : {target.depth.id(), target.normal.id(), target.velocity.id()}) set_post_sampling(texture);
    // Depth is read texel by texel or at a point, never between texels.
    glTextureParameteri(target.depth.id(), GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(target.depth.id(), GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    target.framebuffer = gl::make_framebuffer();
    const GLuint fb = target.framebuffer.id();
    glNamedFramebufferTexture(fb, GL_DEPTH_ATTACHMENT, target.depth.id(), 0);
    glNamedFramebufferTexture(fb, GL_COLOR_ATTACHMENT0, target.normal.id(), 0);
    glNamedFramebufferTexture(fb, GL_COLOR_ATTACHMENT1, target.velocity.id(), 0);
    // A new framebuffer draws to attachment 0 alone; without this list the velocity would never be
    // written. Fragment output 0 is the normal, output 1 the velocity.
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glNamedFramebufferDrawBuffers(fb, 2, buffers);
    return target;
}

// A 1920x1080 frame with a limit of 512 scales by 0.267 to 512x288, then halves to 256x144,
// 128x72, 64x36 and 32x18, where 18 is below 32 and the loop ends. There is always at least one
// level, and no side is below 1.
std::vector<glm::ivec2> bloom_level_sizes(glm::ivec2 frame_size, std::uint32_t max_mip_dimension) {
    const float longer = static_cast<float>(std::max(frame_size.x, frame_size.y));
    const float scale = std::min(0.5f, static_cast<float>(std::max<std::uint32_t>(max_mip_dimension, 4)) / longer);
    glm::ivec2 size = glm::max(glm::ivec2(glm::vec2(frame_size) * scale), glm::ivec2(1));
    std::vector<glm::ivec2> sizes{size};
    while (std::min(size.x, size.y) >= 32) {
        size /= 2;
        sizes.push_back(size);
    }
    return sizes;
}

BloomChain& sized_bloom_chain(BloomChain& chain, glm::ivec2 frame_size, std::uint32_t max_mip_dimension) {
    if (!chain.levels.empty() && chain.frame_size == frame_size && chain.max_mip_dimension == max_mip_dimension) return chain;
    chain.frame_size = frame_size;
    chain.max_mip_dimension = max_mip_dimension;
    const std::vector<glm::ivec2> sizes = bloom_level_sizes(frame_size, max_mip_dimension);
    // Levels that remain keep their textures if their own size is unchanged: going from 1920x1080
    // to 1280x720 with a limit of 512 starts at 512x288 both times, so nothing is made again.
    chain.levels.resize(sizes.size());
    for (std::size_t level = 0; level < sizes.size(); ++level) sized_color_target(chain.levels[level], GL_RGBA16F, sizes[level]);
    return chain;
}

}  // namespace quill::render
