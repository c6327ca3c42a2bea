// Building a settings screen, and its tabs, toggles, sliders and choosers.
#include <fmt/format.h>

#include "frontend/settings_ui.hpp"
#include "frontend/settings_ui_options.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"

namespace settings_ui {
namespace {

using ngui::NguiScreen;

constexpr std::string_view TABS_TABLE = "TabsTable";
constexpr std::string_view HIDDEN_TAB = "TabControls";

struct TabButton {
    std::string_view name;
    float x;
};
// Four slots at even steps of 94. The tab named by HIDDEN_TAB gets no slot, as prepare_tab_buttons
// switches it off.
constexpr std::array<TabButton, 4> TAB_BUTTONS{{
    {"TabSetting", 94.0f}, {"TabMultimedia", 188.0f}, {"TabGraphics", 282.0f}, {"TabRebind", 376.0f}}};

// Online and touch options of the exported layout that this game has no use for.
constexpr std::array<std::string_view, 16> HIDDEN_OPTIONS{
    "ChatCont", "CheckBox", "3DTouchCont", "Btns_Toggle", "FPSToggleCont", "CheckBoxCont_1", "CheckBoxCont_2",
    "CheckBoxCont_3", "CheckBoxCont_4", "CheckBoxCont_5", "BrightnessCont", "GS_StreamerCont", "NotificaionsCont",
    "Acceleration_param", "ThirdPerson_settings", "LobbyMusicToggleGroup"};

// A root has no parent and gives false, and so does a parent index outside the node list.
bool parent_named(const NguiScreen& screen, std::size_t node, std::string_view name) {
    const auto parent = screen.nodes[node].parent;
    return parent && *parent < screen.nodes.size() && screen.nodes[*parent].name == name;
}

bool is_tab_name(std::string_view name) { return std::ranges::find(TAB_NAMES, name) != TAB_NAMES.end(); }

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::ranges::find(names, name) != names.end();
}

// The container's "CheckBox" shown, with its "check" telling the flag.
void show_check_box(NguiScreen& screen, std::optional<std::size_t> container, bool on) {
    // Callers pass the result of a node search straight in, so a layout that lacks the option is
    // simply skipped.
    if (!container) return;
    const auto box = ngui::find_descendant(screen, *container, "CheckBox");
    if (!box) return;
    // The box has to be switched on again because hide_online_options turns off every node named
    // "CheckBox". This function must therefore run after it, or the boxes would stay hidden.
    ngui::set_active(screen, *box, true);
    ngui::set_active_in(screen, *box, "check", on);
}

// Works on direct children of the tabs table only, because the panels carry the same names as the
// buttons and must not be moved or made clickable.
void prepare_tab_buttons(NguiScreen& screen) {
    for (std::size_t i = 0; i < screen.nodes.size(); ++i) {
        if (!parent_named(screen, i, TABS_TABLE)) continue;
        const std::string_view name = screen.nodes[i].name;
        if (name == HIDDEN_TAB) {
            ngui::set_active(screen, i, false);
            continue;
        }
        const auto tab = std::ranges::find(TAB_BUTTONS, name, &TabButton::name);
        if (tab == TAB_BUTTONS.end()) continue;
        // Only x comes from the table; the button keeps the height the layout gave it.
        ngui::set_offset(screen, i, {tab->x, screen.nodes[i].pos.y});
        ngui::make_clickable(screen, i);
    }
}

void hide_online_options(NguiScreen& screen) {
    for (std::size_t i = 0; i < screen.nodes.size(); ++i) {
        const std::string_view name = screen.nodes[i].name;
        // This also hides the check boxes of options the game does use; show_check_box brings
        // those back one by one.
        if (listed(HIDDEN_OPTIONS, name)) ngui::set_active(screen, i, false);
        // Only a "Header_Label" directly under node 0 is switched on, so labels of the same name
        // deeper in the panels keep their state.
        if (name == "BtnBack" || (name == "Header_Label" && screen.nodes[i].parent == 0u)) ngui::set_active(screen, i, true);
    }
}

// A chooser: its music-style variants hidden, its arrows clickable, its label showing the choice.
void prepare_chooser(NguiScreen& screen, std::size_t group, std::string_view label) {
    // Both graphics choosers are built like the music chooser, so their arrows and label still
    // have audio names. settings_cycles depends on those names too.
    for (std::string_view variant : {"Classic", "Modern", "Ambient"}) ngui::set_active_in(screen, group, variant, false);
    for (std::string_view arrow : {"PrevAudioButton", "NextAudioButton"})
        if (const auto node = ngui::find_descendant(screen, group, arrow)) ngui::make_clickable(screen, *node);
    if (const auto name = ngui::find_descendant(screen, group, "MusicName_Label")) ngui::set_text_str(screen, *name, label);
}

// The tab's button and its panel are both named "TabGraphics"; the one outside the tabs table is
// the panel.
std::optional<std::size_t> graphics_panel(const NguiScreen& screen) {
    for (std::size_t i = 0; i < screen.nodes.size(); ++i)
        if (screen.nodes[i].name == "TabGraphics" && !parent_named(screen, i, TABS_TABLE)) return i;
    return std::nullopt;
}

// Lays out the graphics panel, adds the ambient occlusion toggle the layout lacks, and then writes
// the current settings into its boxes and choosers. It expects hide_online_options to have run
// already.
void prepare_graphics(NguiScreen& screen, const settings::Settings& settings) {
    const auto panel = graphics_panel(screen);
    if (!panel) return;
    const std::size_t g = *panel;
    for (std::string_view name : {"ToggleGroup_Resolution", "Toggle_ScreenMode", "PopupList_Cont"})
        ngui::set_active_in(screen, g, name, false);
    // These four are stacked at steps of 100, from 0 down to -300. The aberration toggle, its
    // clone and the frame-rate chooser get a stack of their own below, from 0 to -200.
    const std::pair<std::string_view, glm::vec2> places[] = {{"ToggleGroup_AntiAlising", {0.0f, 0.0f}},
                                                             {"Toggle_Blur", {0.0f, -100.0f}},
                                                             {"Toggle_Bloom", {0.0f, -200.0f}},
                                                             {"Toggle_VSync", {0.0f, -300.0f}}};
    for (const auto& [name, offset] : places)
        ngui::set_offset_in(screen, g, name, offset);

    // Stays empty when there is no aberration toggle to copy, and show_check_box then does nothing
    // for it.
    std::optional<std::size_t> occlusion;
    if (const auto aberration = ngui::find_descendant(screen, g, "Toggle_Aberration")) {
        ngui::set_offset(screen, *aberration, {0.0f, 0.0f});
        occlusion = ngui::clone_node(screen, *aberration);
        // The new name is what tells the copy from its source: toggle_for_path picks the flag by
        // path, so under the old name a click on the copy would flip chromatic aberration.
        screen.nodes[*occlusion].name = "Toggle_AmbientOcclusion";
        ngui::set_offset(screen, *occlusion, {0.0f, -100.0f});
        // The label inside the copy still has its source's name, so it is looked up by that and
        // only its text is changed.
        if (const auto label = ngui::find_descendant(screen, *occlusion, "AberrationCheckBox_Label"))
            ngui::set_text_str(screen, *label, "Ambient Occlusion");
    }
    if (const auto fps = ngui::find_descendant(screen, g, "ToggleGroup_FPS")) {
        ngui::set_offset(screen, *fps, {0.0f, -200.0f});
        prepare_chooser(screen, *fps, fps_label(settings.fps_limit));
    }
    if (const auto aa = ngui::find_descendant(screen, g, "ToggleGroup_AntiAlising"))
        prepare_chooser(screen, *aa, anti_aliasing_label(settings.anti_aliasing));

    // Shown last, from the saved flags. The originals are found by name, while the copy is reached
    // through the index kept from cloning.
    show_check_box(screen, ngui::find_node(screen, "Toggle_Blur"), settings.motion_blur);
    show_check_box(screen, ngui::find_node(screen, "Toggle_Bloom"), settings.bloom);
    show_check_box(screen, ngui::find_node(screen, "Toggle_VSync"), settings.vsync);
    show_check_box(screen, ngui::find_node(screen, "Toggle_Aberration"), settings.chromatic_aberration);
    show_check_box(screen, occlusion, settings.ambient_occlusion);
}

// Every node from the container on whose path begins with the container's path.
void prepare_audio_slider(NguiScreen& screen, std::string_view container, float value) {
    const auto start = ngui::find_node(screen, container);
    if (!start) return;
    for (std::size_t i = *start; i < screen.nodes.size(); ++i) {
        // The container may hold several sliders and amount labels, and the path test reaches them
        // all, where a single descendant search would give one. Nodes that merely come later in
        // the list are passed over.
        if (!ngui::path_begins_with_path(screen, i, *start)) continue;
        if (screen.nodes[i].slider) ngui::set_slider_value(screen, i, value);
        if (screen.nodes[i].name == "Amound_Label") ngui::set_text(screen, i, fmt::format("{:.0f}", value * 100.0f));
    }
}

// Takes a position from 0 to 1, not the stored setting, and sets one bar and one label. The label
// text comes from slider_label, so dragging the slider later shows the same format.
void prepare_camera_slider(NguiScreen& screen, SliderValue slider, float value) {
    const auto container = ngui::find_node(screen, slider_container(slider));
    if (!container) return;
    if (const auto bar = ngui::find_descendant(screen, *container, "Slider")) ngui::set_slider_value(screen, *bar, value);
    if (const auto label = ngui::find_descendant(screen, *container, "Amound_Label"))
        ngui::set_text(screen, *label, slider_label(slider, value));
}

// The "Amound_Label" of the slider's container on that screen.
void show_slider_value(NguiScreen& screen, SliderValue slider, float v) {
    // The slashes on both sides make the container's name match as a whole path step: "/FOV/" is
    // not found in a path that only has a longer name containing FOV.
    const std::string part = fmt::format("/{}/", slider_container(slider));
    for (std::size_t i = 0; i < screen.nodes.size(); ++i) {
        if (screen.nodes[i].name != "Amound_Label") continue;
        if (!ngui::path_contains(screen, i, part)) continue;
        ngui::set_text(screen, i, slider_label(slider, v));
        return;
    }
}

}  // namespace

