// The preview weapon's own keyframe clips: bound to its nodes once, sampled, blended and written.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "engine/core/text.hpp"
#include "frontend/armory_preview.hpp"
#include "shell/engine.hpp"

namespace armory_preview {
namespace {

// Matched against lower-cased node names, so it has to stay lower case itself.
constexpr std::string_view INNER_SUFFIX = "_inner";
constexpr float NEAR_ONE = 0.99999988f;  // 1 - 2^-23: closer than this, slerp divides by almost nothing

// Empty segments are kept: "a//b" gives "a", "" and "b", and an empty path gives one empty
// segment. The result therefore has at least one entry, which resolve_track_path needs when it
// skips the first. The views point into the caller's text and must not outlive it.
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        segments.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return segments;
        start = slash + 1;
    }
}

// Null means the entity has no child list, and callers treat that as a dead end in the tree.
const std::vector<ecs::Entity>* children_of(ecs::Entity entity, const ChildLinks& children) {
    const auto found = children.get(entity);
    return found ? &std::get<0>(*found).entities : nullptr;
}

// The first match in the order of descendants_bfs wins, and letter case does not matter. Nothing
// is found until the weapon's scene has put its nodes in place, so the caller has to be ready to
// ask again.
std::optional<ecs::Entity> inner_node(ecs::Entity weapon, const ChildLinks& children, const Names& names) {
    for (const ecs::Entity below : ecs::descendants_bfs(children, weapon)) {
        const auto name = names.get(below);
        if (name && core::to_lower(std::get<0>(*name).value).ends_with(INNER_SUFFIX)) return below;
    }
    return std::nullopt;
}

// A track whose path finds no node is left out of its clip's binding. The others keep their index
// into clip.tracks, so a binding is good only for the very clips it was made from.
std::map<std::string, Binding, std::less<>> bind_clips(const Clips& clips, ecs::Entity inner, const ChildLinks& children,
                                                      const Names& names) {
    std::map<std::string, Binding, std::less<>> bindings;
    for (const auto& [name, clip] : clips) {
        // The entry is made before any track resolves, so a clip that matches no node has an empty
        // binding instead of a missing one. That also keeps the map from being empty afterwards,
        // which is how drive_preview_clips knows that binding is done.
        Binding& binding = bindings[name];
        for (std::size_t track = 0; track < clip.tracks.size(); ++track)
            if (const auto entity = resolve_track_path(inner, clip.tracks[track].path, names, children))
                binding.emplace_back(*entity, track);
    }
    return bindings;
}

// A fraction's key index: floor as an unsigned 64-bit count, saturating at both ends.
std::uint64_t key_index(float k) {
    // Written as a negation so that NaN also ends up at 0; converting NaN or a negative number to
    // an unsigned integer would be undefined.
    if (!(k > 0.0f)) return 0;
    // As a float this literal rounds up to 2^64, the first value that no longer fits, so whatever
    // passes this test converts without overflow.
    if (k >= 18446744073709551615.0f) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(std::floor(k));
}

// An index past the end reads the last key: with 4 keys, index 9 gives key 3. The list must not be
// empty, since size() - 1 would wrap around; sample_preview_track checks that first.
template <class Key>
const Key& key_at(const std::vector<Key>& keys, std::uint64_t i) {
    return keys[static_cast<std::size_t>(std::min<std::uint64_t>(i, keys.size() - 1))];
}

// A straight mix of two unit quaternions is shorter than one, so it is scaled back to unit length
// to stay a rotation.
glm::quat nlerp(glm::quat a, glm::quat b, float f) { return glm::normalize(a * (1.0f - f) + b * f); }

// From a to b along the shorter arc.
glm::quat slerp_short(glm::quat a, glm::quat b, float f) {
    float cosine = glm::dot(a, b);
    // q and -q are the same rotation. Turning b round when the dot product is negative keeps the
    // angle between the two at 90 degrees or less, so the blend does not take the long way.
    if (cosine < 0.0f) {
        b = -b;
        cosine = -cosine;
    }
    // Also catches a cosine that rounding has pushed above 1, for which acos would give NaN.
    if (cosine > NEAR_ONE) return nlerp(a, b, f);
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    // The weights follow the arc, so the turn has an even speed. With 90 degrees between a and b
    // and f = 0.5, both weights are sin(45) / sin(90) = 0.7071.
    return a * (std::sin((1.0f - f) * angle) / sine) + b * (std::sin(f * angle) / sine);
}

