// The menu's four layout screens and the lobby's click handler.
#include <algorithm>
#include <array>

#include "engine/core/log.hpp"
#include "frontend/menu_options.hpp"
#include "frontend/menu_scene.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "shell/match_start.hpp"
#include "shell/scene_state.hpp"

namespace menu {
namespace {

using ecs::Visibility;

constexpr std::string_view UNAVAILABLE = "Server is not available, please check your internet connection";
constexpr std::string_view UNAVAILABLE_KEY = "Key_0115";

// A screen that was not exported is an empty optional and is skipped, so callers can pass any
// member of MenuScreens without checking it.
void show(ecs::Commands& commands, const std::optional<ecs::Entity>& screen, bool shown) {
    if (screen) commands.insert(*screen, shown ? Visibility::Inherited : Visibility::Hidden);
}

// Hides `from` and shows `to`.
void switch_screens(ecs::Commands& commands, const std::optional<ecs::Entity>& from, const std::optional<ecs::Entity>& to) {
    show(commands, from, false);
    show(commands, to, true);
}

struct PickerKind {
    bool sandbox = false;
    bool team_fight = false;
};

// The lobby buttons that open the plain picker over it, by name.
std::optional<PickerKind> picker_for(std::string_view name, bool has_modes_screen) {
    if (name == "GMH_GameMode_Cell_New") return PickerKind{true, false};
    if (name == "GMH_GameMode_Cell_New_2") return PickerKind{false, true};
    // BtnBattle belongs here only when there is no modes screen; with one, handle_click has
    // already used that name to open it. A default PickerKind means campaign.
    if (name == "Button_Battle" || name == "BtnLobby_Campaign" || name == "GMH_GameMode_Cell_New_Big" ||
        (name == "BtnBattle" && !has_modes_screen))
        return PickerKind{};
    return std::nullopt;
}

// The mode cell buttons of the mode select, by name.
std::optional<std::size_t> mode_of_cell(std::string_view name) {
    // These names also appear in picker_for. On the modes screen handle_click asks this function
    // first, so there a cell changes the mode; elsewhere it opens the picker.
    if (name == "GMH_GameMode_Cell_New") return mode_select::SANDBOX;
    if (name == "GMH_GameMode_Cell_New_2") return mode_select::TEAM_FIGHT;
    if (name == "GMH_GameMode_Cell_New_Big") return mode_select::ARENA;
    return std::nullopt;
}

// Bundles what the click helpers need. Apart from picker_open the members are references into
// lobby_clicks' parameters and locals, so a context must not outlive that call.
struct ClickContext {
    const MenuScreens& screens;
    mode_select::ModeSelect& state;
    ecs::Query<ngui::NguiScreen&>& layouts;
    const std::filesystem::path& data_dir;
    const assets::AssetServer& server;
    const launch::LaunchOptions& options;
    const std::vector<std::string>& maps;
    bool picker_open = false;
    ecs::MessageWriter<app::AppExit>& exits;
    ecs::Commands& commands;
};

// Starts the mode held in the mode select's state, on the chosen map or, if none is chosen, on a
// random one from the maps that suit the mode.
void start_chosen_match(ClickContext& context) {
    const auto& row = mode_select::mode_row(context.state.mode);
    auto map = context.state.selected;
    if (!map)
        map = mode_select::pick_random_map(
            mode_select::mode_map_candidates(context.maps, context.state.mode, context.data_dir));
    // With no suitable map there is nothing to start, and the click has no further effect.
    if (!map) return;
    scene::start_match(context.options, std::move(map), row.sandbox,
                row.key ? std::optional<std::string>(*row.key) : std::nullopt);
}

void open_mode_select(ClickContext& context, ngui::NguiScreen& modes, std::size_t mode) {
    mode_select::build_mode_select(modes, context.state, context.server, context.data_dir, context.maps, true, mode);
}

// The rules of the mode select's own screen; true when the click was one of them.
bool modes_screen_click(ClickContext& context, ngui::NguiScreen& modes, const ngui::NguiClick& click) {
    // The same button has two roles: while the select is closed it opens it on team fight, and
    // once it is open it starts the match.
    if (click.name == "Button_Battle") {
        if (!context.state.open)
            open_mode_select(context, modes, mode_select::TEAM_FIGHT);
        else
            start_chosen_match(context);
        return true;
    }
    if (const auto mode = mode_of_cell(click.name)) {
        open_mode_select(context, modes, *mode);
        return true;
    }
    // What is left is matched by node, not by name. A false result sends the click on to the
    // general rules in handle_click.
    return mode_select::mode_select_click(modes, context.state, context.data_dir, click.node);
}

// The rules are tried from top to bottom and the first match ends the click, so their order
// matters: the modes screen's own meaning of a name comes before the lobby's, and the
// "unavailable" toast is the fallback for clicks nobody claimed.
void handle_click(ClickContext& context, const ngui::NguiClick& click) {
    const MenuScreens& screens = context.screens;
    const std::string_view name = click.name;
    if (screens.modes && click.screen == *screens.modes)
        if (auto modes = context.layouts.get(click.screen))
            if (modes_screen_click(context, *std::get<0>(*modes), click)) return;
    if (name == "BtnExit") {
        context.exits.write(app::AppExit{0});
        return;
    }
    const bool on_armory = screens.armory && click.screen == *screens.armory;
    // Without an armory layout this block is skipped, and BtnArmory falls through to the toast.
    if (screens.armory) {
        if (name == "BtnArmory") return switch_screens(context.commands, screens.lobby, screens.armory);
        if (name == "Back_Button" && on_armory) return switch_screens(context.commands, screens.armory, screens.lobby);
        // Stops the armory's remaining buttons here, so they neither match lobby names further
        // down nor raise the toast.
        if (on_armory) return;
    }
    if (name == "btn_back") {
        // Clearing the flag makes a later Button_Battle open the select again instead of starting
        // a match straight away.
        if (screens.modes) context.state.open = false;
        return switch_screens(context.commands, screens.modes, screens.lobby);
    }
    if (name == "BtnBattle" && screens.modes) {
        // Rebuilds the select with the mode still held in its state, so the earlier choice of mode
        // is kept.
        if (auto modes = context.layouts.get(*screens.modes))
            open_mode_select(context, *std::get<0>(*modes), context.state.mode);
        return switch_screens(context.commands, screens.lobby, screens.modes);
    }
    // The settings window answers its own button.
    if (name == "BtnSettings" && screens.settings) return;
    if (name == "BtnBack") return switch_screens(context.commands, screens.settings, screens.lobby);
    if (const auto picker = picker_for(name, screens.modes.has_value())) {
        // The flag is also set by a click earlier in the same batch, which the pickers query was
        // read too early to show; without it two such clicks would open two pickers.
        if (context.picker_open) return;
        context.picker_open = true;
        return open_map_picker(context.commands, context.data_dir, context.server, true, picker->sandbox, picker->team_fight);
    }
    // Unclaimed clicks on the settings screen end here without a toast.
    if (screens.settings && click.screen == *screens.settings) return;
    const auto clicked = context.layouts.get(click.screen);
    // The clicked screen supplies the localised text; if it can't be found, null selects the
    // built-in English text.
    spawn_toast(context.commands, unavailable_text(clicked ? &std::get<0>(*clicked).read() : nullptr));
}

}  // namespace

void load_menu_screens(ecs::Commands commands, ecs::Res<paths::DataDir> data_dir,
                       ecs::Res<assets::AssetServer> server, ecs::Res<MenuOptions> options) {
    MenuScreens screens;
    screens.lobby = ngui::spawn_ngui_screen(commands, *server, data_dir->path, "lobby");
    screens.modes = ngui::spawn_ngui_screen(commands, *server, data_dir->path, "modes");
    screens.settings = ngui::spawn_ngui_screen(commands, *server, data_dir->path, "settings");
    screens.armory = ngui::spawn_ngui_screen(commands, *server, data_dir->path, "armory");
    // Exactly one of lobby and armory starts out shown, by the armory option, and the other two
    // screens start hidden.
    show(commands, screens.modes, false);
    show(commands, screens.settings, false);
    show(commands, screens.armory, options->armory);
    show(commands, screens.lobby, !options->armory);
    // overlay is false here, so the picker acts as the main menu, with import and quit buttons
    // instead of Back.
    if (!screens.lobby) {
        quill::log::warn("no exported lobby UI (run export_ngui.py level17 MainMenuNGUI lobby); using plain menu");
        open_map_picker(commands, data_dir->path, *server, false, false, false);
    }
    scene::insert_scene_resource(commands, screens);
}

// Falls back to the English constant in three cases: no screen, an empty result, or a result equal
// to the key, which is taken as having no translation. Line breaks are removed first, so a text
// made only of them counts as empty.
std::string unavailable_text(const ngui::NguiScreen* screen) {
    if (!screen) return std::string(UNAVAILABLE);
    std::string text = ngui::localise(*screen, UNAVAILABLE_KEY);
    std::erase(text, '\n');
    if (text.empty() || text == UNAVAILABLE_KEY) return std::string(UNAVAILABLE);
    return text;
}

// The screens are optional: without the resource, an empty MenuScreens makes the screen rules skip
// themselves while exit, picker and toast still work.
void lobby_clicks(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Option<ecs::Res<MenuScreens>> screens,
                  ecs::ResMut<mode_select::ModeSelect> mode_select, ecs::Query<ngui::NguiScreen&> layouts,
                  ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server,
                  ecs::Res<launch::LaunchOptions> options, ecs::Query<ecs::With<MapPicker>> pickers,
                  ecs::MessageWriter<app::AppExit> exits, ecs::Commands commands) {
    if (clicks.empty()) return;  // the map list walks the maps folder: only when a click needs it
    const std::vector<std::string> maps = mode_select::list_maps(data_dir->path.string());
    // Must be a named local, because the context keeps a reference to it.
    const MenuScreens no_screens;
    ClickContext context{screens ? *screens : no_screens, *mode_select, layouts, data_dir->path, *server, *options,
                         maps, !pickers.empty(), exits, commands};
    // One context serves the whole batch, so picker_open set by one click is seen by the next.
    for (const ngui::NguiClick& click : clicks.read()) handle_click(context, click);
}

}  // namespace menu