bool is_settings_screen(const NguiScreen& screen) {
    // The emptiness test must come first, since a screen without nodes has no root to name.
    return !screen.nodes.empty() && listed(SETTINGS_ROOTS, screen.nodes[0].name);
}

// Handles both node kinds that share a tab's name in one pass: a panel is shown only when it is
// the chosen one, while a button stays visible and only its background changes. An unknown tab
// name would hide all the panels, so callers pass a checked one.
void select_settings_tab(NguiScreen& screen, std::string_view tab) {
    for (std::size_t i = 0; i < screen.nodes.size(); ++i) {
        const std::string_view name = screen.nodes[i].name;
        // The root is skipped, so a screen whose root has a tab's name does not hide itself.
        if (!screen.nodes[i].parent || !is_tab_name(name)) continue;
        if (!parent_named(screen, i, TABS_TABLE)) {
            ngui::set_active(screen, i, name == tab);
            continue;
        }
        // In spite of "OFF" in its name, this background is the one shown on the chosen tab's
        // button.
        ngui::set_active_in(screen, i, "SelectedBG (OFF)", name == tab);
    }
}

// Order matters here: hiding the unused options turns off all check boxes, so the calls that show
// boxes, those in prepare_graphics included, come after it. Each step skips nodes it does not
// find, so layouts with fewer options can be built as well.
void build_settings_window(NguiScreen& screen, const settings::Settings& settings, const controls::Controls& controls,
                           const SettingsUiOptions& options) {
    prepare_key_list(screen, controls, options.list_scroll);
    prepare_tab_buttons(screen);
    select_settings_tab(screen, first_tab(options.tab));
    hide_online_options(screen);
    show_check_box(screen, ngui::find_node(screen, "InvertCamCont"), settings.invert_y);
    show_check_box(screen, ngui::find_node(screen, "MusicCont"), settings.music_on);
    show_check_box(screen, ngui::find_node(screen, "SoundFXCont"), settings.sfx_on);
    prepare_graphics(screen, settings);
    prepare_audio_slider(screen, "MusicCont", settings.music);
    prepare_audio_slider(screen, "SoundFXCont", settings.sfx);
    prepare_camera_slider(screen, SliderValue::Sensitivity, settings.sensitivity);
    // The inverse of apply_slider: a stored 75 gives (75 - 60) / 30 = 0.5, the middle of the bar.
    prepare_camera_slider(screen, SliderValue::Fov, (settings.fov - 60.0f) / 30.0f);
}

