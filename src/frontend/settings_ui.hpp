#pragma once
// The settings window: every loaded layout screen whose root is the exported settings panel (the
// lobby's "settings" screen, the match's "pause" screen) with its tabs, toggles, sliders, choosers
// and the key list with rebinding. It keeps no state of its own beyond the rebinding in progress:
// every change goes into Controls, saved at once, or into Settings, which is all the window edits
// of them: the save (shell/settings_save.hpp) and each reader of a value follow the resource.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/window/window.hpp"
#include "ngui/input.hpp"
#include "ngui/screen.hpp"
#include "player/controls.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/settings.hpp"
#include "shell/settings_save.hpp"
#include "shell/ui_click.hpp"

namespace settings_ui {

// The module's launch options: rows and resource in frontend/settings_ui_options.hpp, read once at start-up.
struct SettingsUiOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// ---- Values the window shows and cycles through -----------------------------------------------

inline constexpr std::array<std::uint32_t, 8> FPS_CHOICES{0, 30, 60, 120, 144, 165, 240, 360};
inline constexpr std::array<std::string_view, 5> ANTI_ALIASING_LABELS{"Off", "MSAA", "FXAA", "SMAA", "TAA"};

// The next frame-rate limit one step (+1 or -1) along FPS_CHOICES; a value not in the list counts
// as its first entry.
std::uint32_t step_fps_limit(std::uint32_t current, int step);
// "Unlimited" for 0, else "FPS {}".
std::string fps_label(std::uint32_t fps);
settings::AntiAliasing step_anti_aliasing(settings::AntiAliasing current, int step);
std::string_view anti_aliasing_label(settings::AntiAliasing choice);

// The four tabs that can be opened, by their node names.
inline constexpr std::array<std::string_view, 4> TAB_NAMES{"TabSetting", "TabMultimedia", "TabGraphics", "TabRebind"};
inline constexpr std::string_view DEFAULT_TAB = "TabSetting";
// The tab TRWK_SETTINGS_TAB names when it is one of the four, else the default tab.
std::string_view first_tab(const std::optional<std::string>& requested);

// Which Settings value a slider sets, found by a text its node path contains.
enum class SliderValue : std::uint8_t { Music, Sfx, Sensitivity, Fov };
std::optional<SliderValue> slider_for_path(std::string_view path);
// The container whose "Amound_Label" shows the slider's value.
std::string_view slider_container(SliderValue slider);
// The text of the slider's "Amound_Label" for a slider position v (0..1).
std::string slider_label(SliderValue slider, float v);
// Sets the value from the slider position.
void apply_slider(settings::Settings& settings, SliderValue slider, float v);

// Which flag a "CheckBox" click flips, found by a text the check box's path contains.
bool* toggle_for_path(settings::Settings& settings, std::string_view path);

// ---- The window ---------------------------------------------------------------------------------

// Root names of the exported settings panel; both spellings occur in exports.
inline constexpr std::array<std::string_view, 2> SETTINGS_ROOTS{"SettingsPanel", "SettingsWindow"};
bool is_settings_screen(const ngui::NguiScreen& screen);

// Prepares a freshly loaded settings screen: key list, tab buttons, the first tab, hidden online
// options, toggles, choosers and sliders showing the values of `settings`.
// The first tab and the key list's first row come from TRWK_SETTINGS_TAB and TRWK_LIST_SCROLL.
void build_settings_window(ngui::NguiScreen& screen, const settings::Settings& settings,
                           const controls::Controls& controls, const SettingsUiOptions& options);
// Shows the tab's panel and its button's selection mark, hides the others'.
void select_settings_tab(ngui::NguiScreen& screen, std::string_view tab);

// ---- The key list -------------------------------------------------------------------------------

inline constexpr std::size_t KEY_ROW_COUNT = 18;
inline constexpr std::size_t VISIBLE_KEY_ROWS = 9;
inline constexpr float DEFAULT_ROW_HEIGHT = 48.0f;

// One row of the list: a rebindable action, or a key the game reads directly.
struct KeyRow {
    std::string_view label;
    std::optional<controls::InputAction> action;
    std::string_view fixed_key;  // the key-cap name of a fixed row
};
extern const std::array<KeyRow, KEY_ROW_COUNT> KEY_ROWS;

// The row label of an action ("Primary Category" ...) and its name in log lines ("Slot1" ...).
std::string_view action_label(controls::InputAction action);
std::string_view action_log_name(controls::InputAction action);
// "Key(KeyJ)", "Mouse(Left)".
std::string binding_log_form(const controls::Binding& binding);

// The key-tab panel: the first "TabRebind" that is not a tab button.
std::optional<std::size_t> find_rebind_panel(const ngui::NguiScreen& screen);
std::optional<std::size_t> find_in_rebind_panel(const ngui::NguiScreen& screen, std::string_view name);
// The list rows ("KeyActionView") of the panel, in index order.
std::vector<std::size_t> key_rows(const ngui::NguiScreen& screen);

// Hides the scroll bar and the windows, makes the 18 rows, scrolls them to `first_row` and fills
// them from `controls`. Rows are cloned only up to 18, so preparing a screen twice changes nothing.
void prepare_key_list(ngui::NguiScreen& screen, const controls::Controls& controls, std::uint32_t first_row);
// Nine rows from `first_row` on shown, one row height apart below row 0's place.
void layout_key_rows(ngui::NguiScreen& screen, std::uint32_t first_row);
void fill_key_rows(ngui::NguiScreen& screen, const controls::Controls& controls);
// "ChangeButtonWindow_Normal", "ChangeButtonWindow_Used" or none (all closed).
void show_rebind_window(ngui::NguiScreen& screen, std::optional<std::string_view> window);

// The size of a key-cap PNG from its header; none when the file is missing or no PNG.
std::optional<glm::vec2> key_cap_size(const std::filesystem::path& file);
// Highest first row the wheel reaches with `rows` rows.
std::uint32_t last_first_row(std::size_t rows);
// One row per frame whatever the wheel's size: up for a positive wheel.
std::uint32_t scrolled_first_row(std::uint32_t first, float wheel_y, std::size_t rows);

// A captured binding another action already has, waiting for the player to swap or cancel.
struct PendingSwap {
    ecs::Entity screen{};
    controls::Binding binding{};
    controls::InputAction action = controls::InputAction::Slot1;
    controls::InputAction other = controls::InputAction::Slot1;
};

// The rebinding in progress; the pause screen reads it so that the key ending a rebinding does not
// also toggle the pause.
struct Rebinding {
    std::optional<PendingSwap> pending;
    ecs::Entity screen{};
    std::optional<controls::InputAction> waiting;
    std::uint32_t started = 0;  // frame at which waiting began
    std::uint32_t closed = 0;   // frame at which a rebinding window last closed

