#pragma once
// What the UI pass draws, built on the CPU from the laid-out nodes: triangles in stacking order
// and the runs of them that share one texture (one draw each).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/world.hpp"
#include "engine/render/gpu_assets.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui.hpp"

namespace quill::ui {

// How a fragment gets its colour.
enum class Fill : std::uint8_t { Solid, Image, TiledImage, Gradient, Glyph };

// Matches the vertex attributes of the UI program.
struct UiVertex {
    glm::vec2 position{0.0f};  // window pixels, y down
    glm::vec2 local{0.0f};     // pixels inside the node's unrotated box, for gradients
    glm::vec2 uv{0.0f};        // texture coordinates; tile units for tiled images
    float fill = 0;            // Fill as a number
    float gradient = 0;        // index into the frame's gradients
    glm::vec4 color{1.0f};     // linear, straight alpha
    glm::vec4 tile_rect{0.0f}; // tiled: the sub-image's uv origin and size
};

// Matches the shader's Gradient (std430): linear colours, stop positions, and the shape.
struct GpuGradient {
    glm::vec4 colors[MAX_GRADIENT_STOPS];
    glm::vec4 at{0.0f};
    glm::vec4 shape{0.0f};  // kind, stop count, radians, radius
    glm::vec4 frame{0.0f};  // centre (pixels in the box), box size
};

// A UiMaterial's parameters as its vertex stage reads them: four RGBA32F texels of a buffer
// texture.
struct GpuMaterialParams {
    glm::vec4 values[MATERIAL_PARAMS];
};

// Consecutive triangles with one program and texture; texture 0 is none (solid fills and
// gradients join any run of the UI's own program, so they do not split one). Material 0 is the
// UI's own program, n the frame's material source n - 1.
struct UiBatch {
    std::uint32_t material = 0;
    GLuint texture = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

struct UiFrame {
    std::vector<UiVertex> vertices;
    std::vector<GpuGradient> gradients;
    std::vector<GpuMaterialParams> material_params;
    std::vector<MaterialCode> material_sources;
    std::vector<UiBatch> batches;
    // The GPU images drawn from, by asset id, with the revision they had.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> images;
    bool missing_image = false;  // one was not on the GPU yet: build again next frame
};

// The visible nodes of `order` as triangles: background colour, gradient, image, then text (its
// shadow first). Images the GPU does not hold (yet) are left out. Needs a current GL context: the
// glyph atlases go to the GPU as they fill. Built anew into `frame`, whose buffers keep their
// capacity, so a frame built again allocates nothing.
void build_ui_frame(UiFrame& frame, const ecs::World& world, const StackOrder& order, const render::GpuAssets& gpu,
                    FontLibrary& fonts);

// Builds `frame` again when something drawn changed, an image it draws from changed on the GPU or
// was missing; true when it did. Per frame otherwise only the images' revisions are compared.
bool refresh_ui_frame(UiFrame& frame, DrawnChanges& changes, const ecs::World& world, const render::GpuAssets& gpu,
                      FontLibrary& fonts);

// Where the texels of a nine-slice image go: the four stops along one axis of the box (pixels)
// and of the image (texels). Corners shrink together when the box is smaller than both.
struct SliceStops {
    float box[4];
    float texels[4];
};
SliceStops slice_stops(float box_size, float texel_min, float texel_max, float border_low, float border_high,
                       float corner_scale);

}  // namespace quill::ui
