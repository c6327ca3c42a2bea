/*
 * Checks how screen JSON becomes node records, both for text that must fail with an exact message
 * and position and for text that must give exact values. Failing texts sit in one table, each with
 * the reader it goes through: a single record by its type, or a whole screen, where the links
 * between nodes are checked as well. Texts that read go through helpers which report an unexpected
 * error and hand back an empty value so that the test can go on. Many records are accepted both as
 * an object with keys and as an array of values in a fixed order, and several tests compare the
 * two forms.
 */
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ngui/ngui.hpp"
#include "ngui/screen_codecs.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"

namespace ngui {
namespace {

// The four keys every node needs, before the ones a case adds.
std::string node(std::string_view extra = "") {
    // The literal leaves the object open so that `extra` can add keys before the closing brace. It
    // therefore has to start with a comma of its own, as in `,"root":[720]`.
    return R"({"name":"n","active":true,"pos":[1,2,3],"scale":[1,1])" + std::string(extra) + "}";
}

// One failing text. `read` is a plain function pointer, so a template instance such as
// `record_error<NodeDef>` can stand in the table directly.
struct ErrorCase {
    const char* name;
    std::string (*read)(std::string_view);  // the reader's error, or "" when it reads
    const char* text;
    const char* error;
};

// Reads one record on its own, with no list of nodes around it to check its links against. A text
// that unexpectedly reads gives an empty string, which then differs from the expected message and
// fails the case.
template <class T>
std::string record_error(std::string_view text) {
    auto record = json::read_text<T>(text);
    return record ? "" : record.error();
}

// Reads a whole screen. Errors about parents can only come from here, because they need the number
// of nodes and the links between them.
std::string screen_error(std::string_view text) {
    auto nodes = parse_screen_nodes(text);
    return nodes ? "" : nodes.error();
}

class RecordErrors : public testing::TestWithParam<ErrorCase> {};

// The whole message is compared, line and column included, so even a changed wording or position
// fails.
TEST_P(RecordErrors, FailWithTheExactText) {
    EXPECT_EQ(GetParam().read(GetParam().text), GetParam().error);
}

// Columns count from 1. A missing field or a wrong array length is reported where the record or
// array starts, a bad value at the value, and a repeated field at its second value: column 20 for
// the second name. When several fields are missing, the first in the record's order is named, so a
// mover without `up` and `down` reports `up`. Length messages give the full count even where a
// shorter array would do: five widget values fail with "8 elements", yet six read. In the last
// case nodes 1, 3 and 2 form a ring, reported at the first of them in the list.
const ErrorCase ERROR_CASES[] = {
    // NodeDef
    {"NodeMissingActiveIsNamedBeforePos", record_error<NodeDef>, R"({"name":"n","scale":[1,1]})",
     "missing field `active` at line 1 column 1"},
    {"NodeDuplicateName", record_error<NodeDef>, R"({"name":"a","name":"b","active":true,"pos":[0,0,0],"scale":[1,1]})",
     "duplicate field `name` at line 1 column 20"},
    {"NodePosOfTwoNumbers", record_error<NodeDef>, R"({"name":"n","active":true,"pos":[0,0],"scale":[1,1]})",
     "invalid length 2, expected an array of length 3 at line 1 column 33"},
    {"NodeScaleOfThreeNumbers", record_error<NodeDef>, R"({"name":"n","active":true,"pos":[0,0,0],"scale":[1,1,1]})",
     "invalid length 3, expected an array of length 2 at line 1 column 49"},
    {"NodeParentNegative", record_error<NodeDef>, R"({"name":"n","parent":-1,"active":true,"pos":[0,0,0],"scale":[1,1]})",
     "invalid value: integer `-1`, expected u64 at line 1 column 22"},
    {"NodeParentWithFraction", record_error<NodeDef>, R"({"name":"n","parent":1.0,"active":true,"pos":[0,0,0],"scale":[1,1]})",
     "invalid type: floating point `1.0`, expected u64 at line 1 column 22"},
    {"NodeRotZNull", record_error<NodeDef>, R"({"name":"n","active":true,"pos":[0,0,0],"scale":[1,1],"rot_z":null})",
     "invalid type: null, expected f32 at line 1 column 63"},
    {"NodeArrayOfSixteen", record_error<NodeDef>,
     R"(["n",null,true,[0,0,0],[1,1],0,null,null,null,null,null,null,null,null,null,null])",
     "invalid length 16, expected struct NodeDef with 17 elements at line 1 column 1"},
    {"NodeAsText", record_error<NodeDef>, R"("n")", "invalid type: string \"n\", expected struct NodeDef at line 1 column 1"},
    {"ScreenNotAnArray", screen_error, R"({})", "invalid type: map, expected a sequence at line 1 column 1"},
    // WidgetDef
    {"WidgetMissingDepth", record_error<WidgetDef>, R"({"w":1,"h":1,"pivot":0,"color":[1,1,1,1],"enabled":true})",
     "missing field `depth` at line 1 column 1"},
    {"WidgetColourOfThree", record_error<WidgetDef>, R"({"w":1,"h":1,"depth":0,"pivot":0,"color":[1,1,1],"enabled":true})",
     "invalid length 3, expected an array of length 4 at line 1 column 42"},
    {"WidgetDuplicateDepth", record_error<WidgetDef>,
     R"({"w":1,"h":1,"depth":0,"depth":1,"pivot":0,"color":[1,1,1,1],"enabled":true})",
     "duplicate field `depth` at line 1 column 32"},
    {"WidgetAspectOfOne", record_error<WidgetDef>,
     R"({"w":1,"h":1,"depth":0,"pivot":0,"color":[1,1,1,1],"enabled":true,"aspect":[1]})",
     "invalid length 1, expected a tuple of size 2 at line 1 column 76"},
    {"WidgetArrayOfFive", record_error<WidgetDef>, R"([1,1,0,0,[1,1,1,1]])",
     "invalid length 5, expected struct WidgetDef with 8 elements at line 1 column 1"},
    // AnchorDef
    {"AnchorMissingRel", record_error<AnchorDef>, R"({"target":null,"abs":2})", "missing field `rel` at line 1 column 1"},
    {"AnchorArrayOfTwo", record_error<AnchorDef>, R"([null,0])",
     "invalid length 2, expected struct AnchorDef with 3 elements at line 1 column 1"},
    // PanelDef, RootDef
    {"PanelMissingDepth", record_error<PanelDef>, R"({"alpha":1})", "missing field `depth` at line 1 column 1"},
    {"PanelClipOfThree", record_error<PanelDef>, R"({"alpha":1,"depth":0,"clip":[0,0,1]})",
     "invalid length 3, expected an array of length 4 at line 1 column 29"},
    {"PanelArrayOfOne", record_error<PanelDef>, R"([1])",
     "invalid length 1, expected struct PanelDef with 4 elements at line 1 column 1"},
    {"RootEmptyArray", record_error<RootDef>, R"([])", "invalid length 0, expected struct RootDef with 1 element at line 1 column 1"},
    {"RootMissingHeight", record_error<RootDef>, R"({})", "missing field `manual_height` at line 1 column 1"},
    // SpriteDef, TextureDef
    {"SpriteMissingKeysNameNameFirst", record_error<SpriteDef>, R"({"fill_dir":0})", "missing field `name` at line 1 column 1"},
    {"SpriteNameNull", record_error<SpriteDef>,
     R"({"name":null,"type":0,"flip":0,"fill_center":true,"fill_amount":1,"fill_dir":0})",
     "invalid type: null, expected a string at line 1 column 9"},
    {"SpriteArrayOfSix", record_error<SpriteDef>, R"([null,"s",0,0,true,1])",
     "invalid length 6, expected struct SpriteDef with 7 elements at line 1 column 1"},
    {"SpriteTypeWithFraction", record_error<SpriteDef>,
     R"({"name":"s","type":1.5,"flip":0,"fill_center":true,"fill_amount":1,"fill_dir":0})",
     "invalid type: floating point `1.5`, expected i32 at line 1 column 20"},
    {"TextureEmptyArray", record_error<TextureDef>, R"([])",
     "invalid length 0, expected struct TextureDef with 6 elements at line 1 column 1"},
    {"TextureUvOfThree", record_error<TextureDef>, R"({"uv":[0,0,1]})",
     "invalid length 3, expected an array of length 4 at line 1 column 7"},
    {"TextureFlipNull", record_error<TextureDef>, R"({"flip":null})", "invalid type: null, expected i32 at line 1 column 9"},
    {"TextureDuplicatePng", record_error<TextureDef>, R"({"png":"a","png":"b"})", "duplicate field `png` at line 1 column 18"},
    // LabelDef, MaterialDef
    {"LabelMissingText", record_error<LabelDef>, R"({"size":1})", "missing field `text` at line 1 column 1"},
    {"LabelAlignWithFraction", record_error<LabelDef>,
     R"({"text":"t","size":12,"align":1.0,"overflow":0,"effect":0,"effect_color":[0,0,0,1],"effect_dist":[1,1],"spacing":[0,0]})",
     "invalid type: floating point `1.0`, expected i32 at line 1 column 31"},
    {"LabelKeyNull", record_error<LabelDef>,
     R"({"text":"t","size":12,"align":1,"overflow":0,"effect":0,"effect_color":[0,0,0,1],"effect_dist":[1,1],"spacing":[0,0],"key":null})",
     "invalid type: null, expected a string at line 1 column 124"},
    {"LabelSpacingOfThree", record_error<LabelDef>,
     R"({"text":"t","size":12,"align":1,"overflow":0,"effect":0,"effect_color":[0,0,0,1],"effect_dist":[1,1],"spacing":[0,0,0]})",
     "invalid length 3, expected an array of length 2 at line 1 column 112"},
    {"LabelArrayOfEight", record_error<LabelDef>, R"(["t",null,12,0,0,0,[0,0,0,1],[1,1]])",
     "invalid length 8, expected struct LabelDef with 14 elements at line 1 column 1"},
    {"MaterialEmptyArray", record_error<MaterialDef>, R"([])",
     "invalid length 0, expected struct MaterialDef with 2 elements at line 1 column 1"},
    // ButtonDef, PressDef, MoverDef, SliderDef
    {"ButtonOnClickNull", record_error<ButtonDef>, R"({"on_click":null})",
     "invalid type: null, expected a sequence at line 1 column 13"},
    {"ButtonBackdropNull", record_error<ButtonDef>, R"({"backdrop":null})", "invalid type: null, expected a boolean at line 1 column 13"},
    {"ButtonDuplicateTween", record_error<ButtonDef>, R"({"tween":1,"tween":2})", "duplicate field `tween` at line 1 column 20"},
    {"ButtonHoverOfThree", record_error<ButtonDef>, R"({"hover_color":[1,1,1]})",
     "invalid length 3, expected an array of length 4 at line 1 column 16"},
    {"PressOnPressNegative", record_error<PressDef>, R"({"on_press":[-1]})", "invalid value: integer `-1`, expected u64 at line 1 column 14"},
    {"MoverMissingDown", record_error<MoverDef>, R"({"target":0,"up":[0,0]})", "missing field `down` at line 1 column 1"},
    {"MoverMissingUpAndDown", record_error<MoverDef>, R"({"target":0})", "missing field `up` at line 1 column 1"},
    {"MoverTargetWithFraction", record_error<MoverDef>, R"({"target":2.0,"up":[0,0],"down":[0,0]})",
     "invalid type: floating point `2.0`, expected u64 at line 1 column 11"},
    {"MoverArrayOfTwo", record_error<MoverDef>, R"([1,[0,0]])",
     "invalid length 2, expected struct MoverDef with 3 elements at line 1 column 1"},
    {"SliderArrayOfOne", record_error<SliderDef>, R"([0.5])",
     "invalid length 1, expected struct SliderDef with 2 elements at line 1 column 1"},
    {"SliderValueNull", record_error<SliderDef>, R"({"value":null})", "invalid type: null, expected f32 at line 1 column 10"},
    {"SliderMissingValue", record_error<SliderDef>, R"({"thumb":1})", "missing field `value` at line 1 column 1"},
    // The tree
    {"ParentBeyondTheNodes", screen_error, R"([{"name":"n","parent":5,"active":true,"pos":[0,0,0],"scale":[1,1]}])",
     "invalid value: integer `5`, expected a node index below 1 at line 1 column 23"},
    {"ParentOfItself", screen_error, R"([{"name":"n","parent":0,"active":true,"pos":[0,0,0],"scale":[1,1]}])",
     "invalid value: integer `0`, expected a parent that is not its own descendant at line 1 column 23"},
    {"ParentsInACycle", screen_error,
     "[[\"a\",null,true,[0,0,0],[1,1],0,null,null,null,null,null,null,null,null,null,null,null],\n"
     " [\"b\",3,true,[0,0,0],[1,1],0,null,null,null,null,null,null,null,null,null,null,null],\n"
     " [\"c\",1,true,[0,0,0],[1,1],0,null,null,null,null,null,null,null,null,null,null,null],\n"
     " [\"d\",2,true,[0,0,0],[1,1],0,null,null,null,null,null,null,null,null,null,null,null]]",
     "invalid value: integer `3`, expected a parent that is not its own descendant at line 2 column 7"},
};

INSTANTIATE_TEST_SUITE_P(ScreenFile, RecordErrors, testing::ValuesIn(ERROR_CASES), support::CaseName{});

// Uses `EXPECT_TRUE` because the `ASSERT` forms need a function returning void. After a failure
// the caller goes on with a default record, so one bad text can bring further mismatches behind
// it.
template <class T>
T read_record(std::string_view text) {
    auto record = json::read_text<T>(text);
    EXPECT_TRUE(record) << text << ": " << (record ? "" : record.error());
    return record ? *record : T{};
}

// A failed read gives an empty list. A test that indexes the nodes should therefore assert their
// number first.
std::vector<NodeDef> read_screen(std::string_view text) {
    auto nodes = parse_screen_nodes(text);
    EXPECT_TRUE(nodes) << text << ": " << (nodes ? "" : nodes.error());
    return nodes ? *nodes : std::vector<NodeDef>{};
}

TEST(ScreenFile, AnEmptyArrayIsAScreenWithoutNodes) {
    auto nodes = parse_screen_nodes(" [ ] ");
    // Asserted, not only expected, since the next lines reach into the result.
    ASSERT_TRUE(nodes) << nodes.error();
    EXPECT_TRUE(nodes->empty());
    // Without a root record to set it, the canvas height falls back to 768.
    EXPECT_EQ(canvas_height(*nodes), 768.0f);
}

TEST(ScreenFile, ANodeWithTheFourRequiredKeysHasNoRecords) {
    // Unknown keys are skipped together with whatever is nested in them, and a null parent reads
    // like a missing one.
    const auto nodes = read_screen("[" + node(R"(,"tag":{"deep":[1,{"x":null}]},"kind":null,"parent":null)") + "]");
    ASSERT_EQ(nodes.size(), 1u);
    // Only the name and position are filled in. The comparison holds because the active flag and
    // the scale in the text equal the defaults of `NodeDef`.
    NodeDef expected;
    expected.name = "n";
    expected.pos = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(nodes[0], expected);
}

TEST(ScreenFile, ANodeArrayOfSeventeenReadsLikeTheObject) {
    // The parent stands second, before the active flag. The array must be complete: the same text
    // with one null less is an error in the table above.
    const auto array = read_record<NodeDef>(R"(["n",null,true,[1,2,3],[1,1],0,null,null,null,null,null,null,null,null,null,null,null])");
    EXPECT_EQ(array, read_record<NodeDef>(node()));
}

TEST(ScreenFile, PivotCodesBeyondEightActAsTheBottomRow) {
    // The pivot is the fourth value, and the two optional values at the end are left off.
    const auto widget = [](int pivot) {
        return read_record<WidgetDef>("[1,1,0," + std::to_string(pivot) + ",[1,1,1,1],true]").pivot;
    };
    EXPECT_EQ(widget(0), Pivot::TopLeft);
    EXPECT_EQ(widget(4), Pivot::Centre);
    EXPECT_EQ(widget(6), Pivot::BottomLeft);
    // Codes run in rows of three. Code 9 is the start of a fourth row and 14 the end of a fifth;
    // both are held at the bottom row and keep their column, 9 % 3 = 0 for left and 14 % 3 = 2 for
    // right.
    EXPECT_EQ(widget(9), Pivot::BottomLeft);
    EXPECT_EQ(widget(14), Pivot::BottomRight);
    // The factors run from 0 at the left to 1 at the right, and from 0 at the bottom to 1 at the
    // top, in line with a y axis that points up.
    EXPECT_EQ(pivot_factors(Pivot::TopRight), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(pivot_factors(Pivot::Bottom), glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(pivot_factors(Pivot::Left), glm::vec2(0.0f, 0.5f));
}

TEST(ScreenFile, AWidgetOfSixValuesHasNoAnchorsAndNoAspect) {
    // The order is width, height, depth, pivot, colour and enabled. Six values are the least a
    // widget array can have.
    const auto widget = read_record<WidgetDef>("[10,20,3,4,[1,0.5,0,1],false]");
    EXPECT_EQ(widget.w, 10.0f);
    EXPECT_EQ(widget.h, 20.0f);
    EXPECT_EQ(widget.depth, 3);
    EXPECT_EQ(widget.color, Colour(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_FALSE(widget.enabled);
    EXPECT_TRUE(widget.anchors.empty());
    EXPECT_FALSE(widget.aspect);
}

TEST(ScreenFile, AnchorsKeepEverySideNameAndTheLastOfARepeatedOne) {
    // "top" comes twice, first as an object and then as an array, and the later one replaces the
    // whole entry. That holds for names inside a map only: a repeated field of the record itself,
    // such as `depth`, is an error.
    const auto widget = read_record<WidgetDef>(
        R"({"w":1,"h":1,"depth":0,"pivot":4,"color":[1,1,1,1],"enabled":true,"aspect":[2,1.5],)"
        R"("anchors":{"Left":{"rel":0,"abs":1},"top":{"target":null,"rel":1,"abs":-4},"top":[0,0.5,2]}})");
    ASSERT_EQ(widget.anchors.size(), 2u);
    // The side's name keeps its capital letter, and a missing `target` reads as none.
    EXPECT_EQ(widget.anchors.at("Left"), (AnchorDef{std::nullopt, 0.0f, 1.0f}));
    EXPECT_EQ(widget.anchors.at("top"), (AnchorDef{0, 0.5f, 2.0f}));
    // Mode 2 derives the width from the height and mode 1 the other way round. An unknown mode,
    // such as 7 below, falls back to `Free` and is no error.
    EXPECT_EQ(widget.aspect, (AspectDef{AspectMode::WidthFromHeight, 1.5f}));
    EXPECT_EQ(read_record<AspectDef>("[7,2]").mode, AspectMode::Free);
    EXPECT_EQ(read_record<AspectDef>("[1,2]").mode, AspectMode::HeightFromWidth);
}

TEST(ScreenFile, APanelWithAlphaAndDepthHasNoClip) {
    // Without a clip the flag is false and the box all zero. With one, its four numbers are kept
    // as they stand.
    EXPECT_EQ(read_record<PanelDef>(R"({"alpha":0.5,"depth":2})"), (PanelDef{0.5f, 2, false, Box(0.0f)}));
    EXPECT_EQ(read_record<PanelDef>(R"([1,0,-3,[1,2,3,4]])"), (PanelDef{1.0f, 0, true, Box(1, 2, 3, 4)}));
}

TEST(ScreenFile, SpriteCodesAreNamed) {
    // The flip code 7 is unknown and becomes `None`, while the fill amount 1.2 is kept as read and
    // not held to 1.
    const auto sprite = read_record<SpriteDef>(R"({"name":"s","type":3,"flip":7,"fill_center":false,"fill_amount":1.2,"fill_dir":2})");
    EXPECT_FALSE(sprite.atlas);
    EXPECT_EQ(sprite.type, SpriteType::Filled);
    EXPECT_EQ(sprite.flip, Flip::None);
    EXPECT_EQ(sprite.fill_amount, 1.2f);
    EXPECT_EQ(sprite.fill_dir, FillDirection::Whole);
    // The same record as an array, with a null atlas first. Type 9 is unknown and falls back to
    // `Stretched`.
    const auto other = read_record<SpriteDef>(R"([null,"s",9,3,true,0,1])");
    EXPECT_EQ(other.type, SpriteType::Stretched);
    EXPECT_EQ(other.flip, Flip::Both);
    EXPECT_EQ(other.fill_dir, FillDirection::Vertical);
}

TEST(ScreenFile, AnEmptyTextureAndTheArrayOfOneNullHaveTheDefaults) {
    const TextureDef empty = read_record<TextureDef>("{}");
    EXPECT_EQ(empty, TextureDef{});
    // One value is the least a texture array can have, so a single null reads while `[]` is an
    // error. The empty object has no such limit.
    EXPECT_EQ(read_record<TextureDef>("[null]"), TextureDef{});
    // An empty material object still counts as present and gives a material of defaults, not an
    // absent one.
    const auto texture = read_record<TextureDef>(R"({"png":"a.png","uv":[0,0.5,1,0.5],"type":1,"border":[10,20,30,40],"material":{}})");
    EXPECT_EQ(texture.type, TextureType::Sliced);
    EXPECT_EQ(texture.border, glm::vec4(10, 20, 30, 40));
    EXPECT_EQ(texture.material, MaterialDef{});
    EXPECT_EQ(read_record<TextureDef>(R"({"type":5})").type, TextureType::Stretched);
}

TEST(ScreenFile, ALabelOfTheNineRequiredKeysHasTheDefaults) {
    // The keys behind these, from the line limit to the gradient colours, are left out and must
    // come out as their defaults.
    const char* nine = R"({"text":"t","size":12,"align":1,"overflow":2,"effect":3,"effect_color":[0,0,0,1],"effect_dist":[1,2],"spacing":[3,4],"font":null})";
    const auto label = read_record<LabelDef>(nine);
    EXPECT_FALSE(label.font);
    EXPECT_EQ(label.size, 12.0f);
    EXPECT_EQ(label.align, Align::Left);
    EXPECT_EQ(label.overflow, Overflow::ResizeFreely);
    EXPECT_EQ(label.effect, Effect::Outline8);
    EXPECT_EQ(label.max_lines, 0);
    EXPECT_EQ(label.key, "");
    EXPECT_FALSE(label.gradient);
    EXPECT_EQ(label.gradient_top, Colour(1.0f));
    EXPECT_EQ(label.gradient_bottom, Colour(1.0f));
    // In the array form the font stands second, right after the text. Eight values are too few,
    // nine are enough.
    EXPECT_EQ(read_record<LabelDef>(R"(["t",null,12,1,2,3,[0,0,0,1],[1,2],[3,4]])"), label);
    // Code 7 is unknown to all three settings, and each falls back to its own default value.
    const auto odd = read_record<LabelDef>(R"(["t",null,12,7,7,7,[0,0,0,1],[1,2],[3,4]])");
    EXPECT_EQ(odd.align, Align::ByPivot);
    EXPECT_EQ(odd.overflow, Overflow::None);
    EXPECT_EQ(odd.effect, Effect::None);
}

TEST(ScreenFile, MaterialFloatsKeepTheLastOfARepeatedName) {
    // Shader values are a map by name, so a repeated name overwrites as it does for anchors: 0.4
    // replaces 0.3.
    const auto material = read_record<MaterialDef>(R"({"shader":"TextMeshPro/Distance Field SDF","floats":{"_Outline":0.3,"_Outline":0.4}})");
    EXPECT_EQ(material.floats.at("_Outline"), 0.4f);
    EXPECT_EQ(read_record<MaterialDef>("{}"), MaterialDef{});
}

TEST(ScreenFile, EmptyButtonsAndPressesHaveTheDefaults) {
    EXPECT_EQ(read_record<ButtonDef>("{}"), ButtonDef{});
    // An empty array is fine for a button because none of its values are required; for a root or a
    // texture it is an error.
    EXPECT_EQ(read_record<ButtonDef>("[]"), ButtonDef{});
    // Null stands for absent on these three keys only. On `on_click` or `backdrop` it is an error,
    // as the table above shows.
    EXPECT_EQ(read_record<ButtonDef>(R"({"tween":null,"hover_color":null,"pressed_color":null})"), ButtonDef{});
    EXPECT_EQ(read_record<PressDef>("{}"), PressDef{});
    // Each mover is given as an array of target, up and down. Its target isn't checked here, since
    // a record read alone knows no node list.
    const auto press = read_record<PressDef>(R"({"move":[[2,[0,1],[0,-1]]],"on_press":[3],"on_release":[4,5]})");
    ASSERT_EQ(press.move.size(), 1u);
    EXPECT_EQ(press.move[0], (MoverDef{2, {0.0f, 1.0f}, {0.0f, -1.0f}}));
    EXPECT_EQ(press.on_release, (std::vector<NodeIndex>{4, 5}));
}

TEST(ScreenFile, ASliderWithOnlyAValueHasNoThumbAndIsNotClamped) {
    EXPECT_EQ(read_record<SliderDef>(R"({"value":0.5})"), (SliderDef{0.5f, std::nullopt}));
    EXPECT_EQ(read_record<SliderDef>("[0.5,null]"), (SliderDef{0.5f, std::nullopt}));
    // Reading keeps 1.5 as it is. Limiting the value to the range from 0 to 1 is left to
    // `set_slider_value`.
    EXPECT_EQ(read_record<SliderDef>(R"({"value":1.5,"thumb":2})"), (SliderDef{1.5f, 2}));
}

TEST(ScreenFile, NumbersBeyondTheFloatRangeKeepTheDefault) {
    // The largest float is about 3.4028e38. A number beyond it is neither an error nor infinity;
    // the field just keeps the value it had.
    EXPECT_EQ(read_record<SliderDef>(R"({"value":1e39})").value, 0.0f);
    EXPECT_EQ(read_record<SliderDef>(R"({"value":-1e300})").value, 0.0f);
    // The default of this field is 1, not 0, which shows that the old value is kept and not
    // replaced by zero.
    EXPECT_EQ(read_record<SpriteDef>(R"([null,"s",3,0,true,1e300,0])").fill_amount, 1.0f);
    const auto widget = read_record<WidgetDef>("[1e39,-1e39,0,0,[1,1,1,1],true]");
    EXPECT_EQ(widget.w, 0.0f);
    EXPECT_EQ(widget.h, 0.0f);
    EXPECT_EQ(read_record<LabelDef>(R"(["t",null,1e39,0,0,0,[0,0,0,1],[1,2],[3,4]])").size, 0.0f);
    // Just below the limit, so it still reads as a number.
    EXPECT_EQ(read_record<SliderDef>(R"({"value":3.4e38})").value, 3.4e38f);
}

TEST(ScreenFile, LinksThatNameNoNodeReadAsAbsent) {
    // With two nodes only the links 0 and 1 are valid. The first node has three links to 2 and
    // each one reads as absent, whereas a parent out of range makes the whole screen fail.
    const auto nodes = read_screen(
        "[" + node(R"(,"widget":[1,1,0,0,[1,1,1,1],true,{"left":[1,0,0],"right":[2,1,0]}],"slider":[0,2],"button":{"tween":2})") +
        "," + node(R"(,"parent":0,"slider":[0,1],"button":{"tween":0})") + "]");
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].widget->anchors.at("left").target, NodeIndex{1});
    // The anchor itself stays in the map and loses only its target.
    EXPECT_FALSE(nodes[0].widget->anchors.at("right").target);
    EXPECT_FALSE(nodes[0].slider->thumb);
    EXPECT_FALSE(nodes[0].button->tween);
    // The second node names itself as its thumb. For this link only the range is checked, while a
    // node that is its own parent is an error.
    EXPECT_EQ(nodes[1].slider->thumb, NodeIndex{1});
    EXPECT_EQ(nodes[1].button->tween, NodeIndex{0});
}

TEST(ScreenFile, TheFirstRootSetsTheCanvasHeight) {
    // The first node has no root record and is passed over. Of the two that follow, the one
    // earlier in the list wins, so 1080 is used and 720 is not.
    const auto nodes = read_screen("[" + node() + "," + node(R"(,"root":{"manual_height":1080})") + "," +
                                   node(R"(,"root":[720])") + "]");
    EXPECT_EQ(canvas_height(nodes), 1080.0f);
}

}  // namespace
}  // namespace ngui
