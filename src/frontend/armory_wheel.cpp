// The armory list's wheel scrolling.
#include <cmath>
#include <cstdint>

#include "engine/core/numbers.hpp"
#include "frontend/armory.hpp"
#include "shell/engine.hpp"

namespace armory {
namespace {

std::uint64_t scrolled(std::uint64_t row, std::int64_t rows) {
    // The magnitude in unsigned arithmetic, so the most negative count has one too.
    const std::uint64_t steps = rows < 0 ? 0 - static_cast<std::uint64_t>(rows) : static_cast<std::uint64_t>(rows);
    return rows < 0 ? core::saturating_sub(row, steps) : core::saturating_add(row, steps);
}

}  // namespace

std::int64_t wheel_rows(float lines) {
    if (lines < 0.0f) return core::saturating_cast<std::int64_t>(std::ceil(-lines));
    return -core::saturating_cast<std::int64_t>(std::ceil(lines));
}

// The platform reports the wheel in lines, one row each.
void scroll_armory_list(ecs::Res<window::MouseWheel> wheel,
                        ecs::Query<Armory&, const ecs::InheritedVisibility&> armories) {
    if (wheel->y == 0.0f || !std::isfinite(wheel->y)) return;
    const std::int64_t rows = wheel_rows(wheel->y);
    for (auto [armory, visibility] : armories) {
        if (!visibility.visible || armory.read().popup_open) continue;
        const std::uint64_t row = scrolled(armory.read().scroll_row, rows);
        if (row == armory.read().scroll_row) continue;
        armory->scroll_row = row;
        armory->refresh = true;
    }
}

}  // namespace armory
