#pragma once
// The pause: Escape or the HUD's pause button freezes the game clock, frees the cursor and shows
// the pause panel of the "ingame" layout, whose buttons resume, open the settings window (the
// exported "pause" screen, run by the settings window's systems) or leave for the lobby.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/window/window.hpp"
#include "frontend/settings_ui.hpp"
#include "hud/results.hpp"
#include "match/match_state.hpp"
#include "ngui/screen.hpp"
#include "player/controls.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/settings.hpp"
#include "shell/ui_click.hpp"

namespace pause_screen {

// The module's launch options: rows and resource in hud/pause_screen_options.hpp, read once at start-up.
struct PauseOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// The "pause" settings screen of this match (a scene resource); none when its layout is missing.
struct PauseScreen {
    std::optional<ecs::Entity> entity;
};

enum class PauseState : std::uint8_t { Running, Paused, Settings };

// The frame's input to the pause: a click by node name, and whether it was on the pause screen.
struct PauseClick {
    std::string_view name;
    bool on_pause_screen = false;
};
struct PauseInput {
    bool escape = false;
    std::optional<PauseState> from_env;  // TRWK_PAUSE firing in this frame
    std::span<const PauseClick> clicks;
};
// The state asked for this frame, if any: the switch first, then Escape, then the clicks in order.
std::optional<PauseState> requested_pause_state(PauseState state, const PauseInput& input);

// The pause panel's own buttons in one column (resume, settings, quit), the rest hidden.
void prepare_pause_buttons(ngui::NguiScreen& screen);

void spawn_pause_screen(ecs::Commands commands, ecs::Res<assets::AssetServer> server, ecs::Res<paths::DataDir> data_dir);
void prepare_pause_panel(ecs::Query<ngui::NguiScreen&, ecs::Added<ngui::NguiScreen>> screens,
                         ecs::Res<settings::Settings> settings, ecs::Res<controls::Controls> controls,
                         ecs::Res<settings_ui::SettingsUiOptions> options);

struct PauseFlow {
    PauseState state = PauseState::Running;
    bool env_fired = false;  // TRWK_PAUSE fires once per match
};
// Nothing changes once the match is over or while the player's death is being shown, and not in
// a frame that a key rebinding takes or ends.
void toggle_pause(ecs::Res<window::KeyboardInput> keys, ecs::MessageReader<ngui::NguiClick> clicks,
                  ecs::Res<results::MatchOver> over, ecs::Res<results::Loading> loading,
                  ecs::Option<ecs::Res<settings_ui::Rebinding>> rebinding, ecs::Res<app::FrameCount> frame,
                  ecs::ResMut<app::GameTime> game_time, ecs::Res<launch::LaunchOptions> shell_options,
                  ecs::Res<PauseOptions> options, ecs::ResMut<Paused> paused, ecs::Option<ecs::ResMut<window::CursorOptions>> cursor,
                  ecs::Option<ecs::Res<PauseScreen>> pause_screen, ecs::Query<ngui::NguiScreen&> screens,
                  ecs::Local<PauseFlow> flow, ecs::Commands commands);

// Paused reset, the screen at Startup and the chain in Update (the settings window's systems are
// the settings window's own part of the match).
void add_pause_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "pause_screen", .launch_options = &LAUNCH_OPTIONS, .game_scene = add_pause_systems};

}  // namespace pause_screen
