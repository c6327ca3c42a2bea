#pragma once
// The menu scene: the lobby's 3D scene behind its four exported layout screens ("lobby",
// "modes", "settings", "armory"), the navigation between them, the edits that adapt them, the
// plain map picker that stands in without a lobby layout, toasts, scripted clicks, and the way
// every screen starts a match or returns to the lobby.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <glm/glm.hpp>

#include "engine/anim/anim.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/audio/audio.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "frontend/mode_select.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/settings.hpp"
#include "shell/ui_click.hpp"
#include "shell/wallet.hpp"

namespace quill::ui {
class FontLibrary;
}

namespace menu {

// The module's launch options: rows and resource in frontend/menu_options.hpp, read once at start-up.
struct MenuOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

struct MapPicker;

inline constexpr window::ClearColor CLEAR_COLOR{0.08f, 0.1f, 0.14f};
inline constexpr std::string_view MENU_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// ---- Leaving a screen ------------------------------------------------------------------------

// F10 in a match: back to the lobby.
void back_to_menu_key(ecs::Res<window::KeyboardInput> keys, ecs::Res<launch::LaunchOptions> options);

// ---- The screens -----------------------------------------------------------------------------

// The menu's layout screens; absent when that screen was not exported.
struct MenuScreens {
    std::optional<ecs::Entity> lobby;
    std::optional<ecs::Entity> modes;
    std::optional<ecs::Entity> settings;
    std::optional<ecs::Entity> armory;
};

// Loads the four screens, shows the lobby (the armory with TRWK_ARMORY) and opens the plain
// picker when there is no lobby layout.
void load_menu_screens(ecs::Commands commands, ecs::Res<paths::DataDir> data_dir,
                       ecs::Res<assets::AssetServer> server, ecs::Res<MenuOptions> options);

// A short message at the bottom centre, above every other UI, for TOAST_SECONDS of game time.
inline constexpr float TOAST_SECONDS = 2.5f;
inline constexpr int TOAST_Z = 100000;
struct Toast {
    float seconds = TOAST_SECONDS;
};
// The toast's text, centred in its box once measured.
struct ToastText {
    bool measured = false;
};
// The toast's nodes without its marker; screens with toasts of their own (the armory's) add theirs.
ecs::Entity spawn_toast_box(ecs::Commands& commands, std::string text);
ecs::Entity spawn_toast(ecs::Commands& commands, std::string text);
void centre_toast_texts(ecs::Query<ui::Node&, const ui::Text&, ToastText&> texts,
                        ecs::Local<std::shared_ptr<ui::FontLibrary>> fonts);
// Counts every toast carrying Marker down by the game clock and despawns it at 0 or less.
template <class Marker>
void expire_toasts(ecs::Res<app::GameTime> time, ecs::Query<ecs::Entity, Marker&> toasts, ecs::Commands commands) {
    for (auto [entity, toast] : toasts) {
        toast->seconds -= static_cast<float>(time->delta);
        if (toast.read().seconds <= 0.0f) commands.despawn_recursive(entity);
    }
}

// One item of TRWK_MENU_CLICK: the node name and, after "#", which of its active buttons.
struct ScriptedClick {
    std::string name;
    std::size_t ordinal = 0;
};
ScriptedClick parse_scripted_click(std::string_view item);
// The node the item clicks on the screen: the ordinal-th active button of the name, else the
// first node of the name; none when the screen has no such node.
std::optional<std::size_t> scripted_click_target(const ngui::NguiScreen& screen, const ScriptedClick& click);
// Sends item i of TRWK_MENU_CLICK, one per frame, once 2 * (i + 1) seconds of real time have
// passed since the program started (a pause or a match end stops the game clock, not these).
void menu_test_clicks(ecs::Res<app::RealTime> time, ecs::Res<MenuOptions> options,
                      ecs::Query<ecs::Entity, const ngui::NguiScreen&, const ecs::InheritedVisibility&> screens,
                      ecs::MessageWriter<ngui::NguiClick> clicks, ecs::Local<std::size_t> sent);

// The text of the toast that answers the online-only buttons.
std::string unavailable_text(const ngui::NguiScreen* screen);
// Screen changes, the mode select, the picker overlay, quitting and the toast.
void lobby_clicks(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Option<ecs::Res<MenuScreens>> screens,
                  ecs::ResMut<mode_select::ModeSelect> mode_select, ecs::Query<ngui::NguiScreen&> layouts,
                  ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server,
                  ecs::Res<launch::LaunchOptions> options, ecs::Query<ecs::With<struct MapPicker>> pickers,
                  ecs::MessageWriter<app::AppExit> exits, ecs::Commands commands);

// ---- The plain map picker --------------------------------------------------------------------

inline constexpr int PICKER_Z = 50000;
inline constexpr glm::vec4 BUTTON_REST{0.18f, 0.22f, 0.30f, 1.0f};
inline constexpr glm::vec4 BUTTON_HOVER{0.28f, 0.36f, 0.50f, 1.0f};

struct MapPicker {
    bool sandbox = false;
    bool team_fight = false;
    float scroll = 0.0f;  // pixels the column is moved up when it does not fit the window
};
struct MapButton {
    std::string map;
};
struct SetupButton {};
struct QuitButton {};
struct CloseButton {};

// Where a child of the picker goes in its centred column: by order, margin_top under the gap
// after the item before. Texts take their measured size, the grid and the button row their own.
struct PickerItem {
    std::uint8_t order = 0;
    float margin_top = 0.0f;
    glm::vec2 size{0.0f};
};
// A map button of the grid (by list position) or a button of the row below it.
struct PickerCell {
    std::size_t index = 0;
};
struct PickerRowButton {
    std::size_t index = 0;
};
// A row button's caption, centred in its button once measured.
struct PickerCaption {
    bool measured = false;
};

inline constexpr glm::vec2 MAP_BUTTON_SIZE{200.0f, 140.0f};
inline constexpr glm::vec2 ROW_BUTTON_SIZE{200.0f, 48.0f};
inline constexpr float PICKER_GAP = 10.0f;
inline constexpr float GRID_MAX_WIDTH = 900.0f;
inline constexpr float PICKER_WHEEL_STEP = 60.0f;

// The picker over the lobby (overlay, with Back) or as the main menu (Import and Quit).
void open_map_picker(ecs::Commands& commands, const std::filesystem::path& data_dir,
                     const assets::AssetServer& server, bool overlay, bool sandbox, bool team_fight);

// A box in window pixels.
struct PixelBox {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
    bool operator==(const PixelBox&) const = default;
};
// The grid's cells (rows that wrap at the grid's width, each row centred) and its size.
struct GridPlan {
    std::vector<PixelBox> cells;  // relative to the grid's top-left corner
    glm::vec2 size{0.0f};
};
GridPlan plan_map_grid(std::size_t maps, float window_width);
// The column's items from top to bottom (sizes and margins in), centred in the window and moved
// up by scroll; the second value is the column's whole height.
std::pair<std::vector<PixelBox>, float> plan_picker_column(std::span<const PickerItem> items, glm::vec2 window,
                                                           float scroll);
// The largest scroll of a column of that height.
float max_picker_scroll(float column_height, float window_height);

// Places the picker's column (and scrolls it with the wheel when it does not fit). Under TRWK_TRACE
// it logs "map picker button {map} [l, t]-[r, b]" in window pixels whenever a button moved.
void arrange_map_picker(ecs::Res<window::WindowSize> window, ecs::Res<window::MouseWheel> wheel,
                        ecs::Query<MapPicker&> pickers,
                        ecs::Query<PickerItem&, ui::Node&, const ui::Text*> items,
                        ecs::Query<const PickerCell&, ui::Node&, const MapButton&> cells,
                        ecs::Query<const PickerRowButton&, ui::Node&> row_buttons,
                        ecs::Query<ui::Node&, const ui::Text&, PickerCaption&> captions,
                        ecs::Res<launch::LaunchOptions> options, ecs::Local<std::shared_ptr<ui::FontLibrary>> fonts);
void plain_menu_buttons(
    ecs::Query<const ui::Interaction&, ecs::Changed<ui::Interaction>, const MapButton*,
               const SetupButton*, const QuitButton*, const CloseButton*>
        buttons,
    ecs::Query<ecs::Entity, const MapPicker&> pickers, ecs::Res<launch::LaunchOptions> options,
    ecs::MessageWriter<app::AppExit> exits, ecs::Commands commands);
void plain_button_colors(
    ecs::Query<const ui::Interaction&, ui::BackgroundColor&, ecs::Changed<ui::Interaction>,
               const MapButton*, const SetupButton*, const QuitButton*, const CloseButton*>
        buttons);

// ---- The lobby's 3D scene --------------------------------------------------------------------

// The first menu camera of the lobby's info.json.
struct LobbyCam {
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f};
    glm::vec3 up{0.0f};
    float fov = 0.0f;
};
struct LobbyInfo {
    std::vector<LobbyCam> cameras;
};
// The camera's place, look and vertical field of view in radians; the default without one.
struct LobbyView {
    ecs::Transform transform;
    float fov_y = 1.0471976f;
};
LobbyView lobby_view(const std::optional<LobbyCam>& camera);
// The lobby's first camera from info.json's text; none when the text does not read.
std::optional<LobbyCam> first_lobby_camera(std::string_view info_text);

