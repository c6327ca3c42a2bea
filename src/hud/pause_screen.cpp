// The pause panel, the settings window it opens and the three states between them.
#include "hud/pause_screen.hpp"

#include <array>

#include "frontend/menu_scene.hpp"
#include "frontend/settings_ui_options.hpp"
#include "hud/pause_screen_options.hpp"
#include "match/frame_phases.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "shell/match_start.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace pause_screen {
namespace {

using ngui::NguiScreen;

constexpr double ENV_PAUSE_AFTER = 2.0;  // s of game time
// Offset of the first shown button; later ones go down by BUTTON_STEP, so the three shown sit at
// 80, 0 and -80.
constexpr float BUTTON_TOP = 80.0f;
constexpr float BUTTON_STEP = 80.0f;

struct PanelButton {
    std::string_view name;
    bool shown;
};
// The order here is the order on the panel, from top to bottom.
constexpr std::array<PanelButton, 6> PANEL_BUTTONS{{{"BtnResume", true},
                                                    {"BtnTasks", false},
                                                    {"BtnArsenal", false},
                                                    {"BtnSettings", true},
                                                    {"BtnQuit", true},
                                                    {"BtnFinish", false}}};

// Tells the HUD by its root node's name. The empty test comes first because front() on an empty
// vector is undefined.
bool is_hud_screen(const NguiScreen& screen) { return !screen.nodes.empty() && screen.nodes.front().name == "InGameGUI"; }

}  // namespace

// Later sources override earlier ones: Escape beats the launch option, and clicks beat Escape,
// with the last matching click deciding. Returns nullopt when nothing was asked for or the state
// would not change.
std::optional<PauseState> requested_pause_state(PauseState state, const PauseInput& input) {
    std::optional<PauseState> wanted = input.from_env;
    // Escape goes one level back: from settings to the panel, from the panel to the match. While
    // running it opens the panel.
    if (input.escape) wanted = state == PauseState::Paused ? PauseState::Running : PauseState::Paused;
    for (const PauseClick& click : input.clicks) {
        if (click.name == "BtnBack" && click.on_pause_screen) wanted = PauseState::Paused;
        // The same button name occurs in two places: on the pause screen's settings window it
        // returns to the panel, elsewhere it resumes the match.
        if (click.name == "BtnResume") wanted = click.on_pause_screen ? PauseState::Paused : PauseState::Running;
        if (click.name == "BtnSettings") wanted = PauseState::Settings;
        if (click.name == "Pause Button" && state == PauseState::Running) wanted = PauseState::Paused;
    }
    // An empty request does not equal any state, so it passes this test and is returned empty.
    if (wanted == state) return std::nullopt;
    return wanted;
}

// Strips the pause panel down to its button grid and background, then shows and stacks the buttons
// PANEL_BUTTONS allows. Missing nodes are skipped.
void prepare_pause_buttons(NguiScreen& screen) {
    const auto panel = ngui::find_node(screen, "PausePanel");
    if (!panel) return;
    // Starts after the panel itself, which relies on children being stored behind their parent.
    // Only direct children are switched off, not nodes deeper down.
    for (std::size_t i = *panel + 1; i < screen.nodes.size(); ++i) {
        const std::string_view name = screen.nodes[i].name;
        if (screen.nodes[i].parent == *panel && name != "ButtonsWidget" && name != "darken")
            ngui::set_active(screen, i, false);
    }
    const auto grid = ngui::find_descendant(screen, *panel, "Grid");
    if (!grid) return;
    float y = BUTTON_TOP;
    for (const PanelButton& button : PANEL_BUTTONS) {
        const auto node = ngui::find_descendant(screen, *grid, button.name);
        if (!node) continue;
        ngui::set_active(screen, *node, button.shown);
        // Skipping before y moves means hidden buttons leave no gap in the stack.
        if (!button.shown) continue;
        ngui::set_offset(screen, *node, {screen.nodes[*node].pos.x, y});
        y -= BUTTON_STEP;
    }
}

// The screen stays hidden until toggle_pause enters the Settings state. The resource is inserted
// even if spawning failed, then with an empty entity that toggle_pause checks for.
void spawn_pause_screen(ecs::Commands commands, ecs::Res<assets::AssetServer> server, ecs::Res<paths::DataDir> data_dir) {
    const auto screen = ngui::spawn_ngui_screen(commands, *server, data_dir->path, "pause");
    if (screen) commands.insert(*screen, ecs::Visibility::Hidden);
    scene::insert_scene_resource(commands, PauseScreen{screen});
}

