// The two systems that run the players and pose their targets, and the plugin.
#include <algorithm>
#include <array>

#include "engine/anim/anim.hpp"

namespace quill::anim {
namespace {

// Accumulates one property of one target over the active animations. A weight of zero means that
// nothing contributed and the value must not be used.
struct Blend {
    glm::vec4 value{0.0f};
    float weight = 0.0f;
};

// Weighted running mean: each contribution moves the value by its share of the weight so far.
void blend_into(Blend& blend, TargetProperty property, const glm::vec4& sample, float weight) {
    blend.weight += weight;
    // The first contribution has share 1 and replaces the initial zero. A sample of 0 at weight 1
    // followed by 10 at weight 3 gets share 0.75, giving 7.5. The weight must be positive, which
    // animate_targets checks, or this could divide zero by zero.
    const float share = weight / blend.weight;
    if (property != TargetProperty::Rotation) {
        blend.value = glm::mix(blend.value, sample, share);
        return;
    }
    const glm::quat from(blend.value.w, blend.value.x, blend.value.y, blend.value.z);
    const glm::quat to(sample.w, sample.x, sample.y, sample.z);
    // The first rotation is taken as it is, because the initial zero quaternion is no rotation to
    // interpolate from. With three or more rotations, successive slerps can give results that
    // depend on their order.
    const glm::quat q = share >= 1.0f ? to : glm::slerp(from, to, share);
    blend.value = glm::vec4(q.x, q.y, q.z, q.w);
}

}  // namespace

void advance_animations(ecs::Res<app::GameTime> time, ecs::Res<assets::AssetServer> server,
                        ecs::Res<assets::Assets<AnimationGraph>> graphs, ecs::Res<assets::Assets<AnimationClip>> clips,
                        ecs::Query<AnimationPlayer&, const AnimationGraphHandle&> players) {
    const float delta = static_cast<float>(time->delta);
    for (auto [player, graph_handle] : players) {
        const AnimationGraph* graph = graphs->get(graph_handle.handle);
        if (!graph || player.read().active.empty()) continue;
        for (auto& [node, animation] : player->active) {
            // Stays zero for a node outside the graph or a clip that is absent and not loading.
            // advance_animation then finishes the animation unless it repeats forever or is
            // paused, so all_finished need not wait for a clip that will not play.
            float duration = 0.0f;
            if (node < graph->nodes.size()) {
                const auto& clip_handle = graph->nodes[node].clip;
                if (const AnimationClip* clip = clips->get(clip_handle))
                    duration = clip->duration;
                else if (clip_handle && server->load_state(clip_handle) == assets::LoadState::Loading)
                    continue;
            }
            advance_animation(animation, duration, delta);
        }
    }
}

void animate_targets(ecs::Res<assets::Assets<AnimationGraph>> graphs, ecs::Res<assets::Assets<AnimationClip>> clips,
                     ecs::Query<const AnimationPlayer&, const AnimationGraphHandle&> players,
                     ecs::Query<const AnimationTarget&, ecs::Transform&> targets) {
    for (auto [target, transform] : targets) {
        // The target names the entity that drives it. If that entity has no player with a graph,
        // the transform is left as it is.
        const auto driver = players.get(target.player);
        if (!driver) continue;
        const auto& [player, graph_handle] = *driver;
        const AnimationGraph* graph = graphs->get(graph_handle.handle);
        if (!graph) continue;

        std::array<Blend, 3> blends{};  // by TargetProperty
        for (const auto& [node, animation] : player.active) {
            if (node >= graph->nodes.size()) continue;
            const AnimationClip* clip = clips->get(graph->nodes[node].clip);
            // The animation's own weight is scaled by the graph's weights from its node up to the
            // root, so a zero at any of these levels mutes it.
            const float weight = animation.weight * graph->effective_weight(node);
            if (!clip || weight <= 0.0f) continue;
            // Relies on the order made by finish_clip: this finds the target's first curve, and
            // the loop stops at the first curve of another target.
            const auto first = std::lower_bound(clip->curves.begin(), clip->curves.end(), target.id,
                                                [](const Curve& c, AnimationTargetId id) { return c.target < id; });
            for (auto it = first; it != clip->curves.end() && it->target == target.id; ++it)
                blend_into(blends[static_cast<std::size_t>(it->property)], it->property, sample_curve(*it, animation.seek_time), weight);
        }

        // Starting from the current transform lets properties without a contributing curve keep
        // their values.
        ecs::Transform pose = transform.read();
        const auto& t = blends[static_cast<std::size_t>(TargetProperty::Translation)];
        const auto& r = blends[static_cast<std::size_t>(TargetProperty::Rotation)];
        const auto& s = blends[static_cast<std::size_t>(TargetProperty::Scale)];
        if (t.weight > 0.0f) pose.translation = glm::vec3(t.value);
        // Blending can leave the quaternion slightly off unit length, which would distort the
        // transform.
        if (r.weight > 0.0f) pose.rotation = glm::normalize(glm::quat(r.value.w, r.value.x, r.value.y, r.value.z));
        if (s.weight > 0.0f) pose.scale = glm::vec3(s.value);
        ecs::set_if_neq(transform, pose);
    }
}

// The asset server must already be in the world, since init_asset looks it up at once to register
// the store.
void anim_plugin(app::App& app) {
    assets::init_asset<AnimationClip>(app);
    assets::init_asset<AnimationGraph>(app);
    // Advancing comes first, so targets are sampled at this frame's seek time. Both run in Update,
    // ahead of the transform propagation in PostUpdate.
    app.add_systems(app::Update, ecs::chain(ecs::sys<advance_animations>, ecs::sys<animate_targets>).in_set(AnimationSet{}));
}

}  // namespace quill::anim
