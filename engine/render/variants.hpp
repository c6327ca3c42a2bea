#pragma once
// Which forward program variant each draw of a view takes, and building every variant a frame
// may use before any of its passes runs: a map's programs are compiled in the frames its meshes
// and materials arrive in, whether or not a view sees them yet, never when a camera first turns
// toward them.
#include <cstdint>

#include "engine/render/frame.hpp"
#include "engine/render/shader_sources.hpp"

namespace quill::render {

struct Renderer;

// What every draw of a view shares in its program variant.
struct ViewFeatures {
    std::uint32_t features = 0;  // fog, fog glow, shadow
    int fog_mode = 0;
    int directional_count = 0;
    bool volume = false, volume_lightmapped = false;
    bool ambient = false, ambient_lightmapped = false;
};

ViewFeatures view_features(const FrameData& frame, const ViewData& view, bool shadowed);

bool skinned_draw(const DrawItem& item);

shaders::ForwardVariant variant_of(const DrawItem& item, const ViewFeatures& view);

// Builds the variants of every draw (culled or not) for every view the frame has.
void prepare_programs(Renderer& renderer, const FrameData& frame, bool shadowed);

}  // namespace quill::render
