// The key list of the settings window's key tab, and rebinding.
#include <fstream>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "frontend/settings_ui.hpp"
#include "frontend/settings_ui_options.hpp"
#include "ngui/node_methods.hpp"
#include "player/action_input.hpp"
#include "shell/engine.hpp"

namespace settings_ui {
namespace {

using controls::InputAction;
using ngui::NguiScreen;

// These are node names looked up by exact text, so the "(OFF)" suffix belongs to the name and says
// nothing about the current state.
constexpr std::string_view APPLYER = "KeyMappingNewButtonApplyerView (OFF)";
constexpr std::string_view NORMAL_WINDOW = "ChangeButtonWindow_Normal";
constexpr std::string_view USED_WINDOW = "ChangeButtonWindow_Used";
constexpr std::string_view DEFAULTS_WINDOW = "Default_Settings_window (OFF)";

// Looked up by controls::index_of, so the order must follow the action indices and not the row
// order of KEY_ROWS.
constexpr std::array<std::string_view, controls::ACTION_COUNT> ACTION_LOG_NAMES{
    "Slot1", "Slot2", "Slot3", "Slot4", "Slot5", "Slot6", "Forward", "Back",
    "Left",  "Right", "Jump",  "Fire",  "Aim",   "Reload", "FreeCamera"};

// A name the panel doesn't have is skipped silently, so callers need not check whether the layout
// contains the window.
void show_in_panel(NguiScreen& screen, std::string_view name, bool shown) {
    if (const auto node = find_in_rebind_panel(screen, name)) ngui::set_active(screen, *node, shown);
}

// Controls are shared, so a change made in one screen has to reach the labels of the others too.
// This redoes the texts; the pictures follow in key_list_rows.
void refresh_all(ScreenEdit& screens, const controls::Controls& controls) {
    for (auto [screen] : screens) fill_key_rows(*screen, controls);
}

// The window's keyboard and mouse state in the terms of the bindings.
std::optional<controls::Binding> captured(const window::KeyboardInput& keys,
                                          const window::MouseButtonInput& buttons) {
    // Keys are translated through their code names. A key whose name doesn't parse to a key
    // binding is dropped here and cannot be captured.
    std::vector<controls::KeyCode> pressed_keys;
    for (const auto key : keys.just_pressed) {
        const auto binding = controls::parse_binding(window::key_code_name(key));
        if (binding && binding->device == controls::Device::Key) pressed_keys.push_back(binding->key);
    }
    // The button kind is cast by number, so the window's enum and controls::MouseButton must list
    // their buttons in the same order.
    std::vector<controls::MouseButtonCode> pressed_buttons;
    for (const auto& button : buttons.just_pressed)
        pressed_buttons.push_back({static_cast<controls::MouseButton>(button.kind), button.other});
    return controls::capture_binding(pressed_keys, pressed_buttons);
}

// Back to idle: nothing waits or is pending, every rebinding window of the screen closed.
void close_rebinding(Rebinding& rebinding, std::uint32_t frame, NguiScreen* screen) {
    // Clears both stages at once, so busy() is false afterwards. Whoever still needs the pending
    // swap must use it before this call.
    rebinding.waiting.reset();
    rebinding.pending.reset();
    rebinding.closed = frame;
    if (screen) show_rebind_window(*screen, std::nullopt);
}

// A screen without a visibility component counts as visible. The panel itself must also be active
// through its parents, which is false while another tab is open.
bool can_take_keys(const NguiScreen& screen, const ecs::InheritedVisibility* visibility) {
    if (visibility && !visibility->visible) return false;
    const auto panel = find_rebind_panel(screen);
    return panel && ngui::active_in_hierarchy(screen, *panel);
}

void start_waiting(Rebinding& rebinding, NguiScreen& screen, const ngui::NguiClick& click, std::uint32_t frame) {
    if (rebinding.busy()) return;
    // The clicked node's position among the list rows is the index into KEY_ROWS. Position 6 is
    // "Forward" and starts a capture, while position 10 is "View", which has no action, so the
    // click is ignored.
    const auto rows = key_rows(screen);
    const auto found = std::ranges::find(rows, static_cast<std::size_t>(click.node));
    const auto row = static_cast<std::size_t>(found - rows.begin());
    if (found == rows.end() || row >= KEY_ROW_COUNT || !KEY_ROWS[row].action) return;
    rebinding.waiting = KEY_ROWS[row].action;
    rebinding.screen = click.screen;
    // rebind_key skips this frame, otherwise the mouse click that chose the row could be captured
    // as the new binding.
    rebinding.started = frame;
    quill::log::info("key binding: waiting for a key for {}", action_log_name(*rebinding.waiting));
    show_rebind_window(screen, NORMAL_WINDOW);
}

void answer_swap(Rebinding& rebinding, controls::Controls& controls, bool swap) {
    if (!swap || !rebinding.pending) return;
    const PendingSwap& pending = *rebinding.pending;
    // The old binding is copied before either entry is overwritten. If Reload has R, Jump has
    // Space and the player pressed Space for Reload, Jump receives R and Reload receives Space, so
    // neither action is left without a binding.
    const controls::Binding old = controls::binding_of(controls, pending.action);
    controls.bindings[controls::index_of(pending.other)] = old;
    controls.bindings[controls::index_of(pending.action)] = pending.binding;
    controls::save_controls(controls);
    quill::log::info("key binding: {} = {}, {} = {}", action_log_name(pending.action), binding_log_form(pending.binding),
                     action_log_name(pending.other), binding_log_form(old));
}

// The row states and the key-cap picture (or the text label) of every row.
void show_key_caps(NguiScreen& screen, const controls::Controls& controls, const std::filesystem::path& data_dir,
                   const assets::AssetServer& server) {
    // Rows and KEY_ROWS are paired by position. Rows beyond the table are left alone.
    const auto rows = key_rows(screen);
    for (std::size_t i = 0; i < rows.size() && i < KEY_ROW_COUNT; ++i) {
        const KeyRow& row = KEY_ROWS[i];
        const std::size_t node = rows[i];
        // Gives the middle part of the picture's file name: a fixed row with "MouseWheel" leads to
        // ui/keys/kb_MouseWheel.png.
        const std::string name =
            row.action ? controls::key_cap_name(controls::binding_of(controls, *row.action)) : std::string(row.fixed_key);
        ngui::set_active_in(screen, node, "state_CanChange", row.action.has_value());
        ngui::set_active_in(screen, node, "state_CantChange", !row.action);
        const auto scaler = ngui::find_descendant(screen, node, "ButtonIconScaler");
        const auto icon = ngui::find_descendant(screen, node, "ButtonIcon");
        // A row lacking either icon node keeps its text label, because nothing below is reached.
        if (!scaler || !icon) continue;
        const std::string asset = fmt::format("ui/keys/kb_{}.png", name);
        // The size read from the file also decides between picture and text: without a readable
        // PNG the scaler is hidden and "ButtonLabel" is shown instead. Exactly one of the two is
        // switched on.
        const auto size = key_cap_size(data_dir / asset);
        ngui::set_active(screen, *scaler, size.has_value());
        ngui::set_active_in(screen, node, "ButtonLabel", !size);
        if (!size) continue;
        // The node takes the picture's pixel size, so wide key caps are not squeezed into the
        // shape of narrow ones.
        ngui::set_image(screen, *icon, server.load<assets::Image>(asset));
        ngui::set_size(screen, *icon, *size);
    }
}

}  // namespace

// The order here is the order on screen, and clicks, labels and pictures find their entry by row
// position. A row has either an action or a fixed key. Adding one means raising KEY_ROW_COUNT as
// well, which also sets how many rows are cloned.
const std::array<KeyRow, KEY_ROW_COUNT> KEY_ROWS{{
    {"Primary Category", InputAction::Slot1, {}},
    {"Backup Category", InputAction::Slot2, {}},
    {"Melee Category", InputAction::Slot3, {}},
    {"Special Category", InputAction::Slot4, {}},
    {"Sniper Category", InputAction::Slot5, {}},
    {"Premium Category", InputAction::Slot6, {}},
    {"Forward", InputAction::Forward, {}},
    {"Back", InputAction::Back, {}},
    {"Left", InputAction::Left, {}},
    {"Right", InputAction::Right, {}},
    {"View", std::nullopt, "MouseMove"},
    {"Attack", InputAction::Fire, {}},
    {"Aim", InputAction::Aim, {}},
    {"Switch Weapon", std::nullopt, "MouseWheel"},
    {"Jump", InputAction::Jump, {}},
    {"Reload", InputAction::Reload, {}},
    {"Pause", std::nullopt, "Escape"},
    {"Free camera", InputAction::FreeCamera, {}},
}};

// Fixed rows have an empty optional, which never equals an action, so they are passed over. An
// action without a row gives an empty label.
std::string_view action_label(InputAction action) {
    for (const KeyRow& row : KEY_ROWS)
        if (row.action == action) return row.label;
    return {};
}

std::string_view action_log_name(InputAction action) { return ACTION_LOG_NAMES[controls::index_of(action)]; }

std::string binding_log_form(const controls::Binding& binding) {
    if (binding.device == controls::Device::Key)
        return fmt::format("Key({})", window::key_code_name(controls::window_key(binding.key)));
    // Indexed by the numeric value of the mouse button, so the order must match
    // controls::MouseButton. Values past the five names are written with their number, as in
    // "Mouse(Other(7))".
    constexpr std::array<std::string_view, 5> buttons{"Left", "Right", "Middle", "Back", "Forward"};
    const auto index = static_cast<std::size_t>(binding.mouse.button);
    if (index < buttons.size()) return fmt::format("Mouse({})", buttons[index]);
    return fmt::format("Mouse(Other({}))", binding.mouse.other);
}

std::optional<std::size_t> find_rebind_panel(const NguiScreen& screen) {
    for (std::size_t i = 0; i < screen.nodes.size(); ++i) {
        if (screen.nodes[i].name != "TabRebind") continue;
        const auto parent = screen.nodes[i].parent;
        // The tab's button carries the same name as its panel and is told apart by its direct
        // parent, "TabsTable". A node without a valid parent is taken as the panel.
        if (!parent || *parent >= screen.nodes.size() || screen.nodes[*parent].name != "TabsTable") return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> find_in_rebind_panel(const NguiScreen& screen, std::string_view name) {
    const auto panel = find_rebind_panel(screen);
    if (!panel) return std::nullopt;
    return ngui::find_descendant(screen, *panel, name);
}

std::vector<std::size_t> key_rows(const NguiScreen& screen) {
    std::vector<std::size_t> rows;
    const auto panel = find_rebind_panel(screen);
    if (!panel) return rows;
    // The order of this list ties a node to its KEY_ROWS entry, so the functions that lay out,
    // fill or match rows must take their rows from here.
    for (const std::size_t node : ngui::collect_descendants(screen, *panel))
        if (screen.nodes[node].name == "KeyActionView") rows.push_back(node);
    return rows;
}

void prepare_key_list(NguiScreen& screen, const controls::Controls& controls, std::uint32_t first_row) {
    const auto panel = find_rebind_panel(screen);
    if (!panel) return;
    for (std::string_view name : {std::string_view("ScrollBar"), APPLYER, DEFAULTS_WINDOW}) show_in_panel(screen, name, false);
    // The tab inside the panel has one background for each state. The selected one is shown, and
    // the label is set in both.
    if (const auto tabs = find_in_rebind_panel(screen, "KeyMappingTabView")) {
        for (const auto& [name, shown] : {std::pair{"bg_selected", true}, std::pair{"bg_not_selected", false}}) {
            const auto background = ngui::find_descendant(screen, *tabs, name);
            if (!background) continue;
            ngui::set_active(screen, *background, shown);
            if (const auto label = ngui::find_descendant(screen, *background, "NameLabel")) ngui::set_text_str(screen, *label, "General");
        }
    }
    const auto row = find_in_rebind_panel(screen, "KeyActionView");
    if (!row) return;
    // The count is taken once and raised by one for each clone. A layout with a single template
    // row gets 17 clones; one that already has 18 gets none.
    for (std::size_t count = key_rows(screen).size(); count < KEY_ROW_COUNT; ++count) ngui::clone_node(screen, *row);
    // The rows are collected again so that the clones are included. Text stands in for the
    // pictures until key_list_rows has looked for the image files.
    for (const std::size_t each : key_rows(screen)) {
        ngui::set_active_in(screen, each, "ButtonIconScaler", false);
        ngui::set_active_in(screen, each, "ButtonLabel", true);
    }
    layout_key_rows(screen, first_row);
    fill_key_rows(screen, controls);
}

void layout_key_rows(NguiScreen& screen, std::uint32_t first_row) {
    const auto rows = key_rows(screen);
    if (rows.empty()) return;
    // Height and origin are taken from row 0 before the loop moves that row, so the rows share one
    // reference point.
    const ngui::NodeDef& top = screen.nodes[rows[0]];
    const float height = top.widget ? top.widget->h : DEFAULT_ROW_HEIGHT;
    const glm::vec2 origin{top.pos.x, top.pos.y};
    // Widened to 64 bits so that adding the nine visible rows cannot wrap around for a very large
    // first row.
    const std::uint64_t first = first_row;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ngui::set_active(screen, rows[i], first <= i && i < first + VISIBLE_KEY_ROWS);
        // The difference is signed, as rows above the first visible one need negative steps. With
        // first 3 and height 48, row 3 sits at the origin, row 4 is 48 lower and row 0 is 144
        // higher; rows 3 to 11 are shown.
        const float steps = static_cast<float>(static_cast<double>(i) - static_cast<double>(first));
        ngui::set_offset(screen, rows[i], {origin.x, origin.y - steps * height});
    }
}

void fill_key_rows(NguiScreen& screen, const controls::Controls& controls) {
    const auto rows = key_rows(screen);
    for (std::size_t i = 0; i < rows.size() && i < KEY_ROW_COUNT; ++i) {
        const KeyRow& row = KEY_ROWS[i];
        if (const auto label = ngui::find_descendant(screen, rows[i], "ActionLabel")) ngui::set_text_str(screen, *label, row.label);
        // Fixed rows get their action label but have no binding to print, so their key text is
        // left as it is.
        if (!row.action) continue;
        if (const auto key = ngui::find_descendant(screen, rows[i], "ButtonLabel"))
            ngui::set_text(screen, *key, controls::binding_label(controls::binding_of(controls, *row.action)));
    }
}

void show_rebind_window(NguiScreen& screen, std::optional<std::string_view> window) {
    // The surrounding node is shown while a window is named and hidden for none. An empty optional
    // equals neither name, so both windows close with it.
    show_in_panel(screen, APPLYER, window.has_value());
    show_in_panel(screen, NORMAL_WINDOW, window == NORMAL_WINDOW);
    show_in_panel(screen, USED_WINDOW, window == USED_WINDOW);
}

std::optional<glm::vec2> key_cap_size(const std::filesystem::path& file) {
    // With the error code, a path that cannot be examined gives no size instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    // 24 bytes reach just to the end of the height: the 8-byte signature, the length and type of
    // the first chunk, then width at 16 and height at 20. A shorter file fails the read and gives
    // no size.
    std::array<unsigned char, 24> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
    if (header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return std::nullopt;
    // PNG stores numbers with the highest byte first. Bytes 0, 0, 1, 4 give 1 * 256 + 4 = 260.
    const auto big_endian = [&](std::size_t at) {
        return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 | std::uint32_t{header[at + 2]} << 8 |
               std::uint32_t{header[at + 3]};
    };
    return glm::vec2(static_cast<float>(big_endian(16)), static_cast<float>(big_endian(20)));
}

std::uint32_t last_first_row(std::size_t rows) {
    // With 18 rows the last start is 9, showing rows 9 to 17. With fewer than nine rows the
    // subtraction would wrap, so the list stays at 0.
    return rows >= VISIBLE_KEY_ROWS ? static_cast<std::uint32_t>(rows - VISIBLE_KEY_ROWS) : 0;
}

std::uint32_t scrolled_first_row(std::uint32_t first, float wheel_y, std::size_t rows) {
    // The test for 0 keeps the unsigned value from wrapping when scrolling up at the top.
    // Downwards the limit holds: with 18 rows, 9 stays 9.
    if (wheel_y > 0.0f) return first == 0 ? 0 : first - 1;
    if (wheel_y < 0.0f) return std::min(first + 1, last_first_row(rows));
    return first;
}

void key_binding_buttons(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Res<app::FrameCount> frame,
                         ecs::ResMut<controls::Controls> controls, ecs::ResMut<Rebinding> rebinding, ScreenEdit screens) {
    for (const ngui::NguiClick& click : clicks.read()) {
        auto item = screens.get(click.screen);
        if (!item) continue;
        auto& [screen] = *item;
        // A click carries a node index from when it was sent, so it is checked against the
        // screen's present nodes before use.
        if (click.node >= screen.read().nodes.size()) continue;
        // The windows share the button names "btn_apply" and "btn_cancel", so the path tells which
        // window was answered.
        const std::string path = ngui::node_path(screen.read(), click.node);
        const bool in_used = path.find(USED_WINDOW) != std::string::npos;
        const bool in_defaults = path.find("Default_Settings_window") != std::string::npos;
        if (click.name == "btn_apply" || click.name == "btn_cancel") {
            const bool apply = click.name == "btn_apply";
            if (in_used) {
                // The answer must come first, since closing discards the pending swap. Cancelling
                // changes no binding and merely closes the window.
                answer_swap(*rebinding, *controls, apply);
                close_rebinding(*rebinding, frame->value, &*screen);
            } else if (in_defaults) {
                // Applying replaces the whole set of bindings and saves it; either button then
                // closes the window.
                if (apply) {
                    *controls = controls::default_controls();
                    controls::save_controls(controls.read());
                    quill::log::info("key bindings reset to defaults");
                }
                show_in_panel(*screen, DEFAULTS_WINDOW, false);
            } else {
                continue;
            }
        } else if (click.name == "btn_Default_Settings_active") {
            show_in_panel(*screen, DEFAULTS_WINDOW, true);
        } else if (click.name == "KeyActionView") {
            // A row click during a capture or an open swap question is ignored, so the action
            // being rebound cannot change midway.
            if (rebinding.read().busy()) continue;
            start_waiting(*rebinding, *screen, click, frame->value);
        } else {
            continue;
        }
        // Reached after a click that was handled here; the other branches continue past it.
        refresh_all(screens, controls.read());
    }
}

void rebind_key(ecs::Res<window::KeyboardInput> keys, ecs::Res<window::MouseButtonInput> buttons,
                ecs::Res<app::FrameCount> frame, ecs::Res<SettingsUiOptions> options,
                ecs::ResMut<controls::Controls> controls, ecs::ResMut<Rebinding> rebinding, ShownScreens screens) {
    const Rebinding& state = rebinding.read();
    if (!state.busy()) return;
    // A pending swap names its own screen, which takes precedence over the one where waiting
    // began.
    const ecs::Entity waiting_screen = state.pending ? state.pending->screen : state.screen;
    auto item = screens.get(waiting_screen);
    if (!item) return;
    auto& [entity, screen, visibility] = *item;
    // This check runs while a swap is pending too, so leaving the tab also drops an unanswered
    // swap.
    if (!can_take_keys(screen.read(), visibility)) {
        close_rebinding(*rebinding, frame->value, &*screen);
        return;
    }
    // During a pending swap nothing waits, so keys are not taken and the window's buttons decide.
    if (!state.waiting || state.started == frame->value) return;
    // Tested before the capture, so Escape cancels and cannot become a binding itself.
    if (window::was_just_pressed(*keys, window::KeyCode::Escape)) {
        close_rebinding(*rebinding, frame->value, &*screen);
        return;
    }
    auto binding = captured(*keys, *buttons);
    // Real input goes first; the launch option steps in when more than 60 frames have passed. With
    // waiting begun at frame 100, that is from frame 161 on. The start is widened so the addition
    // cannot wrap.
    if (!binding && options->rebind_key && frame->value > std::uint64_t{state.started} + 60)
        binding = controls::parse_binding(*options->rebind_key);
    if (!binding) return;

    // The action is copied out before waiting is cleared, because both branches below still need
    // it.
    const InputAction action = *state.waiting;
    rebinding->waiting.reset();
    // Returns the index of the action that already holds the binding, or NO_CONFLICT. The index is
    // cast back to an action below.
    const std::uint8_t other = controls::binding_conflict(controls.read(), *binding, action);
    if (other == controls::NO_CONFLICT) {
        controls->bindings[controls::index_of(action)] = *binding;
        controls::save_controls(controls.read());
        quill::log::info("key binding: {} = {}", action_log_name(action), binding_log_form(*binding));
        close_rebinding(*rebinding, frame->value, &*screen);
        for (auto [each_entity, each, each_visibility] : screens) fill_key_rows(*each, controls.read());
        return;
    }
    const auto other_action = static_cast<InputAction>(other);
    // Controls stay unchanged on a conflict until answer_swap applies the swap. Setting pending
    // keeps busy() true although waiting is already empty.
    rebinding->pending = PendingSwap{entity, *binding, action, other_action};
    // The window's texts are set before it is shown: the captured key, and the action that has it
    // now.
    if (const auto used = find_in_rebind_panel(screen.read(), USED_WINDOW)) {
        if (const auto category = ngui::find_descendant(screen.read(), *used, "Label_category"))
            ngui::set_text(*screen, *category, fmt::format("{}:", controls::binding_label(*binding)));
        if (const auto name = ngui::find_descendant(screen.read(), *used, "Label_action"))
            ngui::set_text_str(*screen, *name, action_label(other_action));
    }
    show_rebind_window(*screen, USED_WINDOW);
}

void key_list_rows(ecs::Res<controls::Controls> controls, ecs::Res<paths::DataDir> data_dir,
                   ecs::Res<assets::AssetServer> server, ecs::Query<ecs::Entity, NguiScreen&> screens,
                   ecs::Local<std::map<ecs::Entity, ShownKeys>> shown) {
    for (auto [entity, screen] : screens) {
        if (!find_rebind_panel(screen.read())) continue;
        const ShownKeys now{*controls, key_rows(screen.read()).size()};
        // A screen seen for the first time is drawn even though its new entry equals the present
        // state. After that, equal state skips the work, which would otherwise read the picture
        // files again at each run.
        const auto [entry, added] = shown->try_emplace(entity, now);
        if (!added && entry->second == now) continue;
        entry->second = now;
        show_key_caps(*screen, *controls, data_dir->path, *server);
    }
}

void scroll_key_list(ecs::Res<window::MouseWheel> wheel, ShownScreens screens,
                     ecs::Local<std::map<ecs::Entity, std::uint32_t>> first_rows) {
    if (wheel->y == 0.0f || std::isnan(wheel->y)) return;
    for (auto [entity, screen, visibility] : screens) {
        // The wheel moves the list just where the key tab is open, so hidden screens keep their
        // place.
        if (!can_take_keys(screen.read(), visibility)) continue;
        // The position is kept per screen and starts at row 0 on the first scroll.
        const std::uint32_t first = first_rows->try_emplace(entity, 0).first->second;
        const std::uint32_t next = scrolled_first_row(first, wheel->y, key_rows(screen.read()).size());
        // At either end the position doesn't change, so the rows are not laid out again.
        if (next == first) continue;
        (*first_rows)[entity] = next;
        layout_key_rows(*screen, next);
    }
}

}  // namespace settings_ui
