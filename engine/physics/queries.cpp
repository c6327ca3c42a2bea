// Ray casts, shape casts and contact tests against the collision world.
#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_world.hpp"
#include "engine/physics/shapes.hpp"

namespace quill::physics {

namespace {

// Answers ray, sweep and contact queries through callback objects that Bullet calls during its
// traversal. Each callback filters candidates by their ColliderRecord, found through the object's
// user index, and gathers hits that the public functions turn into entities and world positions.
// Bullet reports a hit as a fraction of the tested segment, so multiplying by max_distance gives
// the distance. Solid rays add a separate point test at the origin, and sweeps and contact tests
// also leave out sensors.
bool accepts_proxy(const BulletWorld& bw, const btBroadphaseProxy* proxy, const QueryFilter& filter) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return query_accepts(*bw.record(object), filter);
}

struct ClosestRay final : btCollisionWorld::RayResultCallback {
    ClosestRay(const BulletWorld& bw, const QueryFilter& filter) : bw_(bw), filter_(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts_proxy(bw_, proxy, filter_); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world) override {
        // Lowering this fraction shortens the ray for the tests that follow. Bullet reports only
        // hits nearer than it, so the last one stored is the nearest.
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        // A normal is a direction, so bringing it from object to world space takes the object's
        // basis without its translation.
        normal = normal_in_world ? result.m_hitNormalLocal
                                 : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return result.m_hitFraction;
    }

    btVector3 normal{0, 0, 0};

private:
    const BulletWorld& bw_;
    const QueryFilter& filter_;
};

// The nearest hit of each collider: mesh shapes report one hit per triangle.
struct AllRays final : btCollisionWorld::RayResultCallback {
    AllRays(const BulletWorld& bw, const QueryFilter& filter) : bw_(bw), filter_(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts_proxy(bw_, proxy, filter_); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world) override {
        const btCollisionObject* object = result.m_collisionObject;
        m_collisionObject = object;
        const btVector3 n = normal_in_world ? result.m_hitNormalLocal : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A linear search keeps one entry per object: triangles of one mesh hit at 0.6 and then
        // 0.3 leave a single entry at 0.3.
        auto same = std::find_if(hits.begin(), hits.end(), [&](const Found& f) { return f.object == object; });
        if (same == hits.end())
            hits.push_back(Found{object, result.m_hitFraction, n});
        else if (result.m_hitFraction < same->fraction)
            *same = Found{object, result.m_hitFraction, n};
        // The fraction stays at its initial value, so the ray is not shortened and colliders
        // behind this hit are still reported.
        return m_closestHitFraction;
    }

    struct Found {
        const btCollisionObject* object;
        btScalar fraction;
        btVector3 normal;
    };
    std::vector<Found> hits;

private:
    const BulletWorld& bw_;
    const QueryFilter& filter_;
};

// Convex colliders that hold the point: Bullet's rays miss shapes they start inside.
struct InsideTest final : btBroadphaseAabbCallback {
    InsideTest(const BulletWorld& bw, const QueryFilter& filter, glm::vec3 point) : bw_(bw), filter_(filter), point_(point) {}

    bool process(const btBroadphaseProxy* proxy) override {
        if (!accepts_proxy(bw_, proxy, filter_)) return true;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ColliderRecord& record = *bw_.record(object);
        // Undoes translation, then rotation, but leaves the scale to point_inside. With an
        // unrotated collider at (5, 0, 0), the point (5.2, 0, 0) becomes (0.2, 0, 0).
        const glm::vec3 local = glm::inverse(record.pose.rotation) * (point_ - record.pose.translation);
        if (point_inside(record.collider.shape, record.pose.scale, local)) inside.push_back(&record);
        // Returning true keeps the search going, since several colliders can hold the same point.
        return true;
    }