    bool busy() const { return waiting.has_value() || pending.has_value(); }
};

// ---- Systems ------------------------------------------------------------------------------------

using ScreenEdit = ecs::Query<ngui::NguiScreen&>;
using ShownScreens = ecs::Query<ecs::Entity, ngui::NguiScreen&, const ecs::InheritedVisibility*>;

void settings_tabs(ecs::MessageReader<ngui::NguiClick> clicks, ScreenEdit screens);
void settings_toggles(ecs::MessageReader<ngui::NguiClick> clicks, ecs::ResMut<settings::Settings> settings,
                      ScreenEdit screens);
// Also notes the frame as one in which a slider moved, so the save waits for the drag to rest.
void settings_sliders(ecs::MessageReader<ngui::NguiSlider> sliders, ecs::Res<app::FrameCount> frame,
                      ecs::ResMut<settings::Settings> settings, ecs::ResMut<settings::SettingsSave> save,
                      ScreenEdit screens);
void settings_cycles(ecs::MessageReader<ngui::NguiClick> clicks, ecs::ResMut<settings::Settings> settings,
                     ScreenEdit screens);

void key_binding_buttons(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Res<app::FrameCount> frame,
                         ecs::ResMut<controls::Controls> controls, ecs::ResMut<Rebinding> rebinding, ScreenEdit screens);
// Takes the next key or button for the waiting action; Escape, hiding the screen or leaving its
// key tab cancels the rebinding, so a later key never rebinds unseen.
void rebind_key(ecs::Res<window::KeyboardInput> keys, ecs::Res<window::MouseButtonInput> buttons,
                ecs::Res<app::FrameCount> frame, ecs::Res<SettingsUiOptions> options,
                ecs::ResMut<controls::Controls> controls, ecs::ResMut<Rebinding> rebinding, ShownScreens screens);
// What a screen's key caps were last made for: a build that runs after them (its rows made anew)
// counts as a change too.
struct ShownKeys {
    controls::Controls controls;
    std::size_t rows = 0;
    bool operator==(const ShownKeys&) const = default;
};
// The key-cap pictures and row states, redone on a screen when Controls differ from what it shows.
void key_list_rows(ecs::Res<controls::Controls> controls, ecs::Res<paths::DataDir> data_dir,
                   ecs::Res<assets::AssetServer> server, ecs::Query<ecs::Entity, ngui::NguiScreen&> screens,
                   ecs::Local<std::map<ecs::Entity, ShownKeys>> shown);
void scroll_key_list(ecs::Res<window::MouseWheel> wheel, ShownScreens screens,
                     ecs::Local<std::map<ecs::Entity, std::uint32_t>> first_rows);

// Lobby: builds each newly loaded settings screen (at the tab TRWK_SETTINGS_TAB names), opens the
// window from the lobby's "BtnSettings" and closes it with "BtnBack".
void build_new_settings_screens(ecs::Res<settings::Settings> settings, ecs::Res<controls::Controls> controls,
                                ecs::Res<SettingsUiOptions> options,
                                ecs::Query<ngui::NguiScreen&, ecs::Added<ngui::NguiScreen>> screens);
// The name the menu gives its lobby screen.
inline constexpr std::string_view LOBBY_SCREEN = "ngui lobby";
using NamedScreens = ecs::Query<ecs::Entity, const ngui::NguiScreen&, const ecs::Name&>;
void settings_window_navigation(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Commands commands, NamedScreens screens);

// Rebinding reset, and the window's systems as one group in the scene's Update.
void add_settings_ui_systems(ecs::World& world);
// The same in the lobby, with the building of its settings screen and its navigation.
void add_menu_settings_ui(ecs::World& world);

inline constexpr modules::Module module{.name = "settings_ui",
                                        .launch_options = &LAUNCH_OPTIONS,
                                        .menu_scene = add_menu_settings_ui,
                                        .game_scene = add_settings_ui_systems};

}  // namespace settings_ui
