#pragma once
// Hit areas: one invisible, pickable UI entity per button or slider node (a slider's thumb has
// none), laid over its panel's widgets, whose interaction state the input systems read.
#include <cstdint>
#include <optional>
#include <span>

#include <glm/vec4.hpp>

#include "engine/ecs/entity.hpp"
#include "ngui/layout_pass.hpp"
#include "shell/engine.hpp"

namespace ngui {

struct DrawRun;

// On a hit area: the screen entity and the node it serves (an index within the screen's nodes).
struct Hit {
    ecs::Entity screen{};
    NodeIndex node = 0;
};

// Above every widget depth of the nearest panel, below the next panel up.
inline constexpr std::int32_t HIT_Z_OFFSET = 900;

inline std::int32_t hit_z(const NodeDrawing& drawing) {
    return drawing.panel_depth * PANEL_Z_STEP + HIT_Z_OFFSET;
}

// The node's hit rectangle in layout units (x_min, y_min, x_max, y_max): its collider when it has
// area, else its own rectangle, else the union of the active descendants listed after it.
std::optional<glm::vec4> hit_rect(const NguiScreen& screen, std::span<const NodeLayout> layouts,
                                  std::span<const NodeDrawing> drawings, std::size_t node);

// Spawns the hit areas that are missing and gives every one its box, z and visibility; logs
// "hit area {path} {rect}" for the active ones when `trace` is set.
void draw_hit_areas(NguiScreen& screen, const DrawRun& run, WidgetParts& parts, ecs::Commands& commands,
                    bool trace);

}  // namespace ngui
