// The edits that adapt the imported game's online lobby layouts: the mode cells, the hidden
// online-only widgets, level and experience, the avatar, coins and gems, the event button.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "frontend/menu_scene.hpp"
#include "ngui/node_methods.hpp"
#include "shell/digits.hpp"
#include "shell/engine.hpp"
#include "shell/export_files.hpp"
#include "shell/progress.hpp"

namespace menu {
namespace {

using ngui::set_active;

// One row of changes for the mode screen: a node found by the end of its path, and what
// edit_mode_cell writes below it.
struct ModeCell {
    std::string_view path_suffix;
    // Without a title the matched node is switched off and the fields after this one go unread.
    std::optional<std::string_view> title;
    std::string_view description;
    // Names a picture under previews/, so "sky_islands" becomes previews/sky_islands.png.
    std::string_view preview_map;
    std::string_view icon;
};

// The match is on the end of the path, so "Column_02/GMH_GameMode_Cell_New" does not also take the
// cell ending in "_New_2". The two rows without a title name a column node instead of a cell.
constexpr std::array<ModeCell, 5> MODE_CELLS{{
    {"Column_01/GMH_GameMode_Cell_New_Big", "Campaign", "Fight waves of zombies on any map", "cementery", "z_mode_wws"},
    {"Column_02/GMH_GameMode_Cell_New", "Sandbox", "Explore the maps - no enemies", "sky_islands", "z_mode_frp"},
    {"Column_02/GMH_GameMode_Cell_New_2", "Team Fight", "Your team against the zombies - most kills wins",
     "stadium_deathmatch", "z_mode_teamf"},
    {"Column_03", std::nullopt, "", "", ""},
    {"Column_04", std::nullopt, "", "", ""},
}};

constexpr std::array CELL_HIDDEN{"TournamentComponent", "CompetitionComponent", "LockedByNotAvailable",
                                 "Bundles_GMH_GameMode", "GMHLabelNotification", "LockedByXp",
                                 "Tag_holder", "Pressed", "TapReward", "TapRewardAnimation"};
constexpr std::array MODES_HIDDEN{"PP_holder", "ShopButton", "Button_Party", "GMHModeReward", "Button_Private",
                                  "ButtonHintHolder", "PanelModeInfoHint", "CompetitionComponent",
                                  "TemplateEventInfoHolder", "GMHRecommendations_panel"};
// A name here hits every node so called on the screen; the path endings below narrow the match to
// one place in the layout.
constexpr std::array LOBBY_HIDDEN_NAMES{"State_Locked", "icon_loading", "state_Queue", "Pressed"};
constexpr std::array LOBBY_HIDDEN_PATHS{
    "RightAnchor/TemplateEventLobbyButtonLoader", "BotBtnsLayout_Online/BtnCompetition",
    "SettingsBtnsLayout/BtnSpecial", "SettingsBtnsLayout/BtnDevAutoTest", "SettingsBtnsLayout/BtnDevConsole(off)",
    "SettingsBtnsLayout/BtnDevEventHub(off)", "BtnBattle_A/Normal/NotifRewardForModes",
    "LeftAnchor/UniversalMiniBannerListUI", "panel_Boosters/Layout/FirstPurchaseGiftLobbyButton",
    "RightAnchor/ConfrontationEvent_LobbyButton", "LeftAnchor/LobbyTopBtnsLayout/OfferwallButton2"};
constexpr std::array CLICKABLE{"BtnArmory", "BtnStoreLobby_New", "BtnAghanim"};

constexpr std::string_view AVATAR_SKIN = "characters/default/textures/0000_player.png";
constexpr std::string_view AVATAR_NODE = "holder_ProfileWithAvatar/tex_Avatar";
constexpr std::string_view EVENT_BACKDROP = "EventCenterButton/Holder/ToEventButton/Bg_normal/gradi";
// Alpha stays 1 because event_button_gradient works the widget's own alpha into the picture before
// it sets this colour.
constexpr glm::vec4 EVENT_COLOUR{0.3f, 0.0f, 1.0f, 1.0f};
constexpr std::uint32_t AVATAR_SIDE = 8;
// Together with AVATAR_SIDE this selects texels 8 to 15 in both directions.
constexpr std::uint32_t AVATAR_FROM = 8;

// With a string_view on one side, == compares the text; two char pointers would compare addresses.
bool contains(std::span<const char* const> names, std::string_view name) {
    return std::ranges::any_of(names, [&](const char* entry) { return name == entry; });
}

std::string mode_art(std::string_view icon) { return fmt::format("ui/modes/modeart/{}.png", icon); }

// Finds the parts of a cell by node name, so a part that a layout lacks is passed over without an
// error. Each node takes one branch, and CELL_HIDDEN is looked at last.
void edit_mode_cell(ngui::NguiScreen& screen, std::size_t cell, const ModeCell& row, const std::filesystem::path& data_dir,
                    const assets::AssetServer& server) {
    if (!row.title) return set_active(screen, cell, false);
    // Starting at cell + 1 relies on the nodes below a cell standing after it in the list.
    for (std::size_t node = cell + 1; node < screen.nodes.size(); ++node) {
        // The separator keeps out a sibling whose name merely begins with the cell's name, as
        // GMH_GameMode_Cell_New_2 does beside GMH_GameMode_Cell_New.
        if (!ngui::path_begins_with_path(screen, node, cell, "/")) continue;
        const std::string& name = screen.nodes[node].name;
        if (name == "tex_MapIcon") {
            ngui::set_image_once(screen, node, server.load<assets::Image>(mode_art(row.icon)));
        } else if (name == "tex_MapPreview") {
            // value_or keeps the index valid for a node that has no parent.
            const std::size_t holder = screen.nodes[node].parent.value_or(node);
            const auto& panel = screen.nodes[holder].panel;
            // In an NGUI clip region x and y are the centre and z and w the width and height, so
            // the preview gets the size of the window its panel cuts out.
            if (panel && panel->clipping) ngui::set_size(screen, node, {panel->clip.z, panel->clip.w});
            const std::string preview = fmt::format("previews/{}.png", row.preview_map);
            // Without the preview file the cell keeps the picture it came with.
            if (export_files::file_exists(data_dir / preview)) ngui::set_image_once(screen, node, server.load<assets::Image>(preview));
        } else if (name.starts_with("Label_Title")) {
            ngui::set_text_str(screen, node, *row.title);
        } else if (name == "Label_Description") {
            ngui::set_text_str(screen, node, row.description);
        } else if (contains(CELL_HIDDEN, name)) {
            set_active(screen, node, false);
        }
    }
}

void customise_modes(ngui::NguiScreen& screen, const std::filesystem::path& data_dir, const assets::AssetServer& server) {
    for (std::size_t node = 0; node < screen.nodes.size(); ++node) {
        // Each node is tried against each row, so a cell missing from the layout simply never
        // matches.
        for (const ModeCell& row : MODE_CELLS)
            if (ngui::path_ends_with(screen, node, row.path_suffix)) edit_mode_cell(screen, node, row, data_dir, server);
        if (contains(MODES_HIDDEN, screen.nodes[node].name)) set_active(screen, node, false);
    }
}

// Writes to every node whose path ends in suffix, so a label that occurs several times stays the
// same everywhere.
void set_text_at_paths(ngui::NguiScreen& screen, std::string_view suffix, const std::string& text) {
    for (std::size_t node = 0; node < screen.nodes.size(); ++node)
        if (ngui::path_ends_with(screen, node, suffix)) ngui::set_text(screen, node, text);
}

// Pins the button to fixed values: level 1, 0/150 and an empty bar, none of them read from the
// saved progress. A screen without the button is left as it is.
void edit_glint_pass(ngui::NguiScreen& screen) {
    const auto pass = ngui::find_node(screen, "GlintPassLobbyButton");
    if (!pass) return;
    const auto below = ngui::collect_descendants(screen, *pass);
    ngui::set_active_in(screen, *pass, "State_OnSeasonEnd(OFF)", true);
    ngui::set_active_in(screen, *pass, "Last_Cell_Reward", false);
    ngui::set_active_in(screen, *pass, "crown_icon", true);
    ngui::set_active_in(screen, *pass, "Golden_Shield", false);
    for (const std::size_t node : below) {
        const std::string& name = screen.nodes[node].name;
        if (name.starts_with("Level_Label")) ngui::set_text_str(screen, node, "1");
        if (name.starts_with("Progress_Label")) ngui::set_text_str(screen, node, "0/150");
        if (name == "notifications") set_active(screen, node, false);
    }
    // The fill is looked up inside ProgressBarCont, so a node called "fill" elsewhere below the
    // button is not taken for it.
    if (const auto bar = ngui::find_descendant(screen, *pass, "ProgressBarCont"))
        if (const auto fill = ngui::find_descendant(screen, *bar, "fill")) ngui::set_fill_amount(screen, *fill, 0.0f);
}

// Runs on screens that may hold only some of these widgets, so each lookup that finds nothing is
// skipped.
void customise_lobby_screen(ngui::NguiScreen& screen, const std::filesystem::path& data_dir) {
    for (const char* name : CLICKABLE)
        if (const auto node = ngui::find_node(screen, name)) ngui::make_clickable(screen, *node);
    // This comes before the hiding pass, so an entry in the hidden lists that matched the exit
    // button would win.
    if (const auto exit = ngui::find_by_path(screen, "LobbyTopBtnsLayout/BtnExit")) set_active(screen, *exit, true);
    for (std::size_t node = 0; node < screen.nodes.size(); ++node) {
        const bool hidden = contains(LOBBY_HIDDEN_NAMES, screen.nodes[node].name) ||
                            std::ranges::any_of(LOBBY_HIDDEN_PATHS, [&](const char* tail) { return ngui::path_ends_with(screen, node, tail); });
        if (hidden) set_active(screen, node, false);
    }
    // The progress is read while the screen is being customised, so the labels and bars written
    // here show the values of that moment.
    const progress::Progress progress = progress::load_progress();
    const auto [xp_text, fill] = experience_text(progress.xp, progress::xp_to_next_level(data_dir, progress.level));
    set_text_at_paths(screen, "Profile/btn_Progress/Default/Label_PlayerName", "Player");
    set_text_at_paths(screen, "Label_Lvl", std::to_string(progress.level));
    set_text_at_paths(screen, "Label_ExpAmount", xp_text);
    if (const auto clan = ngui::find_by_path(screen, "BotBtnsLayout_Online/BtnClan")) ngui::set_offset(screen, *clan, {-200.0f, 0.0f});
    if (const auto discord = ngui::find_by_path(screen, "panel_Boosters/Layout/DiscordButton"))
        ngui::set_offset(screen, *discord, {0.0f, -120.0f});
    edit_glint_pass(screen);
    // Both bars get the same fraction, so neither reaches past the other. The path test leaves
    // progress bars outside PlayerExp_UI alone.
    for (std::size_t node = 0; node < screen.nodes.size(); ++node) {
        const std::string& name = screen.nodes[node].name;
        if ((name == "progbar_fill" || name == "progbar_addition") &&
            ngui::path_contains(screen, node, "PlayerExp_UI"))
            ngui::set_fill_amount(screen, node, fill);
    }
}

// An empty screen gives an empty name instead of reading nodes[0].
std::string root_name(const ngui::NguiScreen& screen) { return screen.nodes.empty() ? std::string() : screen.nodes[0].name; }

// Caps the amount before narrowing it, so 3000000000 shows as 2147483647 and not as a negative
// number.
std::int32_t shown_amount(std::uint64_t amount) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(amount, std::numeric_limits<std::int32_t>::max()));
}

