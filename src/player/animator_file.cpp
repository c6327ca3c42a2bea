// Reading anims.json: the controller records and the keyframe clips.
#include <unordered_set>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/json/json.hpp"
#include "player/animator.hpp"
#include "shell/engine.hpp"

// Maps the controller and clip records onto JSON fields and loads anims.json into an AnimLibrary.
// load_anim_library gets the text through read_anim_file; read_anim_library parses it, decodes the
// controller from "_controller" and then hands the root entries to collect_anim_clips. Repeated
// keys inside a record are dropped before it is decoded. A bad controller fails the whole load,
// while a bad clip costs only itself. Errors travel up as results until load_anim_library turns
// them into a warning and a null pointer.
template <>
struct json::Codec<animator::ConditionMode> : json::CodeCodec<animator::ConditionMode, std::string> {
    using enum animator::ConditionMode;
    static constexpr std::array codes{std::pair{If, "if"},         std::pair{IfNot, "if_not"},
                                      std::pair{Greater, "greater"}, std::pair{Less, "less"},
                                      std::pair{Equals, "equals"},   std::pair{NotEqual, "not_equal"}};
    static constexpr animator::ConditionMode other = Always;
};

// Direct is absent from the table because no text selects it: it is the default that a node keeps
// when it names no blend.
template <>
struct json::Codec<animator::BlendKind> : json::CodeCodec<animator::BlendKind, std::string> {
    using enum animator::BlendKind;
    static constexpr std::array codes{std::pair{OneD, "1d"}, std::pair{Cartesian, "freeform_cartesian"}};
    static constexpr animator::BlendKind other = Polar;
};

// A mode left out or null always holds, like an unknown one.
template <>
struct json::Codec<animator::Condition> : json::RecordCodec<animator::Condition> {
    using R = animator::Condition;
    static constexpr std::string_view name = "Condition";
    // The threshold must be present even for "if" and "if_not", while param and mode may be left
    // out.
    static constexpr auto fields =
        std::make_tuple(optional("param", &R::param), nullable("mode", &R::mode), required("threshold", &R::threshold));
};

template <>
struct json::Codec<animator::Transition> : json::RecordCodec<animator::Transition> {
    using R = animator::Transition;
    static constexpr std::string_view name = "Transition";
    // Only the target and can_self may be missing; can_self then keeps its default of true.
    static constexpr auto fields = std::make_tuple(
        optional("to", &R::to), required("duration", &R::duration), required("offset", &R::offset),
        required("exit_time", &R::exit_time), required("has_exit_time", &R::has_exit_time),
        field("can_self", &R::can_self), required("conditions", &R::conditions));
};

// Every field has a default, so {} and [] are both a leaf that plays nothing; a blend left out or
// null gives every child the full weight.
template <>
struct json::Codec<animator::Node> : json::RecordCodec<animator::Node> {
    using R = animator::Node;
    static constexpr std::string_view name = "Node";
    static constexpr auto fields = std::make_tuple(
        field("clip", &R::clip), nullable("blend", &R::blend), field("x", &R::x), field("y", &R::y),
        field("children", &R::children), field("thresholds", &R::thresholds), field("positions", &R::positions));
};

template <>
struct json::Codec<animator::State> : json::RecordCodec<animator::State> {
    using R = animator::State;
    static constexpr std::string_view name = "State";
    // Node 0 of the tree is where sampling starts. A tree without nodes plays nothing, because the
    // walk finds no such index.
    static constexpr auto fields = std::make_tuple(
        required("name", &R::name), required("speed", &R::speed), optional("speed_param", &R::speed_param),
        required("loop", &R::loop), required("tree", &R::tree), required("transitions", &R::transitions));
};

template <>
struct json::Codec<animator::Machine> : json::RecordCodec<animator::Machine> {
    using R = animator::Machine;
    static constexpr std::string_view name = "Machine";
    // The member is called default_state because "default" is a C++ keyword.
    static constexpr auto fields = std::make_tuple(
        required("default", &R::default_state), required("any_state", &R::any_state), required("states", &R::states));
};

template <>
struct json::Codec<animator::Layer> : json::RecordCodec<animator::Layer> {
    using R = animator::Layer;
    static constexpr std::string_view name = "Layer";
    // The state_machine index is not checked against the machine list here; blend_poses skips a
    // layer for which layer_machine returns null.
    static constexpr auto fields = std::make_tuple(
        required("state_machine", &R::state_machine), required("additive", &R::additive), required("weight", &R::weight));
};

template <>
struct json::Codec<animator::ControllerDef> : json::RecordCodec<animator::ControllerDef> {
    using R = animator::ControllerDef;
    static constexpr std::string_view name = "ControllerDef";
    static constexpr auto fields =
        std::make_tuple(required("layers", &R::layers), required("state_machines", &R::state_machines));
};

