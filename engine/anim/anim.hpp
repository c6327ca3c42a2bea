#pragma once
// Keyframe animation: clips of curves on node transforms, graphs of clips with weights, players
// that run graph nodes (play, repeat or once, speed, seek, stop), and the systems that advance the
// players and write the sampled poses onto the targets' Transforms.
//
// A clip names its targets by AnimationTargetId, the hash of the node names on the path from the
// animated root down to the node, so one clip plays on every instance of the same hierarchy.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"

namespace quill::anim {

struct AnimationTargetId {
    std::uint64_t value = 0;
    // The names from the animated root (its own name first) down to the node.
    static AnimationTargetId from_names(std::span<const std::string> path);
    friend bool operator==(AnimationTargetId, AnimationTargetId) = default;
    friend auto operator<=>(AnimationTargetId, AnimationTargetId) = default;
};

enum class Interpolation : std::uint8_t { Step, Linear, CubicSpline };
enum class TargetProperty : std::uint8_t { Translation, Rotation, Scale };

// Keys of one property of one target. Values are vec3 in xyz, or a quaternion as (x, y, z, w).
// CubicSpline keys hold three values each: in-tangent, value, out-tangent.
struct Curve {
    AnimationTargetId target;
    TargetProperty property = TargetProperty::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;  // ascending seconds
    std::vector<glm::vec4> values;
};

struct AnimationClip {
    std::string name;
    std::vector<Curve> curves;  // sorted by target, then property (finish_clip)
    float duration = 0.0f;  // the last key time of any curve
};

// Sorts the curves for lookup by target and sets the duration; loaders call it, and so must code
// that builds clips by hand.
void finish_clip(AnimationClip& clip);
// The curve's value at time (clamped to its key range); rotations come normalised.
glm::vec4 sample_curve(const Curve& curve, float time);

// ---- graphs ---------------------------------------------------------------------------------------

using AnimationNodeIndex = std::uint32_t;

struct AnimationGraphNode {
    assets::Handle<AnimationClip> clip;  // empty for blend nodes (the root)
    float weight = 1.0f;
    std::optional<AnimationNodeIndex> parent;
};

// Node 0 is the root. A node's effective weight is its own times its ancestors'.
struct AnimationGraph {
    std::vector<AnimationGraphNode> nodes{AnimationGraphNode{}};

    AnimationNodeIndex add_clip(assets::Handle<AnimationClip> clip, float weight, AnimationNodeIndex parent = 0);
    float effective_weight(AnimationNodeIndex node) const;
};

// A graph with each clip a node under the root with weight 1, nodes in clip order; the clips'
// node indices in the same order.
struct GraphFromClips {
    AnimationGraph graph;
    std::vector<AnimationNodeIndex> nodes;
};
GraphFromClips graph_from_clips(std::vector<assets::Handle<AnimationClip>> clips, float weight = 1.0f);

// Which graph an animation player plays.
struct AnimationGraphHandle {
    assets::Handle<AnimationGraph> handle;
};

// ---- players -----------------------------------------------------------------------------------

struct RepeatAnimation {
    enum class Kind : std::uint8_t { Never, Count, Forever };
    Kind kind = Kind::Never;
    std::uint32_t count = 0;  // plays of Count, the first included

    static RepeatAnimation never() { return {}; }
    static RepeatAnimation times(std::uint32_t n) { return {Kind::Count, n}; }
    static RepeatAnimation forever() { return {Kind::Forever, 0}; }
    friend bool operator==(const RepeatAnimation&, const RepeatAnimation&) = default;
};

struct ActiveAnimation {
    float weight = 1.0f;
    float speed = 1.0f;
    float seek_time = 0.0f;  // seconds into the clip
    RepeatAnimation repeat;
    std::uint32_t completions = 0;
    bool paused = false;
    bool finished = false;  // set when the repeat mode's last play reached its end

    ActiveAnimation& set_repeat(RepeatAnimation mode) { repeat = mode; return *this; }
    ActiveAnimation& repeat_forever() { return set_repeat(RepeatAnimation::forever()); }
    ActiveAnimation& set_speed(float s) { speed = s; return *this; }
    ActiveAnimation& set_weight(float w) { weight = w; return *this; }
    ActiveAnimation& seek_to(float seconds) { seek_time = seconds; finished = false; return *this; }
    // Back to the start: time 0, no completions.
    ActiveAnimation& replay() { seek_time = 0.0f; completions = 0; finished = false; return *this; }
    bool is_finished() const { return finished; }
};

// On the animated root. Plays nodes of the graph in its AnimationGraphHandle.
struct AnimationPlayer {
    std::map<AnimationNodeIndex, ActiveAnimation> active;

    // Starts the node, or leaves it running as it is.
    ActiveAnimation& play(AnimationNodeIndex node) { return active[node]; }
    // Starts the node from its beginning, also when it was already running.
    ActiveAnimation& start(AnimationNodeIndex node) { return active[node].replay(); }
    void stop(AnimationNodeIndex node) { active.erase(node); }
    void stop_all() { active.clear(); }
    bool is_playing_animation(AnimationNodeIndex node) const { return active.contains(node); }
    const ActiveAnimation* animation(AnimationNodeIndex node) const;
    ActiveAnimation* animation_mut(AnimationNodeIndex node);
    bool all_finished() const;
};

// The first entity below root, level by level in children order, that has an AnimationPlayer
// (where an instanced scene keeps its player); root itself is not looked at.
std::optional<ecs::Entity> first_animation_player(const ecs::World& world, ecs::Entity root);

// On each animated node: its id within the clips and the player that drives it.
struct AnimationTarget {
    AnimationTargetId id;
    ecs::Entity player;
};

// Moves one animation's time on by delta seconds (times its speed) of a clip of the given
// duration, counting completions and stopping at the end (or, backwards, the start) of its last
// play. A clip of no length finishes at once unless it repeats forever.
void advance_animation(ActiveAnimation& animation, float duration, float delta);

// Update: players advance by the game clock, then targets get their blended pose.
struct AnimationSet : ecs::SystemSet {};
// A node whose clip failed to load (or has none) counts as a clip of no length; one still loading
// waits.
void advance_animations(ecs::Res<app::GameTime> time, ecs::Res<assets::AssetServer> server,
                        ecs::Res<assets::Assets<AnimationGraph>> graphs, ecs::Res<assets::Assets<AnimationClip>> clips,
                        ecs::Query<AnimationPlayer&, const AnimationGraphHandle&> players);
void animate_targets(ecs::Res<assets::Assets<AnimationGraph>> graphs, ecs::Res<assets::Assets<AnimationClip>> clips,
                     ecs::Query<const AnimationPlayer&, const AnimationGraphHandle&> players,
                     ecs::Query<const AnimationTarget&, ecs::Transform&> targets);

// Registers clips and graphs and adds the two systems (in this order) to Update. Needs AssetsPlugin.
// Add it after the plugins whose Update systems start clips, so a clip started this frame shows
// this frame.
void anim_plugin(app::App& app);

}  // namespace quill::anim
