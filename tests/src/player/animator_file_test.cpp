/*
 * Tests how JSON text becomes an animator library: a controller under the root key "_controller"
 * and clips under the other keys. The helpers nest: controller() pastes one layer and one state
 * into a controller, file() pastes that and some clips into a root object, so a test replaces just
 * the piece it is about. Two failure rules run through the cases: a broken clip is dropped alone,
 * while a broken controller fails the whole read. The last tests load from a data folder, where
 * failure means a null library and one logged warning.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/json/json.hpp"
#include "player/animator.hpp"
#include "shell/engine.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace animator;

// A valid layer in object form. Its state_machine 0 is the index of the single machine that
// controller() writes.
constexpr std::string_view kLayer = R"({"state_machine": 0, "additive": false, "weight": 1})";
// A valid state whose name matches the "default" that controller() writes. It leaves out
// speed_param, so it also serves as the case of a state without one.
constexpr std::string_view kState = R"({"name": "Idle", "speed": 1, "loop": true, "tree": [], "transitions": []})";

// Both arguments are pasted in unchecked as JSON values, so a caller can pass the array form of a
// record, or text of the wrong type, to see how the reader takes it.
std::string controller(std::string_view layer = kLayer, std::string_view state = kState) {
    return std::string(R"({"layers": [)") + std::string(layer) +
           R"(], "state_machines": [{"default": "Idle", "any_state": [], "states": [)" + std::string(state) + "]}]}";
}

// `clips` is a bare list of members without outer braces, such as "a": {...}, "b": {...}. When it
// is empty no comma is written, since a comma before the closing brace would make the JSON
// invalid.
std::string file(std::string_view clips, std::string_view controller_text = controller()) {
    return std::string(R"({"_controller": )") + std::string(controller_text) + (clips.empty() ? "" : ", ") +
           std::string(clips) + "}";
}

// The state of a file whose only state is `state`.
State read_state(std::string_view state) {
    auto library = read_anim_library(file("", controller(kLayer, state)));
    // ASSERT macros return without a value, so they cannot be used in a function that returns a
    // State. EXPECT records the failure, and the return below keeps a failed result from being
    // dereferenced.
    EXPECT_TRUE(library.ok()) << (library.ok() ? "" : library.error());
    if (!library.ok()) return {};
    return library->controller.state_machines.at(0).states.at(0);
}

// The three transition times differ from each other, so swapped fields would show. can_self is
// false here because leaving it out gives true, which means a reader that ignored the key would
// fail.
TEST(ReadAnimLibrary, ReadsTheControllerAndTheClips) {
    // The tree is a flat list: children 1 and 2 are positions in that same list, and thresholds
    // pair with children by order, so 0 belongs to "walk" and 2.5 to "run".
    const std::string state = R"({"name": "Walk", "speed": 1.5, "speed_param": "Pace", "loop": false,
        "tree": [{"blend": "1d", "x": "Speed", "children": [1, 2], "thresholds": [0, 2.5]},
                 {"clip": "walk"}, {"clip": "run", "positions": [[1, -2]]}],
        "transitions": [{"to": "Idle", "duration": 0.25, "offset": 0.1, "exit_time": 0.9,
                         "has_exit_time": true, "can_self": false,
                         "conditions": [{"param": "Speed", "mode": "less", "threshold": 0.5}]}]})";
    // The rotation key is a turn of 60 degrees about x: sin 30° = 0.5 in x and cos 30° = 0.8660254
    // in w.
    auto library = read_anim_library(file(R"("walk": {"length": 2, "fps": 30, "tracks": [
        {"path": "root/hip", "rotation": [[0.5, 0, 0, 0.8660254]], "translation": [[1, 2, 3]]}]})",
                                          controller(R"({"state_machine": 0, "additive": true, "weight": 0.5})", state)));
    ASSERT_TRUE(library.ok()) << library.error();
    const ControllerDef& def = library->controller;
    // operator[] on a vector does not check its index, so the size is asserted first and a wrong
    // count ends the test here. The .at() calls further down throw instead, which gtest reports as
    // a failure.
    ASSERT_EQ(def.layers.size(), 1u);
    EXPECT_TRUE(def.layers[0].additive);
    EXPECT_FLOAT_EQ(def.layers[0].weight, 0.5f);
    const Machine& machine = def.state_machines.at(0);
    EXPECT_EQ(machine.default_state, "Idle");
    const State& walk = machine.states.at(0);
    EXPECT_EQ(walk.name, "Walk");
    EXPECT_FLOAT_EQ(walk.speed, 1.5f);
    EXPECT_EQ(walk.speed_param, "Pace");
    EXPECT_FALSE(walk.loop);
    ASSERT_EQ(walk.tree.size(), 3u);
    EXPECT_EQ(walk.tree[0].blend, BlendKind::OneD);
    EXPECT_EQ(walk.tree[0].x, "Speed");
    EXPECT_EQ(walk.tree[0].children, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(walk.tree[0].thresholds, (std::vector<float>{0.0f, 2.5f}));
    // This node has a clip and no blend, yet its positions are kept: reading them does not depend
    // on the kind of node.
    EXPECT_EQ(walk.tree[2].positions, (std::vector<glm::vec2>{{1.0f, -2.0f}}));
    const Transition& back = walk.transitions.at(0);
    EXPECT_EQ(back.to, "Idle");
    EXPECT_FLOAT_EQ(back.duration, 0.25f);
    EXPECT_FLOAT_EQ(back.offset, 0.1f);
    EXPECT_FLOAT_EQ(back.exit_time, 0.9f);
    EXPECT_TRUE(back.has_exit_time);
    EXPECT_FALSE(back.can_self);
    EXPECT_EQ(back.conditions.at(0).mode, ConditionMode::Less);

    ASSERT_EQ(library->clips.size(), 1u);
    const Clip& clip = library->clips.at("walk");
    EXPECT_FLOAT_EQ(clip.length, 2.0f);
    EXPECT_FLOAT_EQ(clip.fps, 30.0f);
    const Track& track = clip.tracks.at(0);
    EXPECT_EQ(track.path, "root/hip");
    // Rotation keys are written x, y, z, w.
    EXPECT_FLOAT_EQ(track.rotation.at(0).x, 0.5f);
    // glm::quat's constructor takes w first. Passing the four numbers straight through would give
    // w = 0.5 and x = 0, so checking both x and w pins the order.
    EXPECT_FLOAT_EQ(track.rotation.at(0).w, 0.8660254f);
    EXPECT_EQ(track.translation.at(0), glm::vec3(1, 2, 3));
}

TEST(ReadAnimLibrary, AControllerAloneGivesAnEmptyClipMap) {
    // No clips is a valid library, not an error; a missing controller is what makes a file fail.
    auto library = read_anim_library(file(""));
    ASSERT_TRUE(library.ok()) << library.error();
    EXPECT_TRUE(library->clips.empty());
}

TEST(ReadAnimLibrary, EveryKeyNotBeginningWithUnderscoreIsAClip) {
    // The empty key has no first character to compare, and it still counts as a clip. An
    // underscore further inside a name, as in "a_b", makes no difference.
    auto library = read_anim_library(file(R"("": {"length": 1, "fps": 1, "tracks": []},
        "_notes": 5, "_more": {"length": "x"}, "a_b": {"length": 3, "fps": 1, "tracks": []})"));
    ASSERT_TRUE(library.ok()) << library.error();
    ASSERT_EQ(library->clips.size(), 2u);
    EXPECT_FLOAT_EQ(library->clips.at("").length, 1.0f);
    EXPECT_FLOAT_EQ(library->clips.at("a_b").length, 3.0f);
}

// The parameter is the JSON value given to the key "bad", pasted in as it stands.
class BrokenClip : public testing::TestWithParam<const char*> {};

TEST_P(BrokenClip, IsLeftOutAloneWhileTheRestLoads) {
    // The good clip comes before the bad one, and the read must still succeed with just that clip
    // in the map.
    auto library = read_anim_library(file(std::string(R"("good": {"length": 1, "fps": 1, "tracks": []}, "bad": )") + GetParam()));
    ASSERT_TRUE(library.ok()) << library.error();
    EXPECT_EQ(library->clips.size(), 1u);
    EXPECT_TRUE(library->clips.contains("good"));
}

// Numbers written as text are not converted, and null counts as wrong for length, path and tracks.
// One key of the wrong size drops the whole clip, even after a good key: the second case has a
// rotation of four numbers followed by one of three. The array [1, 1, [], 4] fails because a clip
// has three fields: length, fps and tracks.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenClip,
    testing::Values(R"({"length": 1, "fps": "30", "tracks": []})",
                    R"({"length": 1, "fps": 1, "tracks": [{"path": "a", "rotation": [[0, 0, 1, 0], [0, 0, 1]]}]})",
                    R"({"length": 1, "fps": 1, "tracks": [{"path": "a", "translation": [[0, 0, 1, 0]]}]})",
                    R"({"length": 1, "fps": 1, "tracks": [{"path": null}]})",
                    R"({"length": 1, "fps": 1, "tracks": [{"rotation": []}]})",
                    R"({"length": 1, "fps": 1, "tracks": null})", R"({"length": 1, "tracks": []})",
                    R"({"length": null, "fps": 1, "tracks": []})", R"([1, 1, [], 4])", R"("clip")", R"(7)"));

TEST(ReadAnimLibrary, RecordsMayBeArraysOfTheirFieldsInOrder) {
    // In array form the position decides the field. The clip is length 1.5, fps 24, then tracks; a
    // track is path, rotation, translation, so "root" has no rotation keys and one translation
    // key. ["tail"] shows that optional fields at the end may be left out. In the state, null
    // holds the place of speed_param so that true still lands on loop.
    auto library = read_anim_library(file(R"("c": [1.5, 24, [["root", [], [[0, 1, 0]]], ["tail"]]])",
                                          controller("[0, false, 1]", R"(["Idle", 1, null, true, [[], {}, ["x", "1d"]], []])")));
    ASSERT_TRUE(library.ok()) << library.error();
    const Clip& clip = library->clips.at("c");
    EXPECT_FLOAT_EQ(clip.fps, 24.0f);
    ASSERT_EQ(clip.tracks.size(), 2u);
    EXPECT_EQ(clip.tracks[0].translation.at(0), glm::vec3(0, 1, 0));
    EXPECT_EQ(clip.tracks[1].path, "tail");
    const State& idle = library->controller.state_machines.at(0).states.at(0);
    EXPECT_FALSE(idle.speed_param.has_value());
    ASSERT_EQ(idle.tree.size(), 3u);
    // [] and {} are the same leaf without a clip.
    EXPECT_FALSE(idle.tree[0].clip.has_value());
    EXPECT_TRUE(idle.tree[0].children.empty());
    EXPECT_FALSE(idle.tree[1].clip.has_value());
    // A node's first two array places are clip and blend, so ["x", "1d"] fills both.
    EXPECT_EQ(idle.tree[2].clip, "x");
    EXPECT_EQ(idle.tree[2].blend, BlendKind::OneD);
}

TEST(ReadAnimLibrary, TransitionsDefaultCanSelfAndConditionsDefaultParamAndMode) {
    // The first transition is an object without "to" and "can_self". The second is an array in the
    // order to, duration, offset, exit_time, has_exit_time, can_self, conditions, with can_self
    // written as false.
    const State state = read_state(R"({"name": "Idle", "speed": 1, "loop": true, "tree": [], "transitions": [
        {"duration": 0, "offset": 0, "exit_time": 0, "has_exit_time": false, "conditions": [{"threshold": 2}]},
        [null, 0, 0, 0, false, false, []]]})");
    ASSERT_EQ(state.transitions.size(), 2u);
    EXPECT_TRUE(state.transitions[0].can_self);
    EXPECT_FALSE(state.transitions[0].to.has_value());
    // A condition with nothing but a threshold is accepted: it has no param, and its mode falls
    // back to Always while the threshold is still read.
    const Condition& only_threshold = state.transitions[0].conditions.at(0);
    EXPECT_FALSE(only_threshold.param.has_value());
    EXPECT_EQ(only_threshold.mode, ConditionMode::Always);
    EXPECT_FLOAT_EQ(only_threshold.threshold, 2.0f);
    EXPECT_FALSE(state.transitions[1].can_self);
}

// A state whose one node holds the `blend` member and whose one condition the `mode` member.
std::string coded_state(std::string_view blend, std::string_view mode) {
    // `blend` must be a complete member without a comma, because it stands alone in its node.
    // `mode` must end with a comma, because "threshold" follows it. An empty string leaves the
    // member out in both cases.
    return R"({"name": "Idle", "speed": 1, "loop": true, "tree": [{)" + std::string(blend) +
           R"(}], "transitions": [{"duration": 0, "offset": 0, "exit_time": 0, "has_exit_time": false,
           "conditions": [{"param": "P", )" + std::string(mode) + R"("threshold": 0}]}]})";
}

std::pair<Node, Condition> read_codes(std::string_view blend, std::string_view mode) {
    const State state = read_state(coded_state(blend, mode));
    // A failed read has already been recorded by read_state, which then returns a default state.
    // The default pair avoids indexing its empty lists, so the caller's comparison can still run.
    if (state.tree.empty() || state.transitions.empty() || state.transitions[0].conditions.empty()) return {};
    return {state.tree[0], state.transitions[0].conditions[0]};
}

TEST(ReadAnimLibrary, ConditionModesAreReadAsNamesAndAnyOtherTextAlwaysHolds) {
    // Names are case sensitive, so "If" is unknown text. Unknown, empty, null and absent modes all
    // end up as Always, and none of them fails the read.
    const std::pair<const char*, ConditionMode> cases[] = {
        {R"("mode": "if",)", ConditionMode::If},           {R"("mode": "if_not",)", ConditionMode::IfNot},
        {R"("mode": "greater",)", ConditionMode::Greater}, {R"("mode": "less",)", ConditionMode::Less},
        {R"("mode": "equals",)", ConditionMode::Equals},   {R"("mode": "not_equal",)", ConditionMode::NotEqual},
        {R"("mode": "If",)", ConditionMode::Always},       {R"("mode": "",)", ConditionMode::Always},
        {R"("mode": null,)", ConditionMode::Always},       {"", ConditionMode::Always},
    };
    for (const auto& [mode, named] : cases) EXPECT_EQ(read_codes("", mode).second.mode, named) << mode;
}

TEST(ReadAnimLibrary, BlendsAreReadAsNamesAndAnyOtherTextIsPolar) {
    // Unlike modes, blends tell unknown text from no text: "1D" becomes Polar, while null or an
    // absent member becomes Direct.
    const std::pair<const char*, BlendKind> cases[] = {
        {R"("blend": "1d")", BlendKind::OneD},          {R"("blend": "freeform_cartesian")", BlendKind::Cartesian},
        {R"("blend": "freeform_directional")", BlendKind::Polar}, {R"("blend": "1D")", BlendKind::Polar},
        {R"("blend": null)", BlendKind::Direct},        {"", BlendKind::Direct},
    };
    for (const auto& [blend, named] : cases) EXPECT_EQ(read_codes(blend, "").first.blend, named) << blend;
}

TEST(ReadAnimLibrary, AModeOrBlendThatIsNoTextFailsTheController) {
    // Unknown text is accepted but a number is a type error. Each pair breaks one of the two
    // members and leaves the other out, so the failure can come from that member alone.
    for (const auto& [blend, mode] : {std::pair{"", R"("mode": 1,)"}, std::pair{R"("blend": 2)", ""}}) {
        // This calls the reader directly, since read_state would record a test failure when the
        // read fails as it should here.
        EXPECT_FALSE(read_anim_library(file("", controller(kLayer, coded_state(blend, mode)))).ok()) << blend << mode;
    }
}

TEST(ReadAnimLibrary, ASpeedParamGivenAsNullOrLeftOutIsNone) {
    EXPECT_FALSE(read_state(kState).speed_param.has_value());
    EXPECT_FALSE(
        read_state(R"({"name": "Idle", "speed": 1, "speed_param": null, "loop": true, "tree": [], "transitions": []})")
            .speed_param.has_value());
}

// One case holds the text of a layer and of a state, one of them broken and the other valid.
// `what` appears in the failure message. The texts are std::string, so the string_view constants
// need an explicit conversion in the list below.
struct BrokenController {
    const char* what;
    std::string layer;
    std::string state;
};

class BrokenControllers : public testing::TestWithParam<BrokenController> {};

// Contrast with BrokenClip: here one bad field, even one deep inside a transition's condition,
// makes the whole read fail.
TEST_P(BrokenControllers, FailTheWholeFile) {
    const BrokenController& c = GetParam();
    EXPECT_FALSE(read_anim_library(file("", controller(c.layer, c.state))).ok()) << c.what;
}

// An index must be written as a plain non-negative integer, so 1.0, -1 and 1e2 are refused, as is
// 1.5 among children. 0 does not pass for false, and a null weight fails like a missing one.
// Arrays must fit their record: the layer has one value too many, and the transition stops after
// can_self, without its required conditions.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenControllers,
    testing::Values(
        BrokenController{"index as 1.0", R"({"state_machine": 1.0, "additive": false, "weight": 1})", std::string(kState)},
        BrokenController{"negative index", R"({"state_machine": -1, "additive": false, "weight": 1})", std::string(kState)},
        BrokenController{"index as 1e2", R"({"state_machine": 1e2, "additive": false, "weight": 1})", std::string(kState)},
        BrokenController{"boolean as 0", R"({"state_machine": 0, "additive": 0, "weight": 1})", std::string(kState)},
        BrokenController{"missing weight", R"({"state_machine": 0, "additive": false})", std::string(kState)},
        BrokenController{"null weight", R"({"state_machine": 0, "additive": false, "weight": null})", std::string(kState)},
        BrokenController{"layer as text", R"("layer")", std::string(kState)},
        BrokenController{"too long array", "[0, false, 1, 2]", std::string(kState)},
        BrokenController{"null name", std::string(kLayer),
                         R"({"name": null, "speed": 1, "loop": true, "tree": [], "transitions": []})"},
        BrokenController{"null tree", std::string(kLayer),
                         R"({"name": "Idle", "speed": 1, "loop": true, "tree": null, "transitions": []})"},
        BrokenController{"short transition array", std::string(kLayer),
                         R"({"name": "Idle", "speed": 1, "loop": true, "tree": [],
                             "transitions": [[null, 0, 0, 0, false, true]]})"},
        BrokenController{"bad condition", std::string(kLayer),
                         R"({"name": "Idle", "speed": 1, "loop": true, "tree": [], "transitions": [
                             {"duration": 0, "offset": 0, "exit_time": 0, "has_exit_time": false,
                              "conditions": [{"param": 3, "threshold": 0}]}]})"},
        BrokenController{"children as floats", std::string(kLayer),
                         R"({"name": "Idle", "speed": 1, "loop": true, "tree": [{"children": [1.5]}], "transitions": []})"}));

TEST(ReadAnimLibrary, UnknownKeysAreIgnoredWhateverTheirValues) {
    // One unknown key sits between known ones and holds a nested null, the other ends the object
    // with a null, and the layer must still read as valid.
    auto library = read_anim_library(file(
        "", controller(R"({"state_machine": 0, "extra": [1, {"x": null}], "additive": false, "weight": 1, "z": null})")));
    EXPECT_TRUE(library.ok()) << library.error();
}

TEST(ReadAnimLibrary, AKeyWrittenTwiceKeepsItsLaterValueAtAnyDepth) {
    // The root is written out by hand because file() can write "_controller" just once. The first
    // "_controller" is a plain text that would fail the read if it were the one used.
    auto library = read_anim_library(
        R"({"_controller": "broken", "_controller": )" + controller(R"({"state_machine": 0, "additive": true,
            "additive": false, "weight": 1})") +
        R"(, "a": {"length": 1, "fps": 1, "tracks": []}, "a": {"length": 2, "fps": 1, "tracks": []},
            "b": {"length": 1, "fps": 1, "tracks": []}, "b": {"length": "broken"}})");
    ASSERT_TRUE(library.ok()) << library.error();
    EXPECT_FALSE(library->controller.layers.at(0).additive);
    EXPECT_FLOAT_EQ(library->clips.at("a").length, 2.0f);
    // The later value wins before it is judged: the broken second "b" replaces the good first one,
    // and the reader does not fall back to it.
    EXPECT_FALSE(library->clips.contains("b"));
}

TEST(ReadAnimLibrary, FailsWithoutOneRootObjectHoldingAController) {
    // The texts are a root array, two root objects in a row, a good clip without a controller, a
    // cut-off object, empty input and a null controller. Each must come back as an error result.
    for (const std::string& text : {std::string("[") + controller() + "]", file("") + " " + file(""),
                                    std::string(R"({"a": {"length": 1, "fps": 1, "tracks": []}})"),
                                    std::string("{"), std::string(""), std::string(R"({"_controller": null})")})
        EXPECT_FALSE(read_anim_library(text).ok()) << text;
}

TEST(ReadControllerDef, ReadsAControllerValue) {
    // This entry point takes an already parsed value, so the controller text is parsed on its own,
    // without the root object that file() would add.
    auto value = json::parse(controller());
    ASSERT_TRUE(value.ok());
    auto def = read_controller_def(*value);
    ASSERT_TRUE(def.ok()) << def.error();
    EXPECT_EQ(def->state_machines.at(0).states.at(0).name, "Idle");
}

TEST(CollectAnimClips, AddsReadableClipsAndReplacesOlderEntries) {
    auto root = json::parse(R"({"x": {"length": 4, "fps": 1, "tracks": []}, "y": 1})");
    ASSERT_TRUE(root.ok());
    // "x" is also in the JSON and must be replaced; "kept" is not and must survive, which shows
    // that the map is added to and not rebuilt.
    ClipMap clips{{"x", Clip{}}, {"kept", Clip{}}};
    collect_anim_clips(std::move(root->members), clips);
    // Two entries remain: the value of "y" is the number 1, which is no clip, so it adds nothing.
    EXPECT_EQ(clips.size(), 2u);
    EXPECT_FLOAT_EQ(clips.at("x").length, 4.0f);
}

// Relative to the data folder that is passed to load_anim_library.
constexpr std::string_view kAnimsFile = "characters/player_body/anims.json";

TEST(LoadAnimLibrary, ReadsTheBodyControllerOfTheDataFolder) {
    support::TempFolder data;
    data.write(kAnimsFile, file(R"("idle": {"length": 1, "fps": 1, "tracks": []})"));
    support::LogCapture log;
    const auto library = load_anim_library(data.path());
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->clips.contains("idle"));
    // A successful load must log nothing at all.
    EXPECT_EQ(log.text(), "");
}

TEST(LoadAnimLibrary, AMissingOrBrokenFileGivesNoneAndOneWarning) {
    support::TempFolder data;
    // The first pass has no file. The second writes valid JSON whose controller lacks its
    // state_machines. Both causes must give the same result and the same message.
    for (const bool present : {false, true}) {
        if (present) data.write(kAnimsFile, R"({"_controller": {"layers": []}})");
        // A new capture for each pass keeps the first warning out of the second comparison. The
        // whole text is compared, so a second warning would fail the test.
        support::LogCapture log;
        EXPECT_EQ(load_anim_library(data.path()), nullptr);
        EXPECT_EQ(log.text(), "warning bots: no body animator (run export_player_anims.py)\n");
    }
}

}  // namespace
