#pragma once
// The screens' input: the hit areas' interaction states turned into clicks, slider values, the
// press effects of buttons, highlight overlays and the scripted presses of TRWK_PRESS.
// Hit areas are pressed and hovered by the UI's picking after Update, so these systems act in
// the frame after the cursor did.
#include <cstdint>
#include <map>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "ngui/hit_areas.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"
#include "shell/ui_click.hpp"

namespace ngui {

struct NguiOptions;  // ngui_options.hpp

// A slider's new value (0..1), one message per change.
struct NguiSlider {
    ecs::Entity screen{};
    std::uint64_t node = 0;
    float value = 0.0f;
};

// The overlays hit areas show over plain buttons (sRGB, straight alpha).
inline constexpr glm::vec4 PRESSED_OVERLAY{0.0f, 0.0f, 0.0f, 0.15f};
inline constexpr glm::vec4 HOVERED_OVERLAY{1.0f, 1.0f, 1.0f, 0.08f};

// From this much game time on TRWK_PRESS holds its buttons.
inline constexpr double SCRIPTED_PRESS_START = 3.0;

// While the game holds the cursor (mouse look) the screens do not react to it.
bool ngui_input_blocked(const window::CursorOptions* cursor);

using CursorOptionsRes = ecs::Option<ecs::Res<window::CursorOptions>>;
using ChangedHits = ecs::Query<ecs::Entity, const Hit&, const ui::Interaction&,
                                      ecs::Changed<ui::Interaction>>;
using ScreenView = ecs::Query<const NguiScreen&>;
using ScreenEdit = ecs::Query<NguiScreen&>;

// A hit area pressed by a left press sends NguiClick and logs "ngui click: {path}". `press_seen`
// holds whether the left button went down in the frame the picking last ran.
void ngui_click(ecs::Res<window::MouseButtonInput> buttons, CursorOptionsRes cursor, ChangedHits hits,
                ScreenView screens, ecs::MessageWriter<NguiClick> clicks, ecs::Local<bool> press_seen);

// A pressed slider's value follows the cursor (also while input is blocked).
void ngui_slider_drag(ecs::Query<const Hit&, const ui::Interaction&, const ui::RelativeCursorPosition&> hits,
                      ScreenEdit screens, ecs::MessageWriter<NguiSlider> sliders);

// The colour a tweened node had when its button was first handled, per (screen, node).
using BaseColours = std::map<std::pair<ecs::Entity, std::size_t>, Colour>;

// Movers, shown and hidden nodes and colour tweens of the hit areas whose state changed.
void ngui_press(CursorOptionsRes cursor, ChangedHits hits, ScreenEdit screens, ecs::Local<BaseColours> base_colours);

using Overlays = ecs::Query<const Hit&, const ui::Interaction&, ui::BackgroundColor&>;

// The white (hovered) or black (pressed) overlay of plain buttons and sliders.
void ngui_button_highlight(CursorOptionsRes cursor, ChangedHits hits, Overlays overlays, ScreenView screens,
                           ecs::Local<bool> was_blocked);

// TRWK_PRESS: the hit areas of the named nodes held pressed from SCRIPTED_PRESS_START on.
void ngui_press_from_env(ecs::Option<ecs::Res<NguiOptions>> options,
                         ecs::Option<ecs::Res<app::GameTime>> time,
                         ecs::Query<const Hit&, ui::Interaction&> hits, ScreenView screens);

}  // namespace ngui
