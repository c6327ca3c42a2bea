// Arbitrary bytes as anims.json; whatever reads is bound to a body, stepped and posed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "player/animator.hpp"

namespace {

// Binds every track path to a bone and writes every parameter the controller names.
animator::Animator body_for(const animator::AnimLibrary& library, float value) {
    // Bones are numbered in the order their paths are first met: the size is read before the
    // insertion, so the first path gets 0 and the next new one 1. A path repeated in another clip
    // keeps its number and its rest pose.
    animator::Animator body;
    for (const auto& [name, clip] : library.clips)
        for (const animator::Track& track : clip.tracks) {
            const auto [bone, added] = body.bones.try_emplace(track.path, body.bones.size());
            if (added) body.rest_pose[bone->second] = animator::BonePose{};
        }
    for (const animator::Machine& machine : library.controller.state_machines)
        for (const animator::State& state : machine.states) {
            if (state.speed_param) body.params[*state.speed_param] = value;
            for (const animator::Node& node : state.tree) {
                if (node.x) body.params[*node.x] = value;
                // The opposite sign sends the two axes of a node apart. If both name the same
                // parameter, this later write wins.
                if (node.y) body.params[*node.y] = -value;
            }
            for (const animator::Transition& transition : state.transitions)
                for (const animator::Condition& condition : transition.conditions)
                    if (condition.param) body.triggers.insert(*condition.param);
        }
    return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input has no terminating null, so the length must travel with the pointer.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto library = animator::read_anim_library(text);
    if (!library) return 0;
    // The value depends on the input's length alone: sizes 0 to 6 give -1.0 to 2.0 in steps of
    // 0.5, so negative, zero and positive values all occur.
    animator::Animator body = body_for(*library, static_cast<float>(size % 7) * 0.5f - 1.0f);
    for (int frame = 0; frame < 4; ++frame) {
        // The time steps grow from about 0.017 to 0.917 seconds, so one body sees both a normal
        // frame and long stalls.
        animator::step_animator(body, *library, 1.0f / 60.0f + static_cast<float>(frame) * 0.3f);
        (void)animator::blend_poses(body, *library);
        (void)animator::current_state_name(body, *library);
    }
    return 0;
}