    std::vector<const ColliderRecord*> inside;

private:
    const BulletWorld& bw_;
    const QueryFilter& filter_;
    glm::vec3 point_;
};

std::vector<const ColliderRecord*> colliders_holding(BulletWorld& bw, glm::vec3 point, const QueryFilter& filter) {
    InsideTest test(bw, filter, point);
    const btVector3 p = to_bt(point);
    // A box of zero size finds the colliders whose bounds contain the point; process() then makes
    // the exact test.
    bw.broadphase.aabbTest(p, p, test);
    return std::move(test.inside);
}

bool usable_ray(glm::vec3 origin, glm::vec3 direction, float max_distance) {
    const float length = glm::length(direction);
    // A NaN length fails the first comparison. Summing the origin's coordinates checks all three
    // at once, because an infinity or NaN in one of them cannot add up to a finite number.
    return length > 0.0f && std::isfinite(length) && std::isfinite(max_distance) && max_distance >= 0.0f &&
           std::isfinite(origin.x + origin.y + origin.z);
}

RayHit inside_hit(const ColliderRecord& record, glm::vec3 origin) {
    return RayHit{record.entity, record.body, 0.0f, origin, glm::vec3(0.0f)};
}

}  // namespace

std::optional<RayHit> cast_ray(const PhysicsWorld& world, glm::vec3 origin, glm::vec3 direction, float max_distance,
                               RayKind kind, const QueryFilter& filter) {
    if (!usable_ray(origin, direction, max_distance)) return std::nullopt;
    BulletWorld& bw = world.bullet();
    // Every collider around the origin would be hit at distance 0, so the first one found is as
    // near as the others and no ray is needed.
    if (kind == RayKind::Solid)
        if (auto inside = colliders_holding(bw, origin, filter); !inside.empty()) return inside_hit(*inside.front(), origin);
    const glm::vec3 dir = glm::normalize(direction);
    const glm::vec3 to = origin + dir * max_distance;
    ClosestRay ray(bw, filter);
    bw.world.rayTest(to_bt(origin), to_bt(to), ray);
    if (!ray.hasHit()) return std::nullopt;
    const ColliderRecord& record = *bw.record(ray.m_collisionObject);
    // A fraction of 0.25 on a 40 metre ray is a hit at 10 metres. This relies on the segment being
    // exactly max_distance long, hence the normalised direction.
    const float distance = ray.m_closestHitFraction * max_distance;
    return RayHit{record.entity, record.body, distance, origin + dir * distance, glm::normalize(to_glm(ray.normal))};
}

std::vector<RayHit> cast_ray_all(const PhysicsWorld& world, glm::vec3 origin, glm::vec3 direction, float max_distance,
                                 RayKind kind, const QueryFilter& filter, std::size_t max_hits) {
    std::vector<RayHit> out;
    if (!usable_ray(origin, direction, max_distance) || max_hits == 0) return out;
    BulletWorld& bw = world.bullet();
    std::vector<const ColliderRecord*> inside;
    if (kind == RayKind::Solid) inside = colliders_holding(bw, origin, filter);
    for (const ColliderRecord* record : inside) out.push_back(inside_hit(*record, origin));

    const glm::vec3 dir = glm::normalize(direction);
    AllRays ray(bw, filter);
    bw.world.rayTest(to_bt(origin), to_bt(origin + dir * max_distance), ray);
    for (const auto& found : ray.hits) {
        const ColliderRecord& record = *bw.record(found.object);
        // These colliders are already in the list at distance 0; a second entry would break the
        // rule of one hit per collider.
        if (std::find(inside.begin(), inside.end(), &record) != inside.end()) continue;
        const float distance = found.fraction * max_distance;
        out.push_back(RayHit{record.entity, record.body, distance, origin + dir * distance, glm::normalize(to_glm(found.normal))});
    }
    // Sorting has to come before the cut to max_hits, or a nearer hit could be dropped for a
    // farther one. Being stable, it keeps hits at equal distance in the order they were added.
    std::stable_sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    if (out.size() > max_hits) out.resize(max_hits);
    return out;
}