void show_currency(ngui::NguiScreen& screen, std::size_t panel, std::string_view name, std::int32_t amount,
                   std::string_view picture, const std::filesystem::path& data_dir, const assets::AssetServer& server) {
    const auto entry = ngui::find_descendant(screen, panel, name);
    // Only a direct child of the panel counts; an entry found deeper down is left untouched.
    if (!entry || screen.nodes[*entry].parent != panel) return;
    if (const auto texture = ngui::find_descendant(screen, *entry, "Texture"))
        ngui::set_image_once(screen, *texture,
                                     server.load<assets::Image>(ngui::find_ngui_texture(data_dir, "lobby", picture)));
    if (const auto label = ngui::find_descendant(screen, *entry, "Label")) ngui::set_text(screen, *label, std::to_string(amount));
}

}  // namespace

// Gives the label and the bar's fraction together: 50 of 150 becomes "50 / 150 [14ff05]XP" and
// about 0.33. Without a needed amount the label shows the experience alone and the bar is full.
// The bracketed part is NGUI's colour markup for the text after it.
std::pair<std::string, float> experience_text(std::int64_t xp, std::optional<std::int64_t> needed) {
    if (!needed) return {fmt::format("{} [14ff05]XP", xp), 1.0f};
    // The divisor is at least 1, so a needed amount of 0 cannot divide by zero; the clamp below
    // keeps experience beyond the target at a full bar.
    const float fill = static_cast<float>(xp) / static_cast<float>(std::max<std::int64_t>(*needed, 1));
    return {fmt::format("{} / {} [14ff05]XP", xp, *needed), std::clamp(fill, 0.0f, 1.0f)};
}

