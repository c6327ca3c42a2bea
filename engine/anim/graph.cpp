/*
 * Builds animation graphs as a flat list in which a node names its parent by index, and finds a
 * node's weight by multiplying up that chain. Appending leaves earlier indices valid.
 */
#include "engine/anim/anim.hpp"

namespace quill::anim {

AnimationNodeIndex AnimationGraph::add_clip(assets::Handle<AnimationClip> clip, float weight, AnimationNodeIndex parent) {
    nodes.push_back(AnimationGraphNode{std::move(clip), weight, parent});
    return static_cast<AnimationNodeIndex>(nodes.size() - 1);
}

float AnimationGraph::effective_weight(AnimationNodeIndex node) const {
    float weight = 1.0f;
    // Bounded by the node count, so a parent loop written by hand cannot hang.
    for (std::size_t steps = 0; node < nodes.size() && steps <= nodes.size(); ++steps) {
        weight *= nodes[node].weight;
        if (!nodes[node].parent) return weight;
        node = *nodes[node].parent;
    }
    return weight;
}

GraphFromClips graph_from_clips(std::vector<assets::Handle<AnimationClip>> clips, float weight) {
    GraphFromClips out;
    out.nodes.reserve(clips.size());
    for (auto& clip : clips) out.nodes.push_back(out.graph.add_clip(std::move(clip), weight));
    return out;
}

}  // namespace quill::anim
