// The UI's systems and its frame drawer.
#include "engine/ecs/transform.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"

namespace quill::ui {

void UiLayoutPlugin::build(app::App& app) {
    app.init_resource<LayoutRuns>()
        .init_resource<StackOrder>()
        .init_resource<window::WindowSize>()
        .add_message<WindowResized>()
        .add_systems(app::PostUpdate,
                     ecs::chain(ecs::sys<send_window_resized>,
                                ecs::configure(ecs::sys<layout_ui>).run_if(ecs::sys<layout_needed>))
                         .in_set(UiSystems{})
                         .after(ecs::TransformPropagate{}));
}

}  // namespace quill::ui
