/*
 * Builds nodes, states, machines, clips and one-layer libraries without going through JSON; fields
 * that a helper does not set keep their type's defaults. The pieces nest: nodes form a state's
 * tree, states form a machine, and one_layer() joins a machine and its clips into a library. They
 * refer to each other by index or name, and the helpers check none of these links, so tests can
 * also build broken ones.
 */
#pragma once
// Small controllers built in code for the animator tests.
#include <string>
#include <utility>
#include <vector>

#include "player/animator.hpp"

namespace animator_fixtures {

using namespace animator;

inline Node leaf(std::string clip) {
    Node node;
    node.clip = std::move(clip);
    return node;
}

// A node without blend: every child gets the full weight.
inline Node parent(std::vector<std::size_t> children) {
    // Children are positions in the tree of the state that will hold this node, not nodes
    // themselves.
    Node node;
    node.children = std::move(children);
    return node;
}

// thresholds[i] belongs to children[i]. With thresholds {0, 1}, children {1, 2} and a parameter
// value of 0.25, node 1 gets weight 0.75 and node 2 gets 0.25.
inline Node blend_1d(std::optional<std::string> param, std::vector<float> thresholds, std::vector<std::size_t> children) {
    Node node;
    node.blend = BlendKind::OneD;
    node.x = std::move(param);
    node.thresholds = std::move(thresholds);
    node.children = std::move(children);
    return node;
}

// x and y name parameters, and positions[i] belongs to children[i].
inline Node blend_2d(BlendKind kind, std::string x, std::string y, std::vector<glm::vec2> positions,
                     std::vector<std::size_t> children) {
    Node node;
    node.blend = kind;
    node.x = std::move(x);
    node.y = std::move(y);
    node.positions = std::move(positions);
    node.children = std::move(children);
    return node;
}

// A looping state of speed 1 whose tree plays one clip (none: an empty tree, duration 1 s).
inline State state(std::string name, std::vector<Transition> transitions = {}, std::optional<std::string> clip = {}) {
    State made;
    made.name = std::move(name);
    made.speed = 1.0f;
    made.loop = true;
    made.transitions = std::move(transitions);
    if (clip) made.tree.push_back(leaf(*clip));
    return made;
}

// The order of `states` matters: a LayerState refers to a state by its position here, while
// default_state goes by name.
inline Machine machine(std::string default_state, std::vector<State> states, std::vector<Transition> any_state = {}) {
    Machine made;
    made.default_state = std::move(default_state);
    made.states = std::move(states);
    made.any_state = std::move(any_state);
    return made;
}

inline Transition to(std::string target, std::vector<Condition> conditions = {}) {
    Transition transition;
    transition.to = std::move(target);
    transition.conditions = std::move(conditions);
    return transition;
}

inline Condition condition(std::optional<std::string> param, ConditionMode mode, float threshold = 0.0f) {
    Condition made;
    made.param = std::move(param);
    made.mode = mode;
    made.threshold = threshold;
    return made;
}

inline Clip clip(float length, float fps = 1.0f, std::vector<Track> tracks = {}) {
    Clip made;
    made.length = length;
    made.fps = fps;
    made.tracks = std::move(tracks);
    return made;
}

// `state_machine` is an index into the controller's machines and may point past the end on
// purpose.
inline Layer layer(std::size_t state_machine, bool additive = false, float weight = 1.0f) {
    Layer made;
    made.state_machine = state_machine;
    made.additive = additive;
    made.weight = weight;
    return made;
}

// Layer 0 plays machine 0. A test that adds a layer has to add its machine as well.
inline AnimLibrary one_layer(Machine only, ClipMap clips = {}) {
    AnimLibrary library;
    library.controller.layers.push_back(layer(0));
    library.controller.state_machines.push_back(std::move(only));
    library.clips = std::move(clips);
    return library;
}

// A started layer in state `current` at normalised time `time`.
inline LayerState playing(std::size_t current, float time) {
    // No cross-fade is set up; a test that wants one fills in from, fade_duration and fade_elapsed
    // itself.
    LayerState made;
    made.current = current;
    made.current_time = time;
    made.started = true;
    return made;
}

}  // namespace animator_fixtures
