// The renderer as the window's frame drawer: upload changed assets, extract, draw.
#include <chrono>
#include <memory>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/render/extract.hpp"
#include "engine/render/gl_debug.hpp"
#include "engine/render/gpu_assets.hpp"
#include "engine/render/gpu_images.hpp"
#include "engine/render/render.hpp"
#include "engine/render/renderer.hpp"
#include "engine/window/window.hpp"

namespace quill::render {
namespace {

// GL state lives outside the world's resources' copy rules: created on the first frame, when the
// window's context is current.
struct RenderState {
    std::unique_ptr<Renderer> renderer;
    GpuAssets gpu;
    bool failed = false;
};

void draw_world(ecs::World& world, RenderState& state) {
    if (state.failed) return;
    if (!state.renderer) {
        gl::enable_debug_output();
        auto created = create_renderer();
        if (!created) {
            log::error("renderer disabled: {}", created.error());
            state.failed = true;
            return;
        }
        state.renderer = std::move(created).value();
        // Images larger than the GPU takes are refused while loading, before their texels exist.
        if (auto* server = world.get_resource_mut<assets::AssetServer>()) {
            GLint max_side = 0;
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
            server->set_max_image_side(max_side);
        }
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    if (auto* meshes = world.get_resource<assets::Assets<assets::Mesh>>()) sync_meshes(state.gpu, *meshes);
    if (auto* images = world.get_resource_mut<assets::Assets<assets::Image>>()) sync_images(state.gpu, *images);
    const auto* size = world.get_resource<window::WindowSize>();
    const glm::ivec2 window_size = size ? glm::ivec2(size->width, size->height) : glm::ivec2(0);
    const FrameData frame = extract_frame(world, state.gpu, window_size);
    const auto extracted = Clock::now();
    draw_frame(*state.renderer, frame, window_size, 0);
    // Images drawn by cameras refresh their smaller levels for minified sampling.
    for (const ViewData& view : frame.views)
        if (view.target.image)
            if (const GpuImage* image = find_image(state.gpu, *view.target.image); image && image->levels > 1)
                glGenerateTextureMipmap(image->texture.id());
    FrameStats stats = state.renderer->stats;
    stats.extract_seconds = std::chrono::duration<double>(extracted - start).count();
    stats.submit_seconds = std::chrono::duration<double>(Clock::now() - extracted).count();
    world.insert_resource(stats);
}

}  // namespace

void RenderPlugin::build(app::App& app) {
    app.init_resource<FrameStats>();
    auto state = std::make_shared<RenderState>();
    app.insert_resource(SharedGpuAssets{std::shared_ptr<const GpuAssets>(state, &state->gpu)});
    window::add_frame_drawer(app, [state](ecs::World& world) { draw_world(world, *state); });
}

}  // namespace quill::render