// A value that only one side has is taken whole, whatever f is; the result is empty only when both
// sides are.
std::optional<glm::vec3> mixed(const std::optional<glm::vec3>& a, const std::optional<glm::vec3>& b, float f) {
    if (a && b) return *a * (1.0f - f) + *b * f;
    return b ? b : a;
}

}  // namespace

bool name_matches(std::string_view name, std::string_view text) { return core::equals_ignore_ascii_case(name, text); }

// Each segment settles on the first child whose name matches, and the walk does not come back to
// try a sibling of the same name. With no segments the answer is the start entity itself.
std::optional<ecs::Entity> walk_child_path(ecs::Entity start, const std::vector<std::string_view>& segments,
                                           const Names& names, const ChildLinks& children) {
    ecs::Entity at = start;
    for (const std::string_view segment : segments) {
        const auto* below = children_of(at, children);
        if (!below) return std::nullopt;
        const auto next = std::find_if(below->begin(), below->end(), [&](ecs::Entity child) {
            const auto name = names.get(child);
            return name && name_matches(std::get<0>(*name).value, segment);
        });
        if (next == below->end()) return std::nullopt;
        at = *next;
    }
    return at;
}

// Tries ever looser readings of the path and takes the first that leads to a node. For
// "root/slide/bolt" these are the whole path below the inner node, then "slide/bolt" below each of
// its children whatever their names, then "slide/bolt" and "bolt" directly below the inner node.
std::optional<ecs::Entity> resolve_track_path(ecs::Entity inner, std::string_view path, const Names& names,
                                              const ChildLinks& children) {
    const std::vector<std::string_view> segments = split_path(path);
    if (const auto whole = walk_child_path(inner, segments, names, children)) return whole;
    // For a path of one segment this list is empty, and the walk below then returns the inner
    // node's first child.
    const std::vector<std::string_view> below_top(segments.begin() + 1, segments.end());
    if (const auto* tops = children_of(inner, children))
        for (const ecs::Entity top : *tops)
            if (const auto found = walk_child_path(top, below_top, names, children)) return found;
    for (std::size_t s = 1; s < segments.size(); ++s)
        if (const auto found = walk_child_path(inner, {segments.begin() + static_cast<std::ptrdiff_t>(s), segments.end()},
                                               names, children))
            return found;
    return std::nullopt;
}

// A channel without keys stays empty in the part, so the node keeps what it has there. The
// fraction runs from this key to the next; at or past the last key both ends are the same key and
// the pose holds still.
PosePart sample_preview_track(const Track& track, std::uint64_t key, float fraction, ecs::Entity entity) {
    PosePart part{entity, std::nullopt, std::nullopt, std::nullopt};
    if (!track.rotation.empty()) {
        const glm::quat a = key_at(track.rotation, key);
        // key_index can saturate at the largest value, where adding 1 would wrap to key 0 and
        // blend towards the start of the clip.
        const glm::quat b = key_at(track.rotation, key + (key < std::numeric_limits<std::uint64_t>::max() ? 1 : 0));
        part.rotation = slerp_short(a, b, fraction);
    }
    const auto lerp = [&](const std::vector<glm::vec3>& keys) -> std::optional<glm::vec3> {
        if (keys.empty()) return std::nullopt;
        const glm::vec3 a = key_at(keys, key);
        const glm::vec3 b = key_at(keys, key + (key < std::numeric_limits<std::uint64_t>::max() ? 1 : 0));
        return a * (1.0f - fraction) + b * fraction;
    };
    part.translation = lerp(track.translation);
    part.scale = lerp(track.scale);
    return part;
}

Pose sample_preview_clip(const HeldWeapon& weapon, std::string_view name, float time, bool looping) {
    const auto binding = weapon.bindings.find(name);
    const auto clip = weapon.clips.find(name);
    if (binding == weapon.bindings.end() || clip == weapon.clips.end()) return {};
    const float length = clip->second.length;
    float at = 0.0f;
    // A clip of no length stays at time 0; fmod by zero would give NaN.
    if (length > 0.0f) at = looping ? std::fmod(time, length) : std::clamp(time, 0.0f, length);
    const float k = at * clip->second.fps;
    const float fraction = k - std::trunc(k);
    Pose pose;
    pose.reserve(binding->second.size());
    for (const auto& [entity, track] : binding->second)
        pose.push_back(sample_preview_track(clip->second.tracks[track], key_index(k), fraction, entity));
    return pose;
}

