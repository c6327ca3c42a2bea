// The primitive colliders and triggers of colliders.json as entities, and the readiness count.
#include <limits>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "engine/core/text.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"
#include "world/map_collision.hpp"

namespace map {

// The static body goes on the parent with the record's transform, the shape on a child offset by
// the record's centre. The surface, sensor and trigger parts are put on the child because that is
// the entity holding the collider.
void spawn_collider(ecs::Commands& commands, const ColliderDef& def, const ecs::Transform& transform, const ColliderShape& shape) {
    const ecs::Entity collider = commands.spawn(ecs::Name{def.name}, transform, physics::RigidBody{physics::BodyKind::Static});
    const ecs::Entity child = commands.spawn(physics::Collider{shape.shape}, ecs::Transform{def.center, shape.rotation, glm::vec3(1.0f)});
    commands.set_parent(child, collider);
    // The tag is tested before the name, so a tagged record is not checked for "deadcoll". A
    // trampoline that is also a trigger goes on to get the sensor parts below as well.
    if (def.tag == "Trampoline") {
        commands.insert(child, Surface{Surface::TRAMPOLINE});
    } else if (!def.trigger) {
        // A substring match on the lower-cased name: "DeadColl_3" becomes deadly. Only solid
        // records get here, so a trigger with such a name gets no surface kind.
        if (core::to_lower(def.name).find("deadcoll") != std::string::npos) commands.insert(child, Surface{Surface::DEADLY});
        return;
    }
    if (!def.trigger) return;
    commands.insert(child, physics::Sensor{});
    commands.insert(child, physics::CollisionLayers{collision::TRIGGER, collision::ALL});
    commands.insert(child, physics::CollidingEntities{});
    commands.insert(child, Trigger{def.name});
}

void spawn_primitive_colliders(ecs::Commands& commands, const std::filesystem::path& path) {
    auto text = core::read_file(path);
    if (!text) {
        quill::log::error("{}: {}", path.string(), quill::log::shown(text.error()));
        return;
    }
    auto defs = parse_colliders_json(*text);
    if (!defs) {
        quill::log::error("{}: {}", path.string(), quill::log::shown(defs.error()));
        return;
    }
    int solids = 0;
    int triggers = 0;
    int too_far = 0;
    const ColliderDef* first_too_far = nullptr;
    for (const ColliderDef& def : *defs) {
        auto shape = collider_shape(def);
        if (shape && !*shape) continue;  // a kind this map loader does not build
        auto transform = decompose_world_matrix(def.world);
        // When both steps fail, the shape's error is the one logged. The const reference keeps the
        // temporary string alive to the end of this pass.
        const std::string& problem = !shape ? shape.error() : !transform ? transform.error() : std::string();
        if (!problem.empty()) {
            quill::log::error("{}: collider \"{}\" skipped: {}", path.string(), quill::log::shown(def.name), problem);
            continue;
        }
        // Written as a negated <= so that a NaN reach is skipped too; a plain > would be false for
        // NaN and let it through.
        if (!(collider_reach(def, *transform, **shape) <= MAX_COLLIDER_REACH)) {
            // Points into *defs, which is not changed after parsing and outlives the loop, so the
            // name can still be read for the warning below.
            if (too_far++ == 0) first_too_far = &def;
            continue;
        }
        // Only spawned records count towards the limit, so unusable or too distant ones do not use
        // it up. With exactly 10000 usable records there is no warning; the next usable one ends
        // the loop.
        if (solids + triggers == MAX_COLLIDERS) {
            quill::log::warn("{}: more than {} colliders; the rest are skipped", path.string(), MAX_COLLIDERS);
            break;
        }
        spawn_collider(commands, def, *transform, **shape);
        ++(def.trigger ? triggers : solids);
    }
    if (first_too_far)
        quill::log::warn("{}: {} colliders reach further than {} m from the map's origin and are skipped (the first: \"{}\")", path.string(),
                  too_far, MAX_COLLIDER_REACH, quill::log::shown(first_too_far->name));
    quill::log::info("colliders: {} solid shapes, {} triggers", solids, triggers);
}

void count_collision_ready(ecs::Query<ecs::With<CollisionMeshes>> roots,
                           ecs::Query<ecs::With<CollisionMeshes>, ecs::With<PendingMeshColliders>> pending,
                           ecs::ResMut<CollisionReady> ready) {
    // Without the first test, a map that has no collision root would start counting at once, since
    // nothing is pending there either. A root whose scene failed keeps its pending marker and
    // holds the count at 0.
    if (roots.empty() || !pending.empty()) return;
    // Stops at 4294967295, because wrapping round to 0 would read as still loading.
    if (ready.read().frames < std::numeric_limits<std::uint32_t>::max()) ++ready->frames;
    // Marks the resource as changed even on frames where the counter already stands at its
    // maximum.
    ready.set_changed();
}

}  // namespace map
