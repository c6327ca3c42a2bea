// The UI's systems and its frame drawer.
#include "engine/core/log.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/render/gpu_images.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_pass.hpp"
#include "engine/window/window.hpp"

namespace quill::ui {
namespace {

// GL state of the pass, made on the first frame, when the window's context is current.
struct PassState {
    std::unique_ptr<UiRenderer> renderer;
    render::GpuAssets no_images;  // drawn from when no renderer shares its images
    FontLibrary fonts;
    UiFrame frame;  // kept while nothing drawn changes
    bool failed = false;
};

void draw_nodes(ecs::World& world, PassState& state) {
    if (state.failed) return;
    if (!state.renderer) {
        auto created = create_ui_renderer();
        if (!created) {
            log::error("ui pass disabled: {}", created.error());
            state.failed = true;
            return;
        }
        state.renderer = std::move(created).value();
    }
    const auto* shared = world.get_resource<render::SharedGpuAssets>();
    const auto renderer_images = shared ? shared->gpu.lock() : nullptr;
    const render::GpuAssets& gpu = renderer_images ? *renderer_images : state.no_images;
    const auto& size = world.resource<window::WindowSize>();
    refresh_ui_frame(state.frame, world.resource_mut<DrawnChanges>(), world, gpu, state.fonts);
    draw_ui(*state.renderer, state.frame, 0, glm::ivec2(size.width, size.height));
}

}  // namespace

void UiLayoutPlugin::build(app::App& app) {
    app.init_resource<LayoutRuns>()
        .init_resource<StackOrder>()
        .init_resource<DrawnChanges>()
        .init_resource<window::WindowSize>()
        .add_message<WindowResized>()
        // Sent before Update, so that its readers see a resize in the frame the new size arrives.
        .add_systems(app::PreUpdate, ecs::sys<send_window_resized>)
        .add_systems(app::PostUpdate,
                     ecs::chain(ecs::configure(ecs::sys<layout_ui>).run_if(ecs::sys<layout_needed>),
                                ecs::sys<update_interactions>, ecs::sys<note_drawn_changes>)
                         .in_set(UiSystems{})
                         .after(ecs::TransformPropagate{}));
}

void UiPlugin::build(app::App& app) {
    app.add_plugin(UiLayoutPlugin{});
    auto state = std::make_shared<PassState>();
    window::add_frame_drawer(app, [state](ecs::World& world) { draw_nodes(world, *state); });
}

}  // namespace quill::ui
