// The four-corner hit marker in the middle of the screen: one exported corner piece, mirrored for
// the other three, tinted by the strongest mark and faded over its life.
#include <algorithm>
#include <array>

#include "combat/feel.hpp"
#include "combat/feel_options.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"
#include "shell/scene_state.hpp"

namespace feel {

namespace {

// (c, d) per piece; d = 1 is below the centre. The image shows the lower-left piece.
constexpr std::array<std::array<float, 2>, 4> CORNERS{{{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}}};

}  // namespace

MarkLook mark_look(HitKind kind) {
    switch (kind) {
        case HitKind::Head: return {true, {1.0f, 0.776f, 0.0f}};
        case HitKind::Kill: return {false, {1.0f, 0.0f, 0.0f}};
        case HitKind::Hit: break;
    }
    return {false, glm::vec3(1.0f)};
}

std::string_view kind_name(HitKind kind) {
    switch (kind) {
        case HitKind::Head: return "head";
        case HitKind::Kill: return "kill";
        case HitKind::Hit: break;
    }
    return "hit";
}

MarkTiming next_mark(MarkTiming shown, std::optional<HitKind> arrived, float dt) {
    if (arrived) {
        // A weaker mark does not replace a stronger one in the first half of its life.
        if (shown.timer <= MARK_LIFE / 2.0f || *arrived >= shown.kind) shown.kind = *arrived;
        shown.timer = MARK_LIFE;
    }
    shown.timer = std::max(0.0f, shown.timer - dt);
    return shown;
}

void spawn_hit_marker(ecs::Res<assets::AssetServer> server, ecs::Commands commands) {
    HitMarkerState state{server->load<assets::Image>(MARKER_IMAGE), server->load<assets::Image>(HEAD_MARKER_IMAGE)};
    for (const auto& [c, d] : CORNERS) {
        ui::Node node{.left = ui::percent(50.0f), .top = ui::percent(50.0f), .width = ui::px(MARK_SIZE), .height = ui::px(MARK_SIZE),
                      .margin_left = ui::px(MARK_REACH * c - MARK_SIZE / 2.0f),
                      .margin_top = ui::px(MARK_REACH * d - MARK_SIZE / 2.0f)};
        ui::ImageNode image{.image = state.normal_image, .tint_srgb = glm::vec4(0.0f), .flip_x = c > 0.0f, .flip_y = d < 0.0f};
        commands.spawn(ecs::Name{"hit marker"}, MarkCorner{}, node, std::move(image), ui::GlobalZIndex{MARK_Z}, ui::PassThrough{},
                       ecs::Visibility::Inherited);
    }
    scene::insert_scene_resource(commands, std::move(state));
}

void hit_marks(ecs::MessageReader<HitMark> marks, ecs::Res<app::GameTime> time, ecs::Res<FeelOptions> options,
               ecs::Option<ecs::ResMut<HitMarkerState>> state,
               ecs::Query<ui::ImageNode&, ecs::With<MarkCorner>> corners) {
    std::optional<HitKind> strongest;
    for (const HitMark& mark : marks.read()) strongest = std::max(strongest.value_or(mark.kind), mark.kind);
    if (!state) return;
    if (!strongest && state->timer <= 0.0f) return;
    if (strongest && options->trace) quill::log::info("feel: hit mark {}", kind_name(*strongest));
    const MarkTiming next = next_mark({state->kind, state->timer}, strongest, static_cast<float>(time->delta));
    state->kind = next.kind;
    state->timer = next.timer;
    const MarkLook look = mark_look(next.kind);
    const auto& image = look.head_image ? state->head_image : state->normal_image;
    for (auto [node] : corners) {
        ui::ImageNode drawn = node.read();
        drawn.image = image;
        drawn.tint_srgb = glm::vec4(look.srgb, next.timer / MARK_LIFE);
        ecs::set_if_neq(node, std::move(drawn));
    }
}

}  // namespace feel
