#pragma once
// The frame as a list of passes, each naming the targets it reads and writes. The list is planned
// from the extracted frame without touching GL; passes whose results no output needs are left
// out, and the transient HDR targets come from a pool, so outputs of one size share one target.
#include <cstdint>
#include <functional>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/frame.hpp"

namespace quill::render {

struct PassTarget {
    enum class Kind : std::uint8_t { Window, Image, Transient, ShadowMap, Post };
    Kind kind = Kind::Window;
    std::uint64_t key = 0;  // the image id, the transient's index, or post_key(output, slot)
    friend bool operator==(const PassTarget&, const PassTarget&) = default;
};

// The window or an image, with the indices of its views in FrameData::views, in order.
struct FrameOutput {
    PassTarget target;
    GLuint texture = 0;  // the image's texture; 0 for the window
    glm::ivec2 size{0};
    std::vector<std::size_t> views;
};

// The targets an output's post effects keep besides its transient (renderer's post_targets.hpp).
enum class PostSlot : std::uint8_t { Prepass, Bloom, Encoded, Edges, Weights };
constexpr std::uint64_t post_key(std::size_t output, PostSlot slot) { return output * 8 + static_cast<std::uint64_t>(slot); }
constexpr PostSlot post_slot(std::uint64_t key) { return static_cast<PostSlot>(key % 8); }

enum class PassKind : std::uint8_t {
    Shadow,  // the directional shadow map (redrawn only when its casters moved)
    Views,   // some of an output's views, into the output itself or into a transient HDR target
    Encode,  // a transient HDR target into its output (or the anti-aliasing's input), tonemapped
             // and sRGB-encoded, fused with bloom's composite, aberration, lens and grading
    Prepass,           // depth, normals and velocities of one view's opaque draws
    Resolve,           // the transient's multisampled colour into its single-sampled one
    AmbientOcclusion,  // one view's: darkens the transient's colour
    MotionBlur,        // one view's, the transient's colour into its other colour
    Taa,               // one view's, likewise, with the camera's history
    Bloom,             // the chain: prefilter, the steps down and up
    Fxaa,
    SmaaEdges,
    SmaaWeights,
    SmaaBlend,
};

struct Pass {
    PassKind kind = PassKind::Views;
    std::size_t output = 0;  // into FramePlan::outputs (all but Shadow)
    std::vector<PassTarget> reads;
    std::vector<PassTarget> writes;
    // Views: the first of the output's views drawn and how many; Prepass and the effects of one
    // view: that view's index into FrameData::views (first).
    std::size_t first = 0;
    std::size_t count = 0;
};

struct FramePlan {
    std::vector<FrameOutput> outputs;
    std::vector<Pass> passes;
    std::vector<glm::ivec2> transient_sizes;        // by transient index
    std::vector<std::uint32_t> transient_samples;   // by transient index: 1, or 4 for multisampling
    std::vector<std::size_t> transient_slots;       // the pool slot of each transient
};

// Whether any of the output's views carries a post effect, HDR or multisampling.
bool needs_post(const FrameData& frame, const FrameOutput& output);
// The samples of an output's transient: 4 when any of its views asks for them.
std::uint32_t output_samples(const FrameData& frame, const FrameOutput& output);

// Whether an output's views may draw straight into it (the caller asks GL of its framebuffer).
using DirectCheck = std::function<bool(const FrameOutput& output, const ViewData& first)>;

// Image outputs first (so the window's views may show them), then the window. An output draws
// its views directly when `direct` allows and none has a post effect, else into a transient that
// an encode pass then writes into it. A view's ambient occlusion, motion blur and TAA run over
// the transient right after that view (before a later view draws over it; after the resolve,
// over all views, when the output is multisampled); bloom, aberration, lens distortion, grading,
// FXAA and SMAA are the output's last view's. With `shadowed`, a shadow pass leads and every
// views pass reads its map.
FramePlan plan_frame(const FrameData& frame, glm::ivec2 window_size, bool shadowed, const DirectCheck& direct);

// The passes that write an output or a target that a kept pass reads, in their order.
std::vector<Pass> needed_passes(std::vector<Pass> passes);

// A pool slot per transient: a transient takes a free slot of its size (or a new one) at the
// pass that writes it first; the slot is free again after the last pass that reads it.
// Transients of different samples never share a slot.
std::vector<std::size_t> pool_slots(const std::vector<Pass>& passes, const std::vector<glm::ivec2>& sizes,
                                    const std::vector<std::uint32_t>& samples);

}  // namespace quill::render