struct LobbyCharacter {
    assets::Handle<anim::AnimationGraph> graph;
    anim::AnimationNodeIndex node = 0;
    bool placed = false;
};
// The lobby music, whose volume follows the music settings.
struct LobbyMusic {};
// Music volume 0..1, 0 while music is off.
float lobby_music_volume(const settings::Settings& settings);
// Gives every lobby music player the music volume of Settings when they changed.
void follow_music_setting(ecs::Res<settings::Settings> settings,
                          ecs::Query<audio::AudioSink&, ecs::With<LobbyMusic>> music);

// The camera, the lobby map, the default character and the looping music.
void spawn_lobby_scene(ecs::Commands commands, ecs::Res<paths::DataDir> data_dir,
                       ecs::Res<assets::AssetServer> server,
                       ecs::ResMut<assets::Assets<anim::AnimationGraph>> graphs,
                       ecs::Res<settings::Settings> settings, ecs::Res<MenuOptions> options);
// Puts the character at the map's "MainMenu_Pers_MainMenu" node and loops its clip, once both are in.
void place_lobby_character(ecs::Query<ecs::Entity, LobbyCharacter&, ecs::Transform&> characters,
                           ecs::Query<const ecs::Name&, const ecs::GlobalTransform&> spots,
                           ecs::Query<const ecs::Children&> children, ecs::Query<anim::AnimationPlayer&> players,
                           ecs::Commands commands);