void settings_tabs(ecs::MessageReader<ngui::NguiClick> clicks, ScreenEdit screens) {
    for (const ngui::NguiClick& click : clicks.read()) {
        if (!is_tab_name(click.name)) continue;
        auto item = screens.get(click.screen);
        if (!item) continue;
        auto& [screen] = *item;
        // The click's node index is checked before use because it is applied to the screen as it
        // is now. The parent test then lets only the buttons through, not panels with the same
        // name.
        if (click.node >= screen.read().nodes.size() || !parent_named(screen.read(), click.node, TABS_TABLE)) continue;
        select_settings_tab(*screen, click.name);
    }
}

// Every box is named "CheckBox", so the path of the clicked node decides which flag it stands for:
// one under "Toggle_VSync" flips vsync. A box whose path fits no rule is ignored.
void settings_toggles(ecs::MessageReader<ngui::NguiClick> clicks, ecs::ResMut<settings::Settings> settings,
                      ScreenEdit screens) {
    for (const ngui::NguiClick& click : clicks.read()) {
        if (click.name != "CheckBox") continue;
        auto item = screens.get(click.screen);
        if (!item) continue;
        auto& [screen] = *item;
        if (click.node >= screen.read().nodes.size()) continue;
        bool* flag = toggle_for_path(*settings, ngui::node_path(screen.read(), click.node));
        if (!flag) continue;
        *flag = !*flag;
        // Runs after the flip, so the mark shows the new value.
        if (const auto check = ngui::find_descendant(screen.read(), click.node, "check")) ngui::set_active(*screen, *check, *flag);
    }
}

