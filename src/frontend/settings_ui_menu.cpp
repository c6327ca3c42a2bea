// The settings window in the scenes: its systems, and in the lobby its building and how it opens.
#include "frontend/settings_ui.hpp"
#include "frontend/settings_ui_options.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace settings_ui {
namespace {

// Gives settings screens and the lobby screen opposite visibilities, so one of the two kinds is
// shown at a time. Screens that are neither keep the visibility they have. The root-name test
// comes first, so a settings screen is handled as one whatever its name component says.
void set_visibility(ecs::Commands& commands, NamedScreens& screens, bool settings_shown) {
    for (auto [entity, screen, name] : screens) {
        if (is_settings_screen(screen))
            commands.insert(entity, settings_shown ? ecs::Visibility::Inherited : ecs::Visibility::Hidden);
        else if (name.value == LOBBY_SCREEN)
            commands.insert(entity, settings_shown ? ecs::Visibility::Hidden : ecs::Visibility::Inherited);
    }
}

}  // namespace

// The Added filter hands over a screen when its NguiScreen component is new, so the window is
// filled in from the current settings then and not again on later frames. Later changes reach the
// nodes through the click and slider systems.
void build_new_settings_screens(ecs::Res<settings::Settings> settings, ecs::Res<controls::Controls> controls,
                                ecs::Res<SettingsUiOptions> options,
                                ecs::Query<ngui::NguiScreen&, ecs::Added<ngui::NguiScreen>> screens) {
    for (auto [screen] : screens)
        if (is_settings_screen(screen.read())) build_settings_window(*screen, *settings, *controls, *options);
}

// Clicks are handled in the order they arrive, so if both buttons come in one batch the later one
// decides. The test looks at the button's name alone and not at the screen it sits on.
void settings_window_navigation(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Commands commands, NamedScreens screens) {
    for (const ngui::NguiClick& click : clicks.read()) {
        if (click.name == "BtnSettings") set_visibility(commands, screens, true);
        if (click.name == "BtnBack") set_visibility(commands, screens, false);
    }
}

void add_settings_ui_systems(ecs::World& world) {
    scene::reset_scene_resource<Rebinding>(world);
    scene::add_scene_systems(world, scene::Update,
                             phases::act(ecs::group(ecs::sys<settings_tabs>, ecs::sys<rebind_key>, ecs::sys<scroll_key_list>,
                                                    ecs::sys<key_list_rows>, ecs::sys<key_binding_buttons>,
                                                    ecs::sys<settings_toggles>, ecs::sys<settings_sliders>,
                                                    ecs::sys<settings_cycles>)));
}

// A scene that calls add_settings_ui_systems alone gets working controls, but neither the building
// of new screens nor the opening and closing by button.
void add_menu_settings_ui(ecs::World& world) {
    add_settings_ui_systems(world);
    scene::add_scene_systems(world, scene::Update,
                             phases::act(ecs::group(ecs::sys<build_new_settings_screens>, ecs::sys<settings_window_navigation>)));
}

}  // namespace settings_ui