// The Added filter hands over each screen once, when it appears, and the root's name picks the
// edits. Any root not named here gets the lobby edits, whose lookups do nothing where the widgets
// are absent.
void customise_lobby(ecs::Query<ngui::NguiScreen&, ecs::Added<ngui::NguiScreen>> screens,
                     ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server) {
    for (auto [screen] : screens) {
        const std::string root = root_name(screen.read());
        if (root == "AllModesView") customise_modes(*screen, data_dir->path, *server);
        // The settings window edits its own screen.
        else if (root != "SettingsWindow") customise_lobby_screen(*screen, data_dir->path);
    }
}

// Cuts the 8 by 8 texel square out of the skin. A skin that is too small, not four bytes per texel
// or short of data comes back whole, so the caller gets a picture either way.
assets::Image avatar_picture(const assets::Image& skin) {
    const std::uint32_t end = AVATAR_FROM + AVATAR_SIDE;
    // The data size is checked as well as the dimensions, because the copy below reads by offset.
    // size_t widens the product before it is multiplied.
    const bool fits = skin.width >= end && skin.height >= end && skin.texel_size() == 4 &&
                      skin.data.size() >= std::size_t{skin.width} * skin.height * 4;
    if (!fits) return skin;
    assets::Image face = skin;
    face.width = AVATAR_SIDE;
    face.height = AVATAR_SIDE;
    // The copy took over the skin's other properties, so depth and layers must be reset to match
    // the 256 bytes that are left.
    face.depth = 1;
    face.layers = 1;
    face.data.clear();
    for (std::uint32_t row = AVATAR_FROM; row < end; ++row) {
        // In a skin 64 texels wide, row 8 starts at byte (8 * 64 + 8) * 4 = 2080, and 32 bytes are
        // taken from there.
        const auto start = skin.data.begin() + static_cast<std::ptrdiff_t>((std::size_t{row} * skin.width + AVATAR_FROM) * 4);
        face.data.insert(face.data.end(), start, start + AVATAR_SIDE * 4);
    }
    return face;
}

