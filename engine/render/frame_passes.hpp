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
    enum class Kind : std::uint8_t { Window, Image, Transient, ShadowMap };
    Kind kind = Kind::Window;
    std::uint64_t key = 0;  // the image id, or the transient's index
    friend bool operator==(const PassTarget&, const PassTarget&) = default;
};

// The window or an image, with the indices of its views in FrameData::views, in order.
struct FrameOutput {
    PassTarget target;
    GLuint texture = 0;  // the image's texture; 0 for the window
    glm::ivec2 size{0};
    std::vector<std::size_t> views;
};

enum class PassKind : std::uint8_t {
    Shadow,  // the directional shadow map (redrawn only when its casters moved)
    Views,   // an output's views, into the output itself or into a transient HDR target
    Encode,  // a transient HDR target into its output, tonemapped and sRGB-encoded
};

struct Pass {
    PassKind kind = PassKind::Views;
    std::size_t output = 0;  // into FramePlan::outputs (Views, Encode)
    std::vector<PassTarget> reads;
    std::vector<PassTarget> writes;
};

struct FramePlan {
    std::vector<FrameOutput> outputs;
    std::vector<Pass> passes;
    std::vector<glm::ivec2> transient_sizes;   // by transient index
    std::vector<std::size_t> transient_slots;  // the pool slot of each transient
};

// Whether an output's views may draw straight into it (the caller asks GL of its framebuffer).
using DirectCheck = std::function<bool(const FrameOutput& output, const ViewData& first)>;

// Image outputs first (so the window's views may show them), then the window. An output draws
// its views directly when `direct` allows, else into a transient that an encode pass then writes
// into it. With `shadowed`, a shadow pass leads and every views pass reads its map.
FramePlan plan_frame(const FrameData& frame, glm::ivec2 window_size, bool shadowed, const DirectCheck& direct);

// The passes that write an output or a target that a kept pass reads, in their order.
std::vector<Pass> needed_passes(std::vector<Pass> passes);

// A pool slot per transient: a transient takes a free slot of its size (or a new one) at the
// pass that writes it first; the slot is free again after the last pass that reads it.
std::vector<std::size_t> pool_slots(const std::vector<Pass>& passes, const std::vector<glm::ivec2>& sizes);

}  // namespace quill::render
