// Turns the running layer states into one local pose per bound bone.
#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/core/numbers.hpp"
#include "player/animator.hpp"
#include "shell/engine.hpp"

namespace animator {
namespace {

// Blends sampled clips into a local pose for each bone. blend_poses starts from the rest pose and
// takes the layers in order: sample_state adds the clips of the fading and the current state into
// per-bone sums, then apply_override or apply_additive merges these into the pose so far. Each
// layer therefore works on what the earlier ones left. Override sums are weighted totals that
// start at zero, additive sums are changes that start at identity.
constexpr float kNearlyEqualDot = 0.99999988f;
constexpr float kMinSumWeight = 0.00001f;
constexpr float kMinRotationLength = 0.0001f;
constexpr float kMinFadeDuration = 0.0001f;
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

bool is_finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool is_finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Non-finite or near-zero sums never reach the pose: the fallback stands instead.
glm::quat normalized_or(const glm::quat& q, const glm::quat& fallback) {
    const float length = glm::length(q);
    // The length needs its own finite check, because squaring large but finite components can
    // overflow.
    if (!is_finite(q) || !std::isfinite(length) || !(length > kMinRotationLength)) return fallback;
    return q / length;
}

// Clip time in [0, 1]: wrapped for looping states, held at the ends otherwise.
float clip_fraction(const State& state, float time) {
    // The floor also wraps negative times upward: 2.25 gives 0.25 and -0.25 gives 0.75. A time of
    // exactly 1 lands on the first key again.
    if (state.loop) return time - std::floor(time);
    return std::clamp(time, 0.0f, 1.0f);
}

float clip_key_position(const Clip& clip, float fraction) {
    return std::max(clip.fps, 1.0f) * clip.length * fraction;
}

// Both indices are equal when the last key is held, so the fraction then has no effect.
struct KeyPair {
    std::size_t first = 0;
    std::size_t second = 0;
    float fraction = 0;
};

// Evenly spaced keys: found by arithmetic, the last key held beyond the end. `count` > 0.
KeyPair keys_at(float position, std::size_t count) {
    const std::size_t index = core::saturating_cast<std::size_t>(std::floor(position));
    // Would wrap around for a count of zero, hence the empty checks in sample_track. Of 5 keys,
    // position 1.25 gives keys 1 and 2 with fraction 0.25; position 4.5 gives key 4 twice.
    const std::size_t last = count - 1;
    // Infinity minus its own truncation is NaN, which would spoil the blend even between two equal
    // keys.
    const float fraction = std::isfinite(position) ? position - std::trunc(position) : 0.0f;
    return {std::min(index, last), index >= last ? last : index + 1, fraction};
}

void add_override(BoneSum& sum, const BonePose& rest, BonePose sample, float weight) {
    // Keys q and -q are one rotation: sum them on the rest rotation's side.
    if (glm::dot(sample.rotation, rest.rotation) < 0.0f) sample.rotation = -sample.rotation;
    sum.rotation += sample.rotation * weight;
    sum.translation += sample.translation * weight;
    // The total tells apply_override how much of the pose below still shows through.
    sum.weight += weight;
}

// Adds the clip's change from its first key.
void add_additive(BoneSum& sum, const Track& track, const BonePose& rest, const BonePose& sample, float weight) {
    const BonePose reference = sample_track(track, rest, 0.0f);
    // The conjugate inverts a unit rotation, so delta is the turn from the first key to the sample
    // in the first key's own frame. That is why apply_additive multiplies it on the right.
    const glm::quat delta = track.rotation.empty() ? kIdentity : glm::conjugate(reference.rotation) * sample.rotation;
    // Weight scales a rotation by blending from identity, not by multiplying its components.
    // Rotations do not commute, so the order of the clips matters.
    sum.rotation = slerp_shorter(kIdentity, delta, weight) * sum.rotation;
    if (!track.translation.empty()) sum.translation += (sample.translation - reference.translation) * weight;
}

void apply_override(Pose& pose, const BoneSums& sums) {
    for (const auto& [bone, sum] : sums) {
        if (sum.weight <= kMinSumWeight) continue;  // NaN counts as weight
        const auto found = pose.find(bone);
        const BonePose below = found == pose.end() ? BonePose{} : found->second;
        // A sum weight of 0.25 leaves 0.75 for the layers below; from 1 upward nothing of them
        // remains.
        const float below_share = std::max(1.0f - sum.weight, 0.0f);
        BonePose result = below;
        // The summed rotation is not of unit length, so it is normalised here; a result that
        // cannot be normalised leaves the rotation from below in place.
        result.rotation = normalized_or(sum.rotation + below.rotation * below_share, below.rotation);
        const glm::vec3 translation = sum.translation + below.translation * below_share;
        if (is_finite(translation)) result.translation = translation;
        pose[bone] = result;
    }
}

void apply_additive(Pose& pose, const BoneSums& sums, float layer_weight) {
    for (const auto& [bone, sum] : sums) {
        const auto found = pose.find(bone);
        // A bone absent from the pose has nothing to be changed, so it is skipped, whereas
        // apply_override would add it.
        if (found == pose.end() || !is_finite(sum.rotation)) continue;
        BonePose& below = found->second;
        below.rotation = normalized_or(below.rotation * slerp_shorter(kIdentity, sum.rotation, layer_weight),
                                       below.rotation);
        const glm::vec3 translation = below.translation + sum.translation * layer_weight;
        if (is_finite(translation)) below.translation = translation;
    }
}

float fade_weight(const LayerState& layer) {
    if (!layer.from) return 1.0f;
    // An elapsed 0.1 of 0.4 seconds gives the current state 0.25 and leaves 0.75 for the fading
    // one. The floor on the duration avoids 0 / 0 for an instant fade.
    return std::clamp(layer.fade_elapsed / std::max(layer.fade_duration, kMinFadeDuration), 0.0f, 1.0f);
}

}  // namespace

glm::quat slerp_shorter(const glm::quat& a, const glm::quat& b, float f) {
    float cosine = glm::dot(a, b);
    glm::quat end = b;
    if (cosine < 0.0f) {
        cosine = -cosine;
        // The negated quaternion is the same rotation, reached by the shorter way round.
        end = -b;
    }
    // The sine below nears zero for almost equal rotations and could not be divided by. This
    // branch also catches a cosine that rounding pushed above 1, outside the domain of acos.
    if (cosine > kNearlyEqualDot) return glm::normalize(a * (1.0f - f) + end * f);
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    return a * (std::sin((1.0f - f) * angle) / sine) + end * (std::sin(f * angle) / sine);
}

BonePose sample_track(const Track& track, const BonePose& rest, float key_position) {
    const float position = key_position > 0.0f ? key_position : 0.0f;  // also NaN
    BonePose sample = rest;
    if (!track.rotation.empty()) {
        // Rotation and translation look up their keys separately, since a track may hold a
        // different number of each.
        const KeyPair keys = keys_at(position, track.rotation.size());
        sample.rotation = slerp_shorter(track.rotation[keys.first], track.rotation[keys.second], keys.fraction);
    }
    if (!track.translation.empty()) {
        const KeyPair keys = keys_at(position, track.translation.size());
        sample.translation = glm::mix(track.translation[keys.first], track.translation[keys.second], keys.fraction);
    }
    return sample;
}

void sample_state(const Animator& animator, const AnimLibrary& library, const State& state, float time,
                  bool additive, BoneSums& sums, float weight) {
    BlendList blend;
    // The tree is evaluated at full weight and the fade is multiplied in afterwards, so a faint
    // state does not lose clips to the tree's minimum weight.
    eval_blend_tree(state.tree, 0, 1.0f, animator.params, blend);
    // One fraction serves all the clips, which keeps them in phase: at 0.5, a one-second and a
    // two-second clip are both at their middle.
    const float fraction = clip_fraction(state, time);
    for (const BlendEntry& entry : blend) {
        const auto clip = library.clips.find(entry.clip);
        if (clip == library.clips.end()) continue;
        const float effective = entry.weight * weight;
        const float position = clip_key_position(clip->second, fraction);
        for (const Track& track : clip->second.tracks) {
            const auto bone = animator.bones.find(track.path);
            if (bone == animator.bones.end()) continue;
            const auto rest_entry = animator.rest_pose.find(bone->second);
            const BonePose rest = rest_entry == animator.rest_pose.end() ? BonePose{} : rest_entry->second;
            const BonePose sample = sample_track(track, rest, position);
            if (additive) {
                // Must start at identity: the default BoneSum has an all-zero rotation, and every
                // product with it would stay zero.
                BoneSum& sum = sums.try_emplace(bone->second, BoneSum{kIdentity, glm::vec3{0.0f}, 0.0f}).first->second;
                add_additive(sum, track, rest, sample, effective);
            } else {
                add_override(sums[bone->second], rest, sample, effective);
            }
        }
    }
}

Pose blend_poses(const Animator& animator, const AnimLibrary& library) {
    Pose pose = animator.rest_pose;
    const ControllerDef& controller = library.controller;
    // Before the first step the animator has no layers, so the rest pose comes back unchanged.
    const std::size_t layers = std::min(controller.layers.size(), animator.layers.size());
    for (std::size_t i = 0; i < layers; ++i) {
        const Machine* machine = layer_machine(controller, i);
        if (!machine) continue;
        const LayerState& layer = animator.layers[i];
        const State* current = state_at(*machine, layer.current);
        if (!current) continue;
        const Layer& record = controller.layers[i];
        const float fade = fade_weight(layer);
        // Fresh for each layer, so one layer's weights never count towards the next.
        BoneSums sums;
        if (layer.from)
            if (const State* fading = state_at(*machine, layer.from->state))
                sample_state(animator, library, *fading, layer.from->time, record.additive, sums, 1.0f - fade);
        // Both states add into the same sums with shares of 1 - fade and fade, so the cross-fade
        // is complete before the layer touches the pose.
        sample_state(animator, library, *current, layer.current_time, record.additive, sums, fade);
        if (i > 0 && record.additive)
            apply_additive(pose, sums, record.weight);
        else
            apply_override(pose, sums);
    }
    return pose;
}

}  // namespace animator