// Each message changes the setting and its label at once.
void settings_sliders(ecs::MessageReader<ngui::NguiSlider> sliders, ecs::Res<app::FrameCount> frame,
                      ecs::ResMut<settings::Settings> settings, ecs::ResMut<settings::SettingsSave> save,
                      ScreenEdit screens) {
    for (const ngui::NguiSlider& message : sliders.read()) {
        auto item = screens.get(message.screen);
        if (!item) continue;
        auto& [screen] = *item;
        if (message.node >= screen.read().nodes.size()) continue;
        const auto slider = slider_for_path(ngui::node_path(screen.read(), message.node));
        if (!slider) continue;
        apply_slider(*settings, *slider, message.value);
        show_slider_value(*screen, *slider, message.value);
        // Records the frame of the latest move, so further moves in the same frame leave the same
        // number. A slider that fits no rule does not get this far.
        save->slider_moved_in = frame->value;
    }
}

void settings_cycles(ecs::MessageReader<ngui::NguiClick> clicks, ecs::ResMut<settings::Settings> settings,
                     ScreenEdit screens) {
    for (const ngui::NguiClick& click : clicks.read()) {
        // Any other click gives step 0 and is dropped before the screen is looked up.
        const int step = click.name == "PrevAudioButton" ? -1 : click.name == "NextAudioButton" ? 1 : 0;
        if (step == 0) continue;
        auto item = screens.get(click.screen);
        if (!item) continue;
        auto& [screen] = *item;
        if (click.node >= screen.read().nodes.size()) continue;
        const std::string path = ngui::node_path(screen.read(), click.node);
        // The arrows have the same names in both choosers, so the group in the path tells which
        // setting to step.
        if (path.find("ToggleGroup_FPS") != std::string::npos) {
            settings->fps_limit = step_fps_limit(settings.read().fps_limit, step);
            // The label belongs to the group and not to the arrow, so the search starts again from
            // the group. It is written after the step and therefore shows the new limit.
            if (const auto group = ngui::find_node(screen.read(), "ToggleGroup_FPS"))
                if (const auto label = ngui::find_descendant(screen.read(), *group, "MusicName_Label"))
                    ngui::set_text(*screen, *label, fps_label(settings.read().fps_limit));
        } else if (path.find("ToggleGroup_AntiAlising") != std::string::npos) {
            settings->anti_aliasing = step_anti_aliasing(settings.read().anti_aliasing, step);
            if (const auto group = ngui::find_node(screen.read(), "ToggleGroup_AntiAlising"))
                if (const auto label = ngui::find_descendant(screen.read(), *group, "MusicName_Label"))
                    ngui::set_text_str(*screen, *label, anti_aliasing_label(settings.read().anti_aliasing));
        }
    }
}

}  // namespace settings_ui