namespace {

struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    ClosestSweep(const BulletWorld& bw, const QueryFilter& filter, btVector3 direction)
        : bw_(bw), filter_(filter), direction_(direction) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ColliderRecord& record = *bw_.record(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return !record.sensor && query_accepts(record, filter_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normal_in_world) override {
        const btVector3 n = normal_in_world ? result.m_hitNormalLocal
                                            : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A surface the shape moves away from does not stop it.
        if (n.dot(direction_) >= 0) return m_closestHitFraction;
        // Only an accepted hit shortens the sweep, so an ignored surface cannot hide one behind
        // it. Moving along (0, -1, 0) onto a floor with normal (0, 1, 0) gives a dot of -1 and
        // counts; moving along (1, 0, 0) gives 0 and does not.
        m_closestHitFraction = result.m_hitFraction;
        object = result.m_hitCollisionObject;
        normal = n;
        // Bullet fills this in world space for convex sweeps despite the name, so it needs no
        // transform.
        point = result.m_hitPointLocal;
        return result.m_hitFraction;
    }

    const btCollisionObject* object = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

private:
    const BulletWorld& bw_;
    const QueryFilter& filter_;
    btVector3 direction_;
};

struct ContactCollector final : btCollisionWorld::ContactResultCallback {
    ContactCollector(const BulletWorld& bw, const QueryFilter& filter, const btCollisionObject* self)
        : bw_(bw), filter_(filter), self_(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The probe is not in the world's slots, so it has to be ruled out before record() uses
        // its user index.
        if (object == self_) return false;
        const ColliderRecord& record = *bw_.record(object);
        return !record.sensor && query_accepts(record, filter_);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int, const btCollisionObjectWrapper* b,
                             int, int) override {
        // Bullet may pass the probe as either object, so the collider is whichever one is not
        // self_.
        const bool self_is_a = a->getCollisionObject() == self_;
        const btCollisionObject* other = self_is_a ? b->getCollisionObject() : a->getCollisionObject();
        const ColliderRecord& record = *bw_.record(other);
        // Bullet's normal points from B toward A. It already faces the probe when the probe is A
        // and is flipped otherwise.
        const btVector3 normal = self_is_a ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        const btVector3 where = self_is_a ? point.getPositionWorldOnB() : point.getPositionWorldOnA();
        // Bullet's distance is negative for an overlap, so -0.02 becomes a depth of 0.02.
        found.push_back(Contact{record.entity, record.body, to_glm(normal), -point.getDistance(), to_glm(where)});
        return 0;
    }

    std::vector<Contact> found;

private:
    const BulletWorld& bw_;
    const QueryFilter& filter_;
    const btCollisionObject* self_;
};

}  // namespace

std::optional<ShapeHit> cast_shape(const PhysicsWorld& world, const Shape& shape, glm::quat rotation, glm::vec3 origin,
                                   glm::vec3 direction, float max_distance, const QueryFilter& filter) {
    // Unlike a ray, a sweep of zero length reports nothing; contacts() covers a shape at rest.
    if (!usable_ray(origin, direction, max_distance) || max_distance == 0.0f) return std::nullopt;
    ConvexShape convex;
    // A query shape belongs to no entity, so it is built at unit scale. The cast pointer refers
    // into this local variant, which must stay alive through the sweep.
    make_convex(shape, glm::vec3(1.0f), convex);
    const btConvexShape* cast = convex_of(convex);
    if (!cast) return std::nullopt;
    const BulletWorld& bw = world.bullet();
    const glm::vec3 dir = glm::normalize(direction);
    ClosestSweep sweep(bw, filter, to_bt(dir));
    bw.world.convexSweepTest(cast, to_bt(origin, rotation), to_bt(origin + dir * max_distance, rotation), sweep);
    // Still null when nothing was hit or when each reported surface was one the shape does not
    // move into.
    if (!sweep.object) return std::nullopt;
    const ColliderRecord& record = *bw.record(sweep.object);
    return ShapeHit{record.entity, record.body, sweep.m_closestHitFraction * max_distance, to_glm(sweep.point),
                    glm::normalize(to_glm(sweep.normal))};
}

std::vector<Contact> contacts(const PhysicsWorld& world, const Shape& shape, glm::quat rotation, glm::vec3 position,
                              const QueryFilter& filter) {
    ConvexShape convex;
    make_convex(shape, glm::vec3(1.0f), convex);
    const btConvexShape* probe_shape = convex_of(convex);
    if (!probe_shape || !std::isfinite(position.x + position.y + position.z)) return {};
    btCollisionObject probe;
    // The setter takes a non-const pointer. The probe does not own the shape, so convex is
    // declared first and outlives it.
    probe.setCollisionShape(const_cast<btConvexShape*>(probe_shape));
    probe.setWorldTransform(to_bt(position, rotation));
    BulletWorld& bw = world.bullet();
    ContactCollector collector(bw, filter, &probe);
    // Each contact point is collected separately, so one collider can appear several times in the
    // result.
    bw.world.contactTest(&probe, collector);
    return std::move(collector.found);
}

}  // namespace quill::physics