// The Added filter limits this to screens that have just appeared, so finished ones are not
// rebuilt on later frames.
void prepare_pause_panel(ecs::Query<NguiScreen&, ecs::Added<NguiScreen>> screens, ecs::Res<settings::Settings> settings,
                         ecs::Res<controls::Controls> controls, ecs::Res<settings_ui::SettingsUiOptions> options) {
    for (auto [screen] : screens) {
        if (is_hud_screen(screen.read())) {
            prepare_pause_buttons(*screen);
        } else if (settings_ui::is_settings_screen(screen.read())) {
            settings_ui::build_settings_window(*screen, *settings, *controls, *options);
            // Runs after the window is built and goes through the whole list, so more than one
            // node of that name is switched off.
            for (std::size_t i = 0; i < screen.read().nodes.size(); ++i)
                if (screen.read().nodes[i].name == "GamepadSettingsButton") ngui::set_active(*screen, i, false);
        }
    }
}

// Gathers Escape, clicks and the launch option into one PauseInput, lets requested_pause_state
// decide, and then brings clock, cursor and screens in line with the new state.
void toggle_pause(ecs::Res<window::KeyboardInput> keys, ecs::MessageReader<ngui::NguiClick> clicks,
                  ecs::Res<results::MatchOver> over, ecs::Res<results::Loading> loading,
                  ecs::Option<ecs::Res<settings_ui::Rebinding>> rebinding, ecs::Res<app::FrameCount> frame,
                  ecs::ResMut<app::GameTime> game_time, ecs::Res<launch::LaunchOptions> shell_options,
                  ecs::Res<PauseOptions> options, ecs::ResMut<Paused> paused, ecs::Option<ecs::ResMut<window::CursorOptions>> cursor,
                  ecs::Option<ecs::Res<PauseScreen>> pause_screen, ecs::Query<NguiScreen&> screens,
                  ecs::Local<PauseFlow> flow, ecs::Commands commands) {
    const auto& frame_clicks = clicks.read();
    // The death caption's frames count as over: a pause then would restart the clock it stopped
    // and lock the cursor the results need.
    if (over->over || loading->seconds) return;
    // Also skips the frame in which a rebinding closed, so that the key press that ended it is not
    // taken as a pause request too.
    if (rebinding && (rebinding->busy() || rebinding->closed == frame->value)) return;

    std::optional<PauseState> from_env;
    // env_fired makes this a single request; the elapsed time stays above the limit, so without it
    // the match would pause again right after being resumed.
    if (options->pause && !flow->env_fired && game_time.read().elapsed > ENV_PAUSE_AFTER) {
        flow->env_fired = true;
        // A value other than "settings" opens the plain pause panel.
        from_env = *options->pause == "settings" ? PauseState::Settings : PauseState::Paused;
    }
    const std::optional<ecs::Entity> pause_entity = pause_screen ? pause_screen->entity : std::nullopt;
    std::vector<PauseClick> named;
    for (const auto& click : frame_clicks) {
        // Without a pause screen the optional is empty and equals no entity, so clicks count as
        // made elsewhere.
        named.push_back(PauseClick{click.name, pause_entity == click.screen});
        // Handled here because requested_pause_state has no case for this button.
        if (click.name == "BtnQuit") scene::start_match(*shell_options, std::nullopt, false, std::nullopt);
    }
    const bool escape = window::was_just_pressed(*keys, window::KeyCode::Escape);
    const auto next = requested_pause_state(flow->state, PauseInput{escape, from_env, named});
    if (!next) return;
    flow->state = *next;
    const bool running = *next == PauseState::Running;
    // The flag, the game clock and the cursor switch together. Paused and Settings both count as
    // not running, so moving between them changes only what is on screen.
    paused->paused = !running;
    game_time->paused = !running;
    if (cursor)
        *cursor = window::CursorOptions{running ? window::CursorGrabMode::Locked : window::CursorGrabMode::None,
                                               !running};
    // This screen holds the settings window; the pause panel is part of the HUD screen and is
    // switched below.
    if (pause_entity)
        commands.insert(*pause_entity, *next == PauseState::Settings ? ecs::Visibility::Inherited : ecs::Visibility::Hidden);
    for (auto [screen] : screens) {
        if (!is_hud_screen(screen.read())) continue;
        // Active in the Paused state alone, so the panel gives way while the settings window is
        // open.
        if (const auto panel = ngui::find_node(screen.read(), "PausePanel"))
            ngui::set_active(*screen, *panel, *next == PauseState::Paused);
    }
}

// Paused is inserted up front because toggle_pause takes it as a required resource. The chain runs
// prepare_pause_panel first, so a new screen has its buttons arranged before toggle_pause can show
// it.
void add_pause_systems(ecs::World& world) {
    world.insert_resource(Paused{});
    scene::add_scene_systems(world, scene::Startup, ecs::sys<spawn_pause_screen>);
    scene::add_scene_systems(world, scene::Update, phases::act(ecs::chain(ecs::sys<prepare_pause_panel>, ecs::sys<toggle_pause>)));
}

}  // namespace pause_screen