// Works over several runs, with its progress kept in state: request the skin once, wait until it
// has loaded, then wait for a screen with the avatar node. After the first such screen is served
// it does nothing more.
void lobby_avatar(ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server,
                  ecs::ResMut<assets::Assets<assets::Image>> images, ecs::Query<ngui::NguiScreen&> screens,
                  ecs::Local<AvatarState> state) {
    if (state->done) return;
    if (!state->skin) {
        // A missing skin file ends the work for good, so the disk is not asked again on each run.
        if (!export_files::file_exists(data_dir->path / AVATAR_SKIN)) {
            state->done = true;
            return;
        }
        state->skin = server->load<assets::Image>(AVATAR_SKIN);
    }
    const assets::Image* skin = images->get(state->skin->id());
    // Not loaded yet; state keeps the handle, so the next run looks again without a second
    // request.
    if (!skin) return;
    for (auto [screen] : screens) {
        const auto slot = ngui::find_by_path(screen.read(), AVATAR_NODE);
        if (!slot) continue;
        state->done = true;
        ngui::set_image(*screen, *slot, images->add(avatar_picture(*skin)));
        return;
    }
}

// Writes the wallet's amounts into the shop and lobby labels, and compares with the last recorded
// pair to skip runs where nothing changed.
void currency_labels(ecs::Res<wallet::Wallet> wallet, ecs::Res<paths::DataDir> data_dir,
                     ecs::Res<assets::AssetServer> server, ecs::Query<ngui::NguiScreen&> screens,
                     ecs::Local<std::optional<std::pair<std::uint64_t, std::uint64_t>>> shown) {
    const std::pair amounts{wallet->coins, wallet->gems};
    // The optional starts empty and so differs from any pair, which lets a wallet of 0 and 0 be
    // written too.
    if (*shown == amounts) return;
    const std::int32_t coins = shown_amount(wallet->coins);
    const std::int32_t gems = shown_amount(wallet->gems);
    for (auto [screen] : screens) {
        if (root_name(screen.read()) == "ShopNGUI") {
            if (const auto label = ngui::find_node(screen.read(), "CoinsLabel")) ngui::set_text(*screen, *label, digits::group_digits(coins));
            if (const auto label = ngui::find_node(screen.read(), "GemLabel")) ngui::set_text(*screen, *label, digits::group_digits(gems));
            continue;
        }
        // The amounts are recorded only once a screen with this panel is found, so until then
        // later runs keep trying.
        const auto panel = ngui::find_node(screen.read(), "CurrencyPanelLayout");
        if (!panel) continue;
        *shown = amounts;
        show_currency(*screen, *panel, "Currency", coins, "coins", data_dir->path, *server);
        show_currency(*screen, *panel, "Currency (1)", gems, "gems", data_dir->path, *server);
    }
}

