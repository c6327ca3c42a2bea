// Blend trees: which clips a state plays and with what weight, from its parameters.
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "player/animator.hpp"

namespace animator {
namespace {

// Turns a blend tree and the current parameter values into a flat list of clips with weights.
// eval_blend_tree walks depth first from one node; an inner node gets its child weights from
// child_weights, by thresholds in one dimension or by gradient bands in two, and hands each child
// the product of both weights. Leaves whose product stays above kMinWeight append to the caller's
// list. The bookkeeping lives in a TreeWalk made for each call, so nothing carries over between
// calls.
constexpr float kMinWeight = 0.0001f;
constexpr float kMinThresholdGap = 0.000001f;
constexpr float kMinBandDenominator = 1e-9f;
constexpr float kMinLength = 0.00001f;
constexpr float kMinWeightSum = 0.000001f;
// Far beyond any exported tree; bounds the work of trees whose nodes share children.
constexpr std::size_t kMaxNodeVisits = 4096;

// Splits the weight between the first threshold at or above v and the one before it, so thresholds
// must ascend. Thresholds 0, 2, 6 with v = 3 stop at i = 2 with f = 1 / 4, giving 0, 0.75, 0.25. A
// v past the last threshold, or NaN, gives the last entry everything.
std::vector<float> weights_1d(std::span<const float> thresholds, float v) {
    std::vector<float> weights(thresholds.size(), 0.0f);
    if (thresholds.empty()) return weights;
    if (v <= thresholds[0]) {
        weights[0] = 1.0f;
        return weights;
    }
    for (std::size_t i = 1; i < thresholds.size(); ++i) {
        if (!(v <= thresholds[i])) continue;
        const float gap = std::max(thresholds[i] - thresholds[i - 1], kMinThresholdGap);
        const float f = std::clamp((v - thresholds[i - 1]) / gap, 0.0f, 1.0f);
        weights[i - 1] = 1.0f - f;
        weights[i] = f;
        return weights;
    }
    weights.back() = 1.0f;
    return weights;
}

// The result is as long as the thresholds or positions, not necessarily the children; walk copes
// with the difference. Direct weights are not normalised, so three children pass on three times
// the node's weight.
std::vector<float> child_weights(const Node& node, const Params& params) {
    if (node.blend == BlendKind::Direct) return std::vector<float>(node.children.size(), 1.0f);
    if (node.blend == BlendKind::OneD) return weights_1d(node.thresholds, param_value(params, node.x));
    const bool polar = node.blend == BlendKind::Polar;
    return blend_weights_2d(node.positions, param_value(params, node.x), param_value(params, node.y), polar);
}

// Signed angle from u to v; the sign of a zero cross product follows its sign bit.
float signed_angle(glm::vec2 u, glm::vec2 v) {
    // Rounding can push the quotient just past 1, where acos gives NaN. Both vectors need a length
    // above zero, which band checks first.
    const float cosine = std::clamp(glm::dot(u, v) / (glm::length(u) * glm::length(v)), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    return std::signbit(u.x * v.y - u.y * v.x) ? -angle : angle;
}

// Band value of position j against k at q; none when the pair is degenerate.
std::optional<float> band(glm::vec2 pj, glm::vec2 pk, glm::vec2 q, bool polar) {
    // Cartesian: 1 at pj, falling to 0 at pk along the line between them. With pj (0, 0), pk (2,
    // 0) and q (0.5, 1) it is 1 - 1 / 4 = 0.75.
    if (!polar) {
        const glm::vec2 d = pk - pj;
        const float den = glm::dot(d, d);
        if (den < kMinBandDenominator) return std::nullopt;
        return 1.0f - glm::dot(q - pj, d) / den;
    }
    const float aj = glm::length(pj);
    const float ak = glm::length(pk);
    const float aq = glm::length(q);
    const float m = std::max((aj + ak) / 2.0f, kMinLength);
    const float radial = (ak - aj) / m;
    // A position at the origin has no direction, so such a pair is compared by radius alone.
    const float angular = (aj < kMinLength || ak < kMinLength) ? 0.0f : 2.0f * signed_angle(pj, pk);
    const float qa = (angular == 0.0f || aq < kMinLength) ? 0.0f : signed_angle(pj, q);
    const float den = angular * angular + radial * radial;
    if (den < kMinBandDenominator) return std::nullopt;
    // Angles count double against radii. For pj (1, 0), pk (0, 1) and q halfway on the unit
    // circle, angular is pi and qa pi / 4, so the value is 0.5.
    return 1.0f - (angular * 2.0f * qa + radial * (aq - aj) / m) / den;
}

std::size_t nearest(std::span<const glm::vec2> positions, glm::vec2 q) {
    std::size_t best = 0;
    float best_distance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float distance = glm::distance(positions[i], q);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

struct TreeWalk {
    std::span<const Node> nodes;
    const Params& params;
    BlendList& out;
    // Marks the ancestors of the current node, not every visited node: cycles stop, yet a child
    // shared by two parents is still played through both.
    std::vector<bool> on_path;
    // A node's child weights depend only on the parameters, so a shared node computes them once.
    std::vector<std::optional<std::vector<float>>> weights;
    std::size_t visits_left = kMaxNodeVisits;
};

void walk(TreeWalk& tree, std::size_t index, float weight) {
    if (index >= tree.nodes.size() || tree.on_path[index] || tree.visits_left == 0) return;
    --tree.visits_left;
    const Node& node = tree.nodes[index];
    if (node.children.empty()) {
        if (weight > kMinWeight && node.clip) tree.out.push_back({*node.clip, weight});
        return;
    }
    std::optional<std::vector<float>>& cached = tree.weights[index];
    if (!cached) cached = child_weights(node, tree.params);
    // The outer vector is sized up front and never grows, so this reference survives the recursion
    // below.
    const std::vector<float>& weights = *cached;
    tree.on_path[index] = true;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        // Children without a matching weight count as 0 and are pruned with their whole subtree.
        const float child_weight = (i < weights.size() ? weights[i] : 0.0f) * weight;
        if (child_weight > kMinWeight) walk(tree, node.children[i], child_weight);
    }
    tree.on_path[index] = false;
}

}  // namespace

void eval_blend_tree(std::span<const Node> nodes, std::size_t index, float weight, const Params& params,
                     BlendList& out) {
    TreeWalk tree{nodes, params, out, std::vector<bool>(nodes.size(), false),
                  std::vector<std::optional<std::vector<float>>>(nodes.size())};
    walk(tree, index, weight);
}

std::vector<float> blend_weights_2d(std::span<const glm::vec2> positions, float x, float y, bool polar) {
    const glm::vec2 q{x, y};
    std::vector<float> weights(positions.size(), 1.0f);
    for (std::size_t j = 0; j < positions.size(); ++j) {
        std::optional<float> smallest;
        for (std::size_t k = 0; k < positions.size(); ++k) {
            if (k == j) continue;
            const std::optional<float> h = band(positions[j], positions[k], q, polar);
            if (!h) continue;
            const float raised = *h > 0.0f ? *h : 0.0f;  // NaN too
            if (!smallest || raised < *smallest) smallest = raised;
        }
        if (smallest) weights[j] = *smallest;
    }
    float sum = 0;
    for (float w : weights) sum += w;
    if (sum > kMinWeightSum) {
        for (float& w : weights) w /= sum;
    } else if (!weights.empty()) {
        // Every weight is practically zero here, so dividing by the sum would be meaningless; the
        // closest position takes over.
        weights[nearest(positions, q)] = 1.0f;
    }
    return weights;
}

}  // namespace animator
