// What a button's press does to its screen (movers, shown and hidden nodes, colour tweens) and
// the overlays of plain buttons.
#include "ngui/input.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

// Works in both directions: `pressed` false moves targets to their `up` offset and swaps the two
// node lists back. ngui_press passes false for hovering and for blocked input too, not just for a
// release.
void apply_press_def(NguiScreen& screen, const PressDef& press, bool pressed) {
    const std::size_t count = screen.nodes.size();
    for (const MoverDef& mover : press.move) {
        if (mover.target >= count) continue;
        screen.offset_overrides[mover.target] = pressed ? mover.down : mover.up;
        screen.dirty = true;
    }
    // The first call for a node always stores an entry and marks the screen dirty, since there is
    // no override to compare with. Later calls with the same value change nothing.
    const auto show = [&](NodeIndex node, bool active) {
        if (node >= count) return;
        const auto [entry, inserted] = screen.active_overrides.try_emplace(node, active);
        if (!inserted && entry->second == active) return;
        entry->second = active;
        screen.dirty = true;
    };
    for (const NodeIndex node : press.on_press) show(node, pressed);
    // This runs after the `on_press` list, so a node in both lists ends up with the `on_release`
    // state: hidden while pressed, shown otherwise.
    for (const NodeIndex node : press.on_release) show(node, !pressed);
}

void apply_tween(NguiScreen& screen, ecs::Entity screen_entity, std::size_t node, ui::Interaction state, bool blocked,
                 BaseColours& base_colours) {
    // The caller must have checked that the node has a button, as it is dereferenced here
    // unchecked.
    const ButtonDef& button = *screen.nodes[node].button;
    const std::size_t target = button.tween.value_or(node);
    if (target >= screen.nodes.size() || !screen.nodes[target].widget) return;
    // try_emplace keeps the first colour seen, and this happens before any tint is set, so a later
    // call cannot take a pressed or hover colour for the base. The key holds the target, so
    // buttons tweening the same node share one base colour.
    const Colour base =
        base_colours.try_emplace({screen_entity, target}, screen.nodes[target].widget->color).first->second;
    // Without a pressed colour the node is never recoloured, even if a hover colour is set.
    if (!button.pressed_color) return;
    const bool pressed = !blocked && state == ui::Interaction::Pressed;
    const bool hovered = !blocked && state == ui::Interaction::Hovered;
    // Pressed goes before hovered. A hover without a hover colour, no interaction and blocked
    // input all fall through to the base colour.
    if (pressed) return set_color(screen, target, *button.pressed_color);
    if (hovered && button.hover_color) return set_color(screen, target, *button.hover_color);
    set_color(screen, target, base);
}

// Buttons that show their press otherwise (colour tweens, movers, toggles) and backdrops get none.
glm::vec4 overlay(const NguiScreen* screen, std::size_t node, ui::Interaction state, bool blocked) {
    constexpr glm::vec4 NONE{0.0f};
    if (blocked || state == ui::Interaction::None) return NONE;
    // With no screen found, the area is treated as a plain button and gets the ordinary overlay.
    if (screen) {
        const NodeDef& def = screen->nodes[node];
        if (def.press || (def.button && (def.button->pressed_color || def.button->backdrop))) return NONE;
    }
    return state == ui::Interaction::Pressed ? PRESSED_OVERLAY : HOVERED_OVERLAY;
}

}  // namespace

void ngui_press(CursorOptionsRes cursor, ChangedHits hits, ScreenEdit screens, ecs::Local<BaseColours> base_colours) {
    const bool blocked = ngui_input_blocked(cursor ? &*cursor : nullptr);
    for (const auto& [entity, hit, state] : hits) {
        const auto screen = screens.get(hit.screen);
        if (!screen) continue;
        auto& [edited] = *screen;
        const std::size_t node = hit.node;
        // Blocked input counts as a release, so a changed area goes back to its unpressed look
        // even if its state says Pressed.
        const bool pressed = !blocked && state == ui::Interaction::Pressed;
        if (const auto& press = edited.read().nodes[node].press) apply_press_def(*edited, *press, pressed);
        if (edited.read().nodes[node].button) apply_tween(*edited, hit.screen, node, state, blocked, *base_colours);
    }
}

void ngui_button_highlight(CursorOptionsRes cursor, ChangedHits hits, Overlays overlays, ScreenView screens,
                           ecs::Local<bool> was_blocked) {
    const bool blocked = ngui_input_blocked(cursor ? &*cursor : nullptr);
    const bool blocking_changed = blocked != *was_blocked;
    *was_blocked = blocked;
    const auto paint = [&](const Hit& hit, ui::Interaction state, const ecs::Mut<ui::BackgroundColor>& colour) {
        const auto screen = screens.get(hit.screen);
        const glm::vec4 next = overlay(screen ? &std::get<0>(*screen) : nullptr, hit.node, state, blocked);
        // The colour is compared through `read()` first, so an overlay that stays the same is not
        // written.
        if (colour.read().srgb != next) colour->srgb = next;
    };
    // Blocking alters the overlay without changing any Interaction, so ChangedHits would miss
    // those areas. When it flips, every overlay is repainted, which also covers the hits changed
    // in this run.
    if (blocking_changed) {
        for (const auto& [hit, state, colour] : overlays) paint(hit, state, colour);
        return;
    }
    // An area that the overlay query does not match, such as one without a background colour, is
    // skipped.
    for (const auto& [entity, hit, state] : hits)
        if (const auto found = overlays.get(entity)) paint(hit, state, std::get<2>(*found));
}

}  // namespace ngui
