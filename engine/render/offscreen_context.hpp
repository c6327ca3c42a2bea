#pragma once
// An OpenGL 4.5 core context with no window (EGL on Mesa's surfaceless platform), for tests and
// benchmarks that draw into their own framebuffers.
#include <memory>

#include "engine/core/result.hpp"

namespace quill::render {

class OffscreenContext {
public:
    // Makes the context current on the calling thread; debug output is on.
    static core::Result<std::unique_ptr<OffscreenContext>> create();
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

private:
    OffscreenContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace quill::render