template <>
struct json::Codec<animator::Track> : json::RecordCodec<animator::Track> {
    using R = animator::Track;
    static constexpr std::string_view name = "Track";
    // A missing rotation or translation list stays empty, which sample_track reads as "use the
    // rest value".
    static constexpr auto fields = std::make_tuple(
        required("path", &R::path), field("rotation", &R::rotation), field("translation", &R::translation));
};

template <>
struct json::Codec<animator::Clip> : json::RecordCodec<animator::Clip> {
    using R = animator::Clip;
    static constexpr std::string_view name = "Clip";
    // The frame rate is stored as written; clip_key_position raises it to at least 1 when
    // sampling.
    static constexpr auto fields =
        std::make_tuple(required("length", &R::length), required("fps", &R::fps), required("tracks", &R::tracks));
};

namespace animator {

namespace {

// Declared ahead because it and keep_last_members call each other, one level of nesting at a time.
void keep_last_keys(json::Value& value);

// The exporter may write a key twice; the later value counts, as in a plain key-value map.
void keep_last_members(std::vector<json::Member>& members) {
    std::vector<bool> keep(members.size(), false);
    std::unordered_set<std::string_view> seen;
    // Runs backwards so that the first insertion of a key is its last occurrence. Keys a, b, a
    // give false, true, true, which leaves b, a. The set views the members' own key texts, so it
    // must not be consulted once the next loop starts moving them.
    for (std::size_t i = members.size(); i-- > 0;) keep[i] = seen.insert(members[i].key).second;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (keep[i]) {
            // Compacts in place, keeping the order of the survivors. The test avoids moving a
            // member onto itself, which could leave it empty.
            if (kept != i) members[kept] = std::move(members[i]);
            ++kept;
        }
    members.resize(kept);
    // Nested values are handled after the dropped members are gone, so no work is spent on them.
    for (json::Member& member : members) keep_last_keys(member.value);
}

// Recursion is bounded by the parser's nesting limit.
void keep_last_keys(json::Value& value) {
    if (value.kind == json::Kind::Object) keep_last_members(value.members);
    if (value.kind == json::Kind::Array)
        for (json::Value& item : value.items) keep_last_keys(item);
}

constexpr std::string_view kAnimsFile = "characters/player_body/anims.json";

// Joins the file and parse failures into one result, so the caller has a single check to make.
core::Result<AnimLibrary> read_anim_file(const std::filesystem::path& data_dir, const std::filesystem::path& path) {
    auto text = core::read_export_file(data_dir, path);
    if (!text) return core::fail(text.error());
    return read_anim_library(*text);
}

}  // namespace

core::Result<ControllerDef> read_controller_def(const json::Value& value) {
    // Works on a copy, since removing repeated keys changes the tree and the caller's value is
    // const.
    json::Value unique = value;
    keep_last_keys(unique);
    return json::read<ControllerDef>(unique);
}

void collect_anim_clips(std::vector<json::Member>&& entries, ClipMap& clips) {
    // Repeats are resolved before decoding: if the later of two entries with one key is
    // unreadable, the earlier one does not stand in for it. This also cleans the objects nested
    // inside each clip.
    keep_last_members(entries);
    for (json::Member& entry : entries) {
        // Skips "_controller" along with any other entry that is not a clip by its name.
        if (entry.key.starts_with('_')) continue;
        auto clip = json::read<Clip>(entry.value);
        if (!clip) continue;
        clips.insert_or_assign(std::move(entry.key), std::move(clip).value());
    }
}

core::Result<AnimLibrary> read_anim_library(std::string_view text) {
    auto root = json::parse(text);
    if (!root) return core::fail(root.error());
    if (root->kind != json::Kind::Object) return json::invalid_type(*root, "a map");
    const json::Value* controller_value = root->find("_controller");
    if (!controller_value) return json::error_at(*root, "missing field `_controller`");
    auto controller = read_controller_def(*controller_value);
    if (!controller) return core::fail(controller.error());
    AnimLibrary library{std::move(controller).value(), {}};
    // Must come after the controller is decoded: controller_value points into root's members,
    // which are given away here.
    collect_anim_clips(std::move(root->members), library.clips);
    return library;
}

std::shared_ptr<const AnimLibrary> load_anim_library(const std::filesystem::path& data_dir) {
    auto library = read_anim_file(data_dir, data_dir / kAnimsFile);
    if (!library) {
        quill::log::warn("bots: no body animator (run export_player_anims.py)");
        return nullptr;
    }
    // Const behind a shared pointer: bodies share one library, and it lives as long as the last
    // holder.
    return std::make_shared<const AnimLibrary>(std::move(library).value());
}

}  // namespace animator
