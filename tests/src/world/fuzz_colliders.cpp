// Arbitrary bytes as colliders.json through the record reader, the shapes, the world matrices and
// the reach bound: no crash or undefined behaviour on any number, and no capsule with a negative
// straight part.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "shell/engine.hpp"
#include "world/map_collision.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto defs = map::parse_colliders_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!defs) return 0;
    for (const map::ColliderDef& def : *defs) {
        const auto shape = map::collider_shape(def);
        const auto transform = map::decompose_world_matrix(def.world);
        if (!shape || !*shape || !transform) continue;
        if (const auto* capsule = std::get_if<physics::Capsule>(&(*shape)->shape); capsule && !(capsule->half_segment >= 0.0f))
            std::abort();
        (void)map::collider_reach(def, *transform, **shape);
    }
    return 0;
}