// Turns a texel's alpha, scaled by the widget's, into 255 * (1 - (1 - a)^2.2). The ends stay at 0
// and 255 and the middle rises: alpha 128 with widget alpha 1 gives a = 0.502 and a result of 200.
std::uint8_t event_backdrop_alpha(std::uint8_t alpha, float widget_alpha) {
    const double a = alpha / 255.0;
    const double value = std::round(255.0 * (1.0 - std::pow(1.0 - a * widget_alpha, 2.2)));
    // A scaled alpha above 1 gives pow a negative base and so NaN, which becomes 0 here, because
    // converting NaN to an integer is undefined.
    return static_cast<std::uint8_t>(std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 255.0));
}

// Replaces the backdrop's picture once, on the first screen where it has a loaded texture. done
// must stay false until then, and must be set afterwards, or the alpha curve would be applied
// again to its own result.
void event_button_gradient(ecs::ResMut<assets::Assets<assets::Image>> images,
                           ecs::Query<ngui::NguiScreen&> screens, ecs::Local<bool> done) {
    if (*done) return;
    for (auto [screen] : screens) {
        const auto node = ngui::find_by_path(screen.read(), EVENT_BACKDROP);
        if (!node) continue;
        const auto texture = ngui::node_texture(screen.read(), *node);
        if (!texture) continue;
        const assets::Image* picture = images->get(texture->id());
        // The texture is known but its picture has not arrived, so a later run tries again.
        if (!picture) return;
        *done = true;
        // The change goes into a copy, so other widgets that show the same texture keep their
        // look.
        assets::Image copy = *picture;
        const auto& widget = screen.read().nodes[*node].widget;
        const float widget_alpha = widget ? widget->color.a : 1.0f;
        // Alpha is the fourth byte of each texel, hence the start at 3 and the step of 4. Pictures
        // with another texel size keep their data and only get the new colour.
        if (copy.texel_size() == 4)
            for (std::size_t at = 3; at < copy.data.size(); at += 4) copy.data[at] = event_backdrop_alpha(copy.data[at], widget_alpha);
        ngui::set_image(*screen, *node, images->add(std::move(copy)));
        ngui::set_color(*screen, *node, EVENT_COLOUR);
        return;
    }
}

}  // namespace menu
