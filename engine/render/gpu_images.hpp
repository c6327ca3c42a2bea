#pragma once
// The renderer's GPU copies of the image assets, shared with frame drawers that run after it
// (the UI pass), so an image is uploaded once whoever draws it.
#include <memory>

#include "engine/render/gpu_assets.hpp"

namespace quill::render {

// A resource of RenderPlugin; an image is in it once the renderer's drawer has uploaded it. Weak:
// the GPU state must die with the drawer, while the GL context still exists.
struct SharedGpuAssets {
    std::weak_ptr<const GpuAssets> gpu;
};

}  // namespace quill::render
