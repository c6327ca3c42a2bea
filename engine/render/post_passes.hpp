#pragma once
// Running the post passes of a planned frame over the pooled transients and the post targets,
// and what the effects keep between frames (the TAA jitter and history, last frame's matrices).
#include <span>
#include <vector>

#include "engine/render/frame.hpp"
#include "engine/render/frame_inputs.hpp"
#include "engine/render/frame_passes.hpp"
#include "engine/render/gpu_layout.hpp"
#include "engine/render/renderer.hpp"

namespace quill::render {

struct PassContext {
    const FrameData& frame;
    const FramePlan& plan;
    const ShadowSetup& shadow;
    std::span<const LocalLightGpu> local_lights;
    std::span<const ViewData> views;  // the frame's, with the TAA jitter in their projections
    GLuint window_framebuffer;
};

// The pooled transient of a slot, made again when its size or samples differ.
HdrTarget& pooled_target(Renderer& renderer, std::size_t slot, glm::ivec2 size, std::uint32_t samples);
// The transient's texture that holds the picture.
GLuint picture(const HdrTarget& target);
// The transient's framebuffer as the views draw into it, with the picture attached.
GLuint views_framebuffer(HdrTarget& target);
// The framebuffer an output is drawn in; an image's texture is attached to the shared one.
GLuint output_framebuffer(Renderer& renderer, const FrameOutput& output, GLuint window_framebuffer);

// The frame's views, a TAA camera's projection moved by this frame's sub-pixel offset.
std::vector<ViewData> jittered_views(const Renderer& renderer, const FrameData& frame);
// The sub-pixel offset of a frame, in pixels, within -0.5 .. 0.5.
glm::vec2 taa_jitter(std::uint64_t frame);

// Every pass but Shadow and Views.
void run_post_pass(Renderer& renderer, const PassContext& c, const Pass& pass);

// Keeps what the next frame's effects read: each camera's view-projection, the models of the
// frame's draws while any camera blurs motion; forgets cameras and outputs no longer drawn.
void remember_frame(Renderer& renderer, const FrameData& frame, const FramePlan& plan);

}  // namespace quill::render
