#include "ngui/ngui_plugin.hpp"

#include "ngui/image_systems.hpp"
#include "ngui/input.hpp"
#include "ngui/layout_pass.hpp"
#include "match/frame_phases.hpp"
#include "ngui/ngui_options.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace ngui {

void add_ngui_messages(app::App& app) { scene::add_scene_messages<NguiClick, NguiSlider>(app); }

// After every screen edit of the frame; the clicks it sends are handled in the next frame's act phase.
ecs::SystemConfigs ngui_systems() {
    return phases::layout(
        ecs::chain(ecs::sys<convert_atlas_texels>, ecs::sys<ngui_layout>,
                   ecs::group(ecs::sys<ngui_press_from_env>, ecs::sys<ngui_button_highlight>, ecs::sys<ngui_press>,
                              ecs::sys<ngui_click>, ecs::sys<ngui_apply_images>, ecs::sys<ngui_apply_texture_rects>,
                              ecs::sys<ngui_slider_drag>)));
}

void add_ngui_systems(ecs::World& world) { scene::add_scene_systems(world, scene::Update, ngui_systems()); }

}  // namespace ngui