// At f = 0 a node that both poses move stands as in base, at f = 1 as in other; a channel found in
// only one of them is taken whole. The result has one part per entity, in the order they were
// first met.
Pose blend_poses(const Pose& base, const Pose& other, float f) {
    // Entity to its place in the result; a later part for the same entity replaces an earlier one.
    std::map<std::uint64_t, std::size_t> places;
    Pose table;
    // Places are kept as indices because the table moves when it grows. For the same reason the
    // returned reference is good only until the next call.
    const auto entry = [&](const PosePart& part) -> PosePart& {
        const auto [at, added] = places.emplace(part.entity.bits(), table.size());
        if (added) table.push_back(PosePart{part.entity, std::nullopt, std::nullopt, std::nullopt});
        return table[at->second];
    };
    for (const PosePart& part : base) entry(part) = part;
    for (const PosePart& part : other) {
        PosePart& into = entry(part);
        if (into.rotation && part.rotation)
            into.rotation = slerp_short(*into.rotation, *part.rotation, f);
        else if (part.rotation)
            into.rotation = part.rotation;
        into.translation = mixed(into.translation, part.translation, f);
        into.scale = mixed(into.scale, part.scale, f);
    }
    return table;
}

// Picks the clips for the demo's current state and only reads the weapon; step_demo moves the
// state and drive_preview_clips the idle clock.
Pose demo_pose(const HeldWeapon& weapon) {
    const PreviewDemoState& state = weapon.state;
    const auto profile = [&] { return sample_preview_clip(weapon, PROFILE_CLIP, weapon.idle_clock, true); };
    // Sampled at time 0, so "Idle" serves as one still pose, not as a running clip.
    const auto idle = [&] { return sample_preview_clip(weapon, IDLE_CLIP, 0.0f, true); };
    switch (state.tag) {
        // Blending with an empty pose changes no values; it merges repeated parts for the same
        // entity into one.
        case DemoTag::Idle: return blend_poses(profile(), {}, 0.0f);
        case DemoTag::Starting: return blend_poses(profile(), idle(), std::clamp(state.timer / START_BLEND, 0.0f, 1.0f));
        case DemoTag::Shooting:
            // With SHOT_DUE on the timer or no clip chosen, no shot is playing yet, so the weapon
            // waits in the idle pose.
            if (state.clip != ShotClip::None && state.timer != SHOT_DUE)
                return blend_poses(sample_preview_clip(weapon, shot_clip_name(state.clip), state.timer, false), {}, 0.0f);
            return blend_poses(idle(), {}, 0.0f);
        case DemoTag::Reloading: return blend_poses(sample_preview_clip(weapon, RELOAD_CLIP, state.timer, false), {}, 0.0f);
        case DemoTag::Returning: return blend_poses(idle(), profile(), std::clamp(state.timer / RETURN_BLEND, 0.0f, 1.0f));
    }
    return {};
}

void drive_preview_clips(ecs::Res<app::GameTime> time, ecs::Query<ecs::Entity, HeldWeapon&> weapons,
                         ChildLinks children, Names names, ecs::Query<ecs::Transform&> transforms) {
    for (auto [entity, held] : weapons) {
        // Binding is tried each frame until the inner node turns up, then kept for as long as the
        // weapon lives.
        if (held.read().bindings.empty()) {
            if (held.read().clips.empty()) continue;
            const auto inner = inner_node(entity, children, names);
            if (!inner) continue;
            held->bindings = bind_clips(held.read().clips, *inner, children, names);
        }
        const auto profile = held.read().bindings.find(PROFILE_CLIP);
        // A weapon whose "Profile" clip is missing or moves none of its nodes is not posed at all,
        // even if it has other clips.
        if (profile == held.read().bindings.end() || profile->second.empty()) continue;
        const DemoTag tag = held.read().state.tag;
        // The clock stands still while the weapon starts, shoots or reloads. The start blend thus
        // leaves from a fixed profile pose, and the profile motion later goes on from where it
        // stopped.
        if (tag == DemoTag::Idle || tag == DemoTag::Returning) held->idle_clock += static_cast<float>(time->delta);
        for (const PosePart& part : demo_pose(held.read())) {
            auto found = transforms.get(part.entity);
            if (!found) continue;
            auto& transform = std::get<0>(*found);
            // Only the channels the clips have keys for are written; the rest of the transform
            // stays as it was.
            if (part.rotation) transform->rotation = *part.rotation;
            if (part.translation) transform->translation = *part.translation;
            if (part.scale) transform->scale = *part.scale;
        }
    }
}

}  // namespace armory_preview
