// glTF animations into clips keyed by AnimationTargetId. A node's id is the hash of the names from
// its top ancestor down to it; the top ancestor of animated nodes carries the player.
#include <algorithm>

#include <tiny_gltf.h>

#include "engine/core/log.hpp"
#include "engine/gltf/convert.hpp"

namespace quill::gltf::detail {
namespace {

std::optional<anim::TargetProperty> property_of(const std::string& path) {
    if (path == "translation") return anim::TargetProperty::Translation;
    if (path == "rotation") return anim::TargetProperty::Rotation;
    if (path == "scale") return anim::TargetProperty::Scale;
    return std::nullopt;  // morph weights are not animated
}

// Any other name, known or not, falls back to linear.
anim::Interpolation interpolation_of(const std::string& name) {
    if (name == "STEP") return anim::Interpolation::Step;
    if (name == "CUBICSPLINE") return anim::Interpolation::CubicSpline;
    return anim::Interpolation::Linear;
}

// Turns the child lists into one parent link per node; roots keep nullopt. Child indices must be
// below nodes.size(), as they index the result directly.
std::vector<std::optional<std::uint32_t>> parents_of(const std::vector<GltfNode>& nodes) {
    std::vector<std::optional<std::uint32_t>> parent(nodes.size());
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
        for (const auto child : nodes[i].children) parent[child] = i;
    return parent;
}

// Builds one curve from the sampler's input (key times) and output (values). An error rejects this
// channel alone; the caller logs it and goes on with the next.
core::Result<anim::Curve> convert_channel(const Conversion& c, const tinygltf::Animation& animation,
                                          const tinygltf::AnimationChannel& channel, anim::AnimationTargetId target,
                                          anim::TargetProperty property) {
    if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= animation.samplers.size()) return core::fail("bad sampler");
    const auto& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
    auto times = read_floats(c.model, sampler.input);
    if (!times) return core::fail(times.error());
    auto values = read_floats(c.model, sampler.output);
    if (!values) return core::fail(values.error());
    anim::Curve curve;
    curve.target = target;
    curve.property = property;
    curve.interpolation = interpolation_of(sampler.interpolation);
    const std::size_t width = property == anim::TargetProperty::Rotation ? 4 : 3;
    // A cubic spline stores an in-tangent, a value and an out-tangent per key. Five rotation keys
    // thus need 15 four-component values, against 5 for step or linear.
    const std::size_t per_key = curve.interpolation == anim::Interpolation::CubicSpline ? 3 : 1;
    if (times->components != 1 || values->components != width || values->count() != times->count() * per_key)
        return core::fail("keys and values do not match");
    curve.times = std::move(times->values);
    // Equal neighbouring times are allowed. The negated comparison also rejects NaN, for which
    // every ordered comparison is false.
    for (std::size_t k = 1; k < curve.times.size(); ++k)
        if (!(curve.times[k] >= curve.times[k - 1])) return core::fail("key times are not ascending");
    curve.values.resize(values->count(), glm::vec4(0.0f));
    // Spreads the flat floats over vec4s, so one type serves all properties; for translation and
    // scale the fourth component stays 0.
    for (std::size_t v = 0; v < curve.values.size(); ++v)
        for (std::size_t k = 0; k < width; ++k) curve.values[v][static_cast<int>(k)] = values->values[v * width + k];
    return curve;
}

}  // namespace

void convert_animations(Conversion& c, Gltf& gltf) {
    const auto parent = parents_of(gltf.nodes);
    // Climbs until a node has no parent, so it ends only if the parent links form no cycle.
    const auto top_of = [&parent](std::uint32_t node) {
        while (parent[node]) node = *parent[node];
        return node;
    };
    // Names are gathered from the node upwards and then reversed: a hand under an arm under a body
    // hashes as body, arm, hand. Renaming any ancestor therefore changes the id.
    const auto target_id = [&](std::uint32_t node) {
        std::vector<std::string> names;
        for (std::optional<std::uint32_t> at = node; at; at = parent[*at]) names.push_back(gltf.nodes[*at].name);
        std::reverse(names.begin(), names.end());
        return anim::AnimationTargetId::from_names(names);
    };

    gltf.animation_roots.assign(gltf.nodes.size(), std::nullopt);
    for (std::size_t a = 0; a < c.model.animations.size(); ++a) {
        const auto& animation = c.model.animations[a];
        anim::AnimationClip clip;
        clip.name = animation.name;
        for (const auto& channel : animation.channels) {
            const auto property = property_of(channel.target_path);
            if (!property || channel.target_node < 0 || static_cast<std::size_t>(channel.target_node) >= gltf.nodes.size()) continue;
            const auto node = static_cast<std::uint32_t>(channel.target_node);
            // Computed once per node, as several channels and clips may drive the same one. Target
            // and root are set before the conversion, so they remain even when the channel is left
            // out.
            if (!gltf.nodes[node].animation_target) gltf.nodes[node].animation_target = target_id(node);
            gltf.animation_roots[node] = top_of(node);
            auto curve = convert_channel(c, animation, channel, *gltf.nodes[node].animation_target, *property);
            if (!curve) {
                log::warn("{}: a channel of animation {} left out: {}", c.ctx.path(), a, curve.error());
                continue;
            }
            clip.curves.push_back(std::move(curve).value());
        }
        anim::finish_clip(clip);
        // Names and handles are pushed together for each animation, even one without usable
        // curves, so both lists stay aligned and the label number matches the index in the model.
        gltf.animation_names.push_back(animation.name);
        gltf.animations.push_back(c.ctx.add_labeled(animation_label(static_cast<std::uint32_t>(a)), std::move(clip)));
    }
}

}  // namespace quill::gltf::detail
