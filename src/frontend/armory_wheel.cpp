// The armory list's wheel scrolling.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/numbers.hpp"
#include "frontend/armory.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace armory {
namespace {

std::uint32_t scrolled(std::uint32_t offset, std::int64_t rows) {
    if (rows < 0) return offset - static_cast<std::uint32_t>(std::min<std::int64_t>(-rows, offset));
    const auto room = std::numeric_limits<std::uint32_t>::max() - offset;
    return offset + static_cast<std::uint32_t>(std::min<std::int64_t>(rows, room));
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
        if (!visibility.visible || armory.read().scroll_locked) continue;
        const std::uint32_t offset = scrolled(armory.read().scroll_offset, rows);
        if (offset == armory.read().scroll_offset) continue;
        armory->scroll_offset = offset;
        armory->list_refresh = true;
    }
}

void add_armory_systems(ecs::World& world) {
    // The preview camera's switch joins here with the armory's screen.
    scene::add_scene_systems(world, scene::Update, phases::act(ecs::sys<scroll_armory_list>));
}

}  // namespace armory
