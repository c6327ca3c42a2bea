// Turning the exported touch layout into the desktop HUD, once per screen, and the corner anchors.
#include <algorithm>
#include <array>

#include "hud/ingame_ui.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"

namespace ingame_ui {
namespace {

using ngui::NguiScreen;
using ngui::set_active;

// The container's direct children that stay active; trim switches off those not named here, so a
// new HUD group must be added to this list to show.
constexpr std::array<std::string_view, 6> CONTAINER_KEEPS{"GadgetsSFX",  "WeaponToggles",      "TopLeftAnchor",
                                                          "TopRightAnchor", "CenterAnchor SCOPE", "InGameNotifications"};
// The toggles' touch-only parts; the exported name of one carries a trailing blank.
constexpr std::array<std::string_view, 7> TOUCH_ONLY{"ModulesIcons",        "GamepadTipRB",       "GamepadTipLB",
                                                     "WrongModuleLabel",    "EndlessAmmo_Layout", "BackgroundBlockCoop",
                                                     "EndlessAmmo_Layout "};
constexpr glm::vec2 ANCHOR_PANEL_SIZE{598.4f, 213.4f};
constexpr glm::vec2 TOGGLE_TIP_SIZE{64.0f, 64.0f};

// A top node has an empty parent, which equals no index, so it is never taken for a child.
bool has_parent(const NguiScreen& screen, std::size_t node, std::size_t parent) {
    return screen.nodes[node].parent == parent;
}

// Accepts an empty root and passes it on as none, so lookups can be nested without a test at each
// step.
std::optional<std::size_t> first_below(const NguiScreen& screen, std::optional<std::size_t> root, std::string_view name) {
    if (!root) return std::nullopt;
    return ngui::find_descendant(screen, *root, name);
}

// Looks at direct children only, unlike first_below. The scan can start after the parent because
// parents come before their children in the node list.
std::optional<std::size_t> first_child(const NguiScreen& screen, std::size_t parent, std::string_view name) {
    for (std::size_t i = parent + 1; i < screen.nodes.size(); ++i)
        if (has_parent(screen, i, parent) && screen.nodes[i].name == name) return i;
    return std::nullopt;
}

// An empty keep list hides every direct child.
void hide_children_except(NguiScreen& screen, std::size_t parent, std::span<const std::string_view> keep) {
    for (std::size_t i = parent + 1; i < screen.nodes.size(); ++i)
        if (has_parent(screen, i, parent) && std::ranges::find(keep, screen.nodes[i].name) == keep.end())
            set_active(screen, i, false);
}

bool contains(std::span<const std::size_t> nodes, std::size_t node) { return std::ranges::find(nodes, node) != nodes.end(); }

// Leaves one path through the touch layout: beside the game node only the joystick panel, inside
// the game node only the container, and inside the container only CONTAINER_KEEPS. Deeper nodes
// are left to the resolve functions.
void trim(NguiScreen& screen, std::size_t container, std::size_t game, std::optional<std::size_t> joystick) {
    // Dereferenced without a test: resolve_hud_screen has already refused a game node without a
    // parent.
    const std::size_t outer = *screen.nodes[game].parent;
    for (std::size_t n = 0; n < screen.nodes.size(); ++n) {
        const auto parent = screen.nodes[n].parent;
        if (!parent) continue;
        const std::string_view name = screen.nodes[n].name;
        // A missing joystick panel compares unequal to every index, so it spares no sibling.
        const bool hide = (*parent == outer && n != game && n != joystick) || (*parent == game && n != container) ||
                          (*parent == container && std::ranges::find(CONTAINER_KEEPS, name) == CONTAINER_KEEPS.end());
        if (hide) set_active(screen, n, false);
    }
}

// A group of the container: the children it keeps, and the nodes recorded from its subtree (or
// from the subtree of its first node named `inner`).
using NodeField = std::optional<std::size_t> HudNodes::*;
// Pairs a HudNodes member with the node name that fills it, so the tables below can drive one
// generic lookup.
struct FoundNode {
    NodeField field;
    std::string_view name;
};
// One row of the lookup: resolve_group finds the group, hides its unlisted children and fills the
// fields from its subtree.
struct GroupRule {
    std::string_view group;
    NodeField anchor;  // records the group itself; null: not recorded
    std::span<const std::string_view> keep;
    // Narrows the search, so that a common name such as "Label" is found inside the intended part;
    // empty searches the whole group.
    std::string_view inner;
    std::span<const FoundNode> nodes;
};

constexpr FoundNode NOTICES[] = {{&HudNodes::wave_done, "WaveDone"},
                                 {&HudNodes::new_wave, "NewWave"},
                                 {&HudNodes::wave_counter, "Wave1_And_Counter"},
                                 {&HudNodes::reload_label, "ReloadLabel"}};
constexpr std::string_view PROTECTION_KEEPS[] = {"Immortality"};
constexpr FoundNode PROTECTION[] = {{&HudNodes::protection_body, "SfxBody"}, {&HudNodes::protection_fill, "fill"}};
constexpr FoundNode RELOAD[] = {{&HudNodes::reload_bar, "ReloadBar"}};
constexpr std::string_view HEALTH_KEEPS[] = {"ProgressBarHealth", "Pause Button"};
constexpr FoundNode HEALTH[] = {{&HudNodes::health_label, "Label"}, {&HudNodes::health_bar, "ProgressArmor"}};

// The empty keep list hides all the notices at first, while their indices are still recorded for
// the systems that show them.
constexpr GroupRule NOTICE_GROUP{"InGameNotifications", nullptr, {}, {}, NOTICES};
constexpr GroupRule PROTECTION_GROUP{"GadgetsSFX", nullptr, PROTECTION_KEEPS, "Immortality", PROTECTION};
constexpr GroupRule RELOAD_GROUP{"CenterAnchor SCOPE", nullptr, {}, {}, RELOAD};
constexpr GroupRule HEALTH_GROUP{"TopLeftAnchor", &HudNodes::top_left_anchor, HEALTH_KEEPS, "ProgressBarHealth", HEALTH};

// A missing group leaves its fields empty and does not stop the other groups from being resolved.
void resolve_group(NguiScreen& screen, HudNodes& out, const GroupRule& rule) {
    const auto group = ngui::find_node(screen, rule.group);
    if (!group) return;
    if (rule.anchor) out.*rule.anchor = group;
    hide_children_except(screen, *group, rule.keep);
    // If a named inner node is missing, this is none and every field of the rule becomes none; it
    // does not fall back to the whole group.
    const auto within = rule.inner.empty() ? group : first_below(screen, group, rule.inner);
    for (const FoundNode& node : rule.nodes) out.*node.field = first_below(screen, within, node.name);
}

// Keeps the corner's tips although they may lie inside the joystick panel, whose other parts are
// for touch.
void resolve_tips(NguiScreen& screen, HudNodes& out, std::optional<std::size_t> joystick) {
    const auto corner = ngui::find_node(screen, "BottomRightAnchor");
    if (!corner) return;
    out.bottom_right_anchor = corner;
    // The corner itself and everything above it: the path that must stay active for the corner to
    // show.
    const auto chain = ancestor_chain(screen, corner);
    if (joystick)
        for (const std::size_t q : ngui::collect_descendants(screen, *joystick)) {
            const auto x = screen.nodes[q].parent;
            if (!x) continue;
            // Hides the branches leaving that path and the corner's own children except
            // "TipsPanel". If the panel holds A and B and the corner lies under A, B is hidden and
            // A stays.
            if ((contains(chain, *x) && *x != *corner && !contains(chain, q)) ||
                (*x == *corner && screen.nodes[q].name != "TipsPanel"))
                set_active(screen, q, false);
        }
    // An absent tip adds no entry, so an index into key_tips does not match the row's index in
    // TIP_ROWS.
    for (const TipRow& row : TIP_ROWS)
        if (const auto tip = first_below(screen, first_below(screen, corner, row.name), "Texture_Tip"))
            out.key_tips.push_back(KeyTip{*tip, row.action});
}

void resolve_wallet(NguiScreen& screen, HudNodes& out) {
    const auto corner = ngui::find_node(screen, "TopRightAnchor");
    if (!corner) return;
    out.top_right_anchor = corner;
    out.coins_label = first_below(screen, corner, "CoinsLabel");
    out.gems_label = first_below(screen, corner, "GemLabel");
    // Sets the horizontal offset to 0 and keeps the vertical one.
    if (const auto group = first_below(screen, corner, "ObjectForCenter"))
        ngui::set_offset(screen, *group, {0.0f, screen.nodes[*group].pos.y});
}

void resolve_toggles(NguiScreen& screen, HudNodes& out) {
    const auto weapons = ngui::find_node(screen, "WeaponToggles");
    if (!weapons) return;
    if (const auto panel = ngui::find_descendant(screen, *weapons, "AnchorPanel"))
        ngui::set_size(screen, *panel, ANCHOR_PANEL_SIZE);
    for (const std::string_view name : {"Panel_Tap_Dater", "TutorTargetAnchor"})
        if (const auto node = first_child(screen, *weapons, name)) set_active(screen, *node, false);
    const auto tap = first_child(screen, *weapons, "Panel_Tap");
    if (!tap) return;
    // Switched on explicitly before its touch-only parts are switched off one by one.
    set_active(screen, *tap, true);
    for (const std::size_t node : ngui::collect_descendants(screen, *tap))
        if (std::ranges::find(TOUCH_ONLY, screen.nodes[node].name) != TOUCH_ONLY.end()) set_active(screen, node, false);
    // TOGGLE_NAMES sets the order of the toggles, whatever their order in the layout.
    for (const std::string_view name : TOGGLE_NAMES) {
        const auto toggle = first_child(screen, *tap, name);
        if (!toggle) continue;
        // Label, checkmark and shop icon may each be missing; the toggle is recorded all the same.
        out.toggles.push_back(ToggleNodes{*toggle, first_child(screen, *toggle, "Label"),
                                          first_child(screen, *toggle, "Checkmark"), first_child(screen, *toggle, "ShopIcon")});
        const auto pad = first_child(screen, *toggle, "GamepadTip");
        const auto tip = pad ? first_child(screen, *pad, "Texture_Tip") : std::nullopt;
        // A toggle without a key tip stays in the list, so it still counts towards the slots of
        // those after it.
        if (!tip) continue;
        ngui::set_size(screen, *tip, TOGGLE_TIP_SIZE);
        // A toggle missing from the layout moves the later toggles' tips one slot down.
        const auto slot = static_cast<std::uint8_t>(controls::index_of(controls::InputAction::Slot1) + out.toggles.size() - 1);
        // The toggle was pushed before the slot was computed, hence the minus 1: the first one
        // found gives Slot1, the third Slot1 + 2. This relies on the slot actions being
        // consecutive.
        out.key_tips.push_back(KeyTip{*tip, static_cast<controls::InputAction>(slot)});
    }
}

}  // namespace

std::vector<std::size_t> ancestor_chain(const NguiScreen& screen, std::optional<std::size_t> node) {
    std::vector<std::size_t> chain;
    // Parents come before their children, so the walk ends; the bound guards a broken list.
    for (auto at = node; at && *at < screen.nodes.size() && chain.size() <= screen.nodes.size();
         at = screen.nodes[*at].parent)
        chain.push_back(*at);
    return chain;
}

std::optional<HudNodes> resolve_hud_screen(NguiScreen& screen) {
    // All the refusals come before the first change, which keeps the promise that a foreign screen
    // is left untouched.
    if (screen.nodes.empty() || screen.nodes.front().name != "InGameGUI") return std::nullopt;
    const auto container = ngui::find_node(screen, "InterfaceContainer");
    const auto game = ngui::find_node(screen, "InGameInterface");
    if (!container || !game || !screen.nodes[*game].parent) return std::nullopt;
    const auto joystick = ngui::find_node(screen, "JoystikPanel");
    HudNodes out;
    trim(screen, *container, *game, joystick);
    resolve_group(screen, out, NOTICE_GROUP);
    resolve_group(screen, out, PROTECTION_GROUP);
    resolve_group(screen, out, RELOAD_GROUP);
    // Must follow the reload group, which fills reload_bar; without a bar the spinner is none as
    // well.
    out.reload_spinner = first_below(screen, out.reload_bar, "Loading");
    resolve_tips(screen, out, joystick);
    resolve_wallet(screen, out);
    resolve_group(screen, out, HEALTH_GROUP);
    resolve_toggles(screen, out);
    return out;
}

// The canvas height is fixed and only the width follows the window: 1920 x 1080 gives 1920 x 768 /
// 1080, about 1365.3 units.
float canvas_width(float logical_width, float logical_height) {
    return logical_width * ngui::DEFAULT_CANVAS_HEIGHT / std::max(logical_height, 1.0f);
}

// Offsets are measured from the canvas's centre with y upward. For a width of 1365.3 the top right
// corner is at about (682.7, 384) and the bottom right at (682.7, -384).
void anchor_corners(NguiScreen& screen, const HudNodes& nodes, float width) {
    const float top = ngui::DEFAULT_CANVAS_HEIGHT / 2.0f;
    const std::pair<std::optional<std::size_t>, glm::vec2> corners[] = {
        {nodes.top_left_anchor, {-width / 2.0f, top}},
        {nodes.top_right_anchor, {width / 2.0f, top}},
        {nodes.bottom_right_anchor, {width / 2.0f, -top}},
    };
    for (const auto& [node, offset] : corners) {
        if (!node) continue;
        // Goes into the overrides and leaves the node's own pos as exported; the dirty flag is
        // raised with it to mark the change.
        screen.offset_overrides[*node] = offset;
        screen.dirty = true;
    }
}

// The Added filter limits this to new screens. A screen with another root gets no HudNodes, and so
// the HUD systems' queries pass it over.
void resolve_hud_nodes(ecs::Query<ecs::Entity, NguiScreen&, ecs::Added<NguiScreen>> screens, ecs::Commands commands) {
    for (auto [entity, screen] : screens)
        if (auto nodes = resolve_hud_screen(*screen)) commands.insert(entity, std::move(*nodes));
}

void anchor_hud_to_window(ecs::Res<window::WindowSize> window, ecs::Query<NguiScreen&, const HudNodes&> screens,
                          ecs::Local<std::optional<std::pair<std::uint32_t, std::uint32_t>>> applied) {
    // The UI works in the window's drawable pixels, so the scale factor is 1.
    const std::pair size{window->width, window->height};
    // Nothing is written while the window keeps its size.
    if (*applied == size) return;
    *applied = size;
    const float width = canvas_width(static_cast<float>(size.first), static_cast<float>(size.second));
    for (auto [screen, nodes] : screens) anchor_corners(*screen, nodes, width);
}

}  // namespace ingame_ui
