/*
 * Finds a player's animations by graph node and moves the playhead of a single animation through
 * its clip. The playhead, the count of completed plays and the finished flag live in the animation
 * itself, so each step continues from what the last one stored. A finished animation no longer
 * moves, and a player with no active animations counts as all finished.
 */
#include <cmath>
#include <limits>

#include "engine/anim/anim.hpp"

namespace quill::anim {

const ActiveAnimation* AnimationPlayer::animation(AnimationNodeIndex node) const {
    const auto it = active.find(node);
    return it == active.end() ? nullptr : &it->second;
}

ActiveAnimation* AnimationPlayer::animation_mut(AnimationNodeIndex node) {
    const auto it = active.find(node);
    return it == active.end() ? nullptr : &it->second;
}

std::optional<ecs::Entity> first_animation_player(const ecs::World& world, ecs::Entity root) {
    for (const ecs::Entity entity : ecs::descendants_bfs(world, root))
        if (world.has<AnimationPlayer>(entity)) return entity;
    return std::nullopt;
}

bool AnimationPlayer::all_finished() const {
    for (const auto& [node, animation] : active)
        if (!animation.finished) return false;
    return true;
}

void advance_animation(ActiveAnimation& animation, float duration, float delta) {
    if (animation.paused || animation.finished) return;
    const auto& repeat = animation.repeat;
    const bool forever = repeat.kind == RepeatAnimation::Kind::Forever;
    const std::uint64_t plays = repeat.kind == RepeatAnimation::Kind::Count ? std::max<std::uint32_t>(repeat.count, 1) : 1;
    // With 3 plays and 1 completed, 2 are left. If the count was lowered to or below the
    // completions, one more crossing still ends the animation.
    const std::uint64_t left = plays > animation.completions ? plays - animation.completions : 1;
    // An empty clip cannot be divided into plays: an endless animation rests at zero, and others
    // finish at once.
    if (duration <= 0.0f) {
        animation.seek_time = 0.0f;
        if (forever) return;
        animation.completions = static_cast<std::uint32_t>(plays);
        animation.finished = true;
        return;
    }
    float t = animation.seek_time + delta * animation.speed;
    if (t >= 0.0f && t < duration) {
        animation.seek_time = t;
        return;
    }
    // Ends crossed this step: forwards past the end, or backwards past the start.
    const bool forwards = t >= duration;
    // With duration 2, t = 5 crosses two ends and t = -1 crosses one. The added 1 counts the start
    // itself, which is passed as soon as t is negative.
    const double crossed = forwards ? std::floor(double(t) / duration) : std::floor(double(-t) / duration) + 1.0;
    if (!forever && crossed >= double(left)) {
        animation.completions = static_cast<std::uint32_t>(plays);
        animation.seek_time = forwards ? duration : 0.0f;
        animation.finished = true;
        return;
    }
    const double wrapped = std::fmod(double(t), double(duration));
    // fmod keeps the sign of t, so a backwards step needs the duration added: -1 with duration 2
    // resumes at 1.
    animation.seek_time = static_cast<float>(wrapped < 0.0 ? wrapped + duration : wrapped);
    const double total = double(animation.completions) + crossed;
    // Endless playback stops counting at the 32-bit maximum instead of wrapping round.
    animation.completions = static_cast<std::uint32_t>(std::min(total, double(std::numeric_limits<std::uint32_t>::max())));
}

}  // namespace quill::anim