// A global transform as scale, rotation and translation.
ecs::Transform transform_from_matrix(const glm::mat4& matrix);

// ---- Lobby edits -----------------------------------------------------------------------------

// "{xp} / {need} [14ff05]XP" and xp / need (0..1); at the last level "{xp} [14ff05]XP" and 1.
std::pair<std::string, float> experience_text(std::int64_t xp, std::optional<std::int64_t> needed);
// Edits every screen added since the last run once: the modes' cells, the lobby's online-only
// widgets, its level and experience.
void customise_lobby(ecs::Query<ngui::NguiScreen&, ecs::Added<ngui::NguiScreen>> screens,
                     ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server);
// The 8 x 8 front of the head (texels 8..15 of rows 8..15) of a 4-byte-per-texel skin; the
// whole picture when it is smaller than that.
assets::Image avatar_picture(const assets::Image& skin);
struct AvatarState {
    bool done = false;
    std::optional<ngui::ImageHandle> skin;
};
void lobby_avatar(ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server,
                  ecs::ResMut<assets::Assets<assets::Image>> images, ecs::Query<ngui::NguiScreen&> screens,
                  ecs::Local<AvatarState> state);
void currency_labels(ecs::Res<wallet::Wallet> wallet, ecs::Res<paths::DataDir> data_dir,
                     ecs::Res<assets::AssetServer> server, ecs::Query<ngui::NguiScreen&> screens,
                     ecs::Local<std::optional<std::pair<std::uint64_t, std::uint64_t>>> shown);
// The event button's backdrop alpha curve, from the texel's alpha and the widget's alpha.
std::uint8_t event_backdrop_alpha(std::uint8_t alpha, float widget_alpha);
void event_button_gradient(ecs::ResMut<assets::Assets<assets::Image>> images,
                           ecs::Query<ngui::NguiScreen&> screens, ecs::Local<bool> done);

// ---- The scene -------------------------------------------------------------------------------

// The lobby: clear colour, CurrentMap, a fresh map info and mode select, the layout runtime's and
// lighting's systems, the 3D scene, the screens and every system above.
void setup_menu_scene(ecs::World& world);
// In a match: F10 and the scripted clicks.
void add_menu_match_systems(ecs::World& world);
// The music volume following Settings, after the scene's Update of every scene.
void add_menu_systems(app::App& app);

inline constexpr modules::Module module{.name = "menu",
                                        .launch_options = &LAUNCH_OPTIONS,
                                        .add_systems = add_menu_systems,
                                        .menu_scene = setup_menu_scene,
                                        .game_scene = add_menu_match_systems};

}  // namespace menu
