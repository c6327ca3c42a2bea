// Clicks, slider drags and the scripted presses.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "ngui/input.hpp"
#include "ngui/ngui_options.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

constexpr window::MouseButton LEFT{window::MouseButtonKind::Left, 0};
// A slider moved by less than this stays where it is, so a held, still slider costs nothing.
constexpr float SLIDER_STEP = 0.001f;

// Split at every ",", nothing trimmed: an empty piece is a name too.
std::vector<std::string_view> pressed_names(std::string_view text) {
    // The names are views into `text`, which must outlive them. "a,,b" gives "a", "" and "b", and
    // an empty text gives one empty name.
    std::vector<std::string_view> names;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        names.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return names;
        start = comma + 1;
    }
}

}  // namespace

// Without cursor options nothing is blocked.
bool ngui_input_blocked(const window::CursorOptions* cursor) { return cursor && window::cursor_grabbed(*cursor); }

void ngui_click(ecs::Res<window::MouseButtonInput> buttons, CursorOptionsRes cursor, ChangedHits hits, ScreenView screens,
                ecs::MessageWriter<NguiClick> clicks, ecs::Local<bool> press_seen) {
    // The picking after the last run saw that frame's press.
    const bool left_went_down = *press_seen;
    *press_seen = window::was_just_pressed(*buttons, LEFT);
    // This test comes after `press_seen` is stored, so a blocked frame still updates it. Returning
    // earlier would keep an old press and could count it as a click once the block ends.
    if (ngui_input_blocked(cursor ? &*cursor : nullptr) || !left_went_down) return;
    for (const auto& [entity, hit, state] : hits) {
        // The query yields only changed states, so a button that stays held is not clicked again.
        // A state set by ngui_press_from_env without a left press has already been stopped by the
        // test above.
        if (state != ui::Interaction::Pressed) continue;
        const auto screen = screens.get(hit.screen);
        if (!screen) continue;
        const auto& [nodes] = *screen;
        const std::size_t node = hit.node;
        quill::log::info("ngui click: {}", quill::log::shown(node_path(nodes, node)));
        clicks.write(NguiClick{nodes.nodes[node].name, hit.screen, hit.node});
    }
}

void ngui_slider_drag(ecs::Query<const Hit&, const ui::Interaction&, const ui::RelativeCursorPosition&> hits,
                      ScreenEdit screens, ecs::MessageWriter<NguiSlider> sliders) {
    for (const auto& [hit, state, cursor] : hits) {
        if (state != ui::Interaction::Pressed || !cursor.normalized) continue;
        const auto screen = screens.get(hit.screen);
        if (!screen) continue;
        auto& [edited] = *screen;
        const std::size_t node = hit.node;
        const auto& slider = edited.read().nodes[node].slider;
        if (!slider) continue;
        // A cursor beyond the end of the slider pins the value there: 1.3 becomes 1 and -0.2
        // becomes 0.
        const float value = std::clamp(cursor.normalized->x, 0.0f, 1.0f);
        // Until a value has been stored for the node, the slider's defined value is the one to
        // compare with.
        const auto stored = edited.read().slider_values.find(node);
        const float current = stored != edited.read().slider_values.end() ? stored->second : slider->value;
        // The comparison is with the stored value, not the last cursor position, so slow drags add
        // up: from 0.5, a cursor at 0.5006 is ignored, but 0.5012 is written. The negated form
        // also drops NaN.
        if (!(std::abs(current - value) > SLIDER_STEP)) continue;
        set_slider_value(*edited, node, value);
        sliders.write(NguiSlider{hit.screen, hit.node, value});
    }
}

void ngui_press_from_env(ecs::Option<ecs::Res<NguiOptions>> options, ecs::Option<ecs::Res<app::GameTime>> time,
                         ecs::Query<const Hit&, ui::Interaction&> hits, ScreenView screens) {
    // The start time is compared on every run, so nothing is pressed while the options, the press
    // list or the clock is absent.
    if (!options || !options->press || !time || time->elapsed < SCRIPTED_PRESS_START) return;
    const std::vector<std::string_view> names = pressed_names(*options->press);
    for (auto [hit, state] : hits) {
        // Leaving an already pressed area alone avoids marking its state as changed again, which
        // would make the systems reading ChangedHits handle the same press repeatedly. If
        // something else resets the state, the next run presses it again.
        if (state.read() == ui::Interaction::Pressed) continue;
        const auto screen = screens.get(hit.screen);
        if (!screen) continue;
        const std::string& name = std::get<0>(*screen).nodes[hit.node].name;
        // The match is on the node's own name, not its path, so nodes that share a name are all
        // pressed, on whichever screen they are.
        if (std::find(names.begin(), names.end(), name) != names.end()) *state = ui::Interaction::Pressed;
    }
}

}  // namespace ngui
