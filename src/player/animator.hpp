#pragma once
// Exported animator controllers: the anims.json records, the per-body runtime (layers of state
// machines with transitions, cross-fades and blend trees) and the pose it produces.
// Pure functions over plain structs; the owner maps bone ids to its bone entities.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/result.hpp"
#include "shell/engine.hpp"

namespace quill::json {
struct Value;
struct Member;
}  // namespace quill::json

namespace animator {

// ---- The controller file (characters/player_body/anims.json) ----

// A condition's test, from the file's "mode" texts "if", "if_not", "greater", "less", "equals" and
// "not_equal"; none or any other text always holds.
enum class ConditionMode : std::uint8_t { Always, If, IfNot, Greater, Less, Equals, NotEqual };

struct Condition {
    std::optional<std::string> param;  // none: always holds
    ConditionMode mode = ConditionMode::Always;
    float threshold = 0;
};

struct Transition {
    std::optional<std::string> to;  // none or unknown: the machine's default state
    float duration = 0;             // cross-fade seconds
    float offset = 0;               // normalised start time of the target
    float exit_time = 0;
    bool has_exit_time = false;
    bool can_self = true;  // any-state transitions only
    std::vector<Condition> conditions;
};

// How a node weighs its children, from the file's "blend": none gives each child the full weight,
// "1d" weighs by thresholds on x, "freeform_cartesian" by positions on x and y, any other text
// by positions in polar space.
enum class BlendKind : std::uint8_t { Direct, OneD, Cartesian, Polar };

struct Node {
    std::optional<std::string> clip;  // what a leaf plays
    BlendKind blend = BlendKind::Direct;
    std::optional<std::string> x;
    std::optional<std::string> y;
    std::vector<std::size_t> children;  // positions in the same tree; empty: a leaf
    std::vector<float> thresholds;
    std::vector<glm::vec2> positions;
};

struct State {
    std::string name;
    float speed = 0;
    std::optional<std::string> speed_param;
    bool loop = false;
    std::vector<Node> tree;  // node 0 is the root
    std::vector<Transition> transitions;
};

struct Machine {
    std::string default_state;  // the file's "default"
    std::vector<Transition> any_state;
    std::vector<State> states;
};

struct Layer {
    std::size_t state_machine = 0;
    bool additive = false;
    float weight = 0;
};

struct ControllerDef {
    std::vector<Layer> layers;
    std::vector<Machine> state_machines;
};

struct Track {
    std::string path;                    // bone path below the body node
    std::vector<glm::quat> rotation;     // one key each; empty: the rest rotation
    std::vector<glm::vec3> translation;  // one key each; empty: the rest translation
};

struct Clip {
    float length = 0;
    float fps = 0;  // below 1 counts as 1
    std::vector<Track> tracks;
};

// Text-keyed maps that take std::string_view lookups without building a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

using ClipMap = TextMap<Clip>;

// Built once per load, then shared read-only by every body of a match.
struct AnimLibrary {
    ControllerDef controller;
    ClipMap clips;
};

// The value of the root entry "_controller".
core::Result<ControllerDef> read_controller_def(const json::Value& value);

// Reads every root entry that is a readable clip into `clips` (a later one replaces an earlier
// one); entries whose key begins with "_" and unreadable clips are dropped silently.
void collect_anim_clips(std::vector<json::Member>&& entries, ClipMap& clips);

// A whole anims.json text; a key given twice in one object keeps its later value.
core::Result<AnimLibrary> read_anim_library(std::string_view text);

// Reads <data_dir>/characters/player_body/anims.json; on any failure logs the one warning and
// gives none.
std::shared_ptr<const AnimLibrary> load_anim_library(const std::filesystem::path& data_dir);

// ---- Runtime ----

using Params = TextMap<float>;
using Triggers = std::unordered_set<std::string, TextHash, std::equal_to<>>;
// The owner's handle of one bone (an entity's bits, or an index into its bone list).
using BoneId = std::uint64_t;

struct BonePose {
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // w first in glm's constructor
    glm::vec3 translation{0.0f};
};

using Pose = std::unordered_map<BoneId, BonePose>;

struct FadingState {
    std::size_t state = 0;
    float time = 0;
};

struct LayerState {
    std::optional<FadingState> from;  // the state fading out
    std::size_t current = 0;
    float current_time = 0;  // normalised, never wrapped
    float fade_elapsed = 0;
    float fade_duration = 0;
    bool started = false;
};

// Runtime of one body; the library it runs is passed to every call, never stored.
struct Animator {
    std::vector<LayerState> layers;  // one per controller layer, made by the first step
    Params params;                   // never written: reads 0
    Triggers triggers;               // set until a transition consumes them
    TextMap<BoneId> bones;           // bone path to bone
    Pose rest_pose;                  // each bound bone at binding time
};

// One leaf of an evaluated blend tree; `clip` views the library's node text.
struct BlendEntry {
    std::string_view clip;
    float weight = 0;
};
using BlendList = std::vector<BlendEntry>;

// The machine a layer runs, or null when its index names none.
const Machine* layer_machine(const ControllerDef& controller, std::size_t layer);
// The state at a position, or null when there is none.
const State* state_at(const Machine& machine, std::size_t index);
// A parameter's value; 0 when it was never written or no name is given.
float param_value(const Params& params, const std::optional<std::string>& name);

// Advances every layer by dt seconds (dt > 0): transitions, trigger consumption, times, fades.
void step_animator(Animator& animator, const AnimLibrary& library, float dt);

// Appends the clips the subtree at `index` plays, depth first, with their path weights.
// Child indices outside the tree are skipped and a node already on the path is not entered again.
void eval_blend_tree(std::span<const Node> nodes, std::size_t index, float weight, const Params& params,
                     BlendList& out);

// Gradient-band weight of each position for the point (x, y); as long as `positions`.
std::vector<float> blend_weights_2d(std::span<const glm::vec2> positions, float x, float y, bool polar);

bool conditions_met(const Animator& animator, std::span<const Condition> conditions);

// Seconds that one normalised unit of the state lasts under the current parameters.
float state_duration(const Animator& animator, const AnimLibrary& library, const State& state);

// Name of the first layer's current state, for traces; none before the first step.
std::optional<std::string_view> current_state_name(const Animator& animator, const AnimLibrary& library);

// ---- Pose ----

// Accumulator of one bone while one layer is sampled.
struct BoneSum {
    glm::quat rotation{0.0f, 0.0f, 0.0f, 0.0f};  // not normalised while summing
    glm::vec3 translation{0.0f};
    float weight = 0;
};
using BoneSums = std::unordered_map<BoneId, BoneSum>;

// Adds the state's clips sampled at normalised `time`, scaled by `weight`, into `sums`.
void sample_state(const Animator& animator, const AnimLibrary& library, const State& state, float time,
                  bool additive, BoneSums& sums, float weight);

// The pose of the animator's current layer states: every rest bone, then each layer on top.
Pose blend_poses(const Animator& animator, const AnimLibrary& library);

// A track at a key position (key k stands at k): neighbouring keys blended, the last key held;
// a track without keys of a kind gives the rest value of that kind.
BonePose sample_track(const Track& track, const BonePose& rest, float key_position);

// Spherical blend along the shorter arc; a normalised linear blend for nearly equal rotations.
glm::quat slerp_shorter(const glm::quat& a, const glm::quat& b, float f);

}  // namespace animator
