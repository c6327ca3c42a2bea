#pragma once
// Extraction: the cameras, meshes and lights of the world as one FrameData.
#include <glm/glm.hpp>

#include "engine/ecs/ecs.hpp"
#include "engine/render/frame.hpp"
#include "engine/render/gpu_assets.hpp"

namespace quill::render {

// Reads the world only. Window views get the window's size; the clear colour is
// window::ClearColor (sRGB) when a camera has none of its own.
FrameData extract_frame(ecs::World& world, const GpuAssets& gpu, glm::ivec2 window_size);

// The local lights (indices into `lights`) whose reach touches the box, nearest first, at most
// `limit`.
std::vector<int> lights_reaching(const std::vector<LocalLightData>& lights, const Aabb& box, std::size_t limit);

}  // namespace quill::render
