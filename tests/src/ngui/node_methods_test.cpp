// Finding and editing the nodes of a loaded screen.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngui/node_methods.hpp"

namespace ngui {
namespace {

// Leaving out the parent makes the node a root. A given parent is the position of another node in
// the list handed to `screen_of`, so inserting or reordering nodes in a test list shifts the
// meaning of the parents behind it.
NodeDef node(std::string name, std::optional<NodeIndex> parent = std::nullopt) {
    NodeDef made;
    made.name = std::move(name);
    made.parent = parent;
    return made;
}

// Sizes both entity lists to the node count before the nodes are moved out, because the moved-from
// vector can no longer be relied on for its size. The three lists are parallel, one slot for each
// node. `dirty` is cleared so that a test sees only the mark left by the call it makes.
NguiScreen screen_of(std::vector<NodeDef> nodes) {
    NguiScreen screen;
    screen.widget_entities.resize(nodes.size());
    screen.hit_entities.resize(nodes.size());
    screen.nodes = std::move(nodes);
    screen.dirty = false;
    return screen;
}

// A (0), B (1) under A, X (2) under B, X (3) under A, root "" (4), C (5) under it.
NguiScreen tree() { return screen_of({node("A"), node("B", 0), node("X", 1), node("X", 0), node(""), node("C", 4)}); }

// One row of the lookup table. Holding the call as a function lets finders with different
// arguments share one test, and an empty `expected` stands for no match.
struct LookupCase {
    const char* name;
    std::function<std::optional<std::size_t>(const NguiScreen&)> lookup;
    std::optional<std::size_t> expected;
};

class Lookup : public testing::TestWithParam<LookupCase> {};

// Each case searches a freshly built tree, so no case depends on another.
TEST_P(Lookup, FindsTheNode) { EXPECT_EQ(GetParam().lookup(tree()), GetParam().expected); }

// The two nodes named X tell the rules apart. By name alone the lower index wins, so `find_node`
// gives 2, not 3, and case matters. Paths match as endings: "B/X" fits "A/B/X" (2) but not "A/X"
// (3), "A/X" fits only 3, and "/X" fits both and gives 2. A descendant search counts its own root,
// stays inside the subtree (C hangs under 4, not 1), and gives nothing for root 9, which lies past
// the six nodes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lookup,
    testing::Values(
        LookupCase{"find_node_lowest", [](const NguiScreen& s) { return find_node(s, "X"); }, 2},
        LookupCase{"find_node_case", [](const NguiScreen& s) { return find_node(s, "x"); }, std::nullopt},
        LookupCase{"descendant_root_first", [](const NguiScreen& s) { return find_descendant(s, 0, "A"); }, 0},
        LookupCase{"descendant_by_index", [](const NguiScreen& s) { return find_descendant(s, 0, "X"); }, 2},
        LookupCase{"descendant_outside", [](const NguiScreen& s) { return find_descendant(s, 1, "C"); }, std::nullopt},
        LookupCase{"descendant_bad_root", [](const NguiScreen& s) { return find_descendant(s, 9, "X"); }, std::nullopt},
        LookupCase{"path_b_x", [](const NguiScreen& s) { return find_by_path(s, "B/X"); }, 2},
        LookupCase{"path_slash_x", [](const NguiScreen& s) { return find_by_path(s, "/X"); }, 2},
        LookupCase{"path_a_x", [](const NguiScreen& s) { return find_by_path(s, "A/X"); }, 3},
        LookupCase{"path_partial_name", [](const NguiScreen& s) { return find_by_path(s, "/B/X"); }, 2},
        LookupCase{"path_empty_root", [](const NguiScreen& s) { return find_by_path(s, "/C"); }, 5},
        LookupCase{"path_empty_tail", [](const NguiScreen& s) { return find_by_path(s, ""); }, 0},
        LookupCase{"path_missing", [](const NguiScreen& s) { return find_by_path(s, "B/C"); }, std::nullopt}),
    [](const testing::TestParamInfo<LookupCase>& param) { return std::string(param.param.name); });

TEST(NodeMethods, DescendantsAndPaths) {
    const NguiScreen screen = tree();
    // The root itself is part of its subtree and comes first. The order matters too: going level
    // by level would give 0, 1, 3, 2 instead.
    EXPECT_EQ(collect_descendants(screen, 0), (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(collect_descendants(screen, 1), (std::vector<std::size_t>{1, 2}));
    // Index 6 is one past the last node and gives an empty list, not a list holding the bad index.
    EXPECT_TRUE(collect_descendants(screen, 6).empty());
    // Nodes 2 and 3 share the name X, so only the full path tells them apart.
    EXPECT_EQ(node_path(screen, 2), "A/B/X");
    EXPECT_EQ(node_path(screen, 3), "A/X");
    // The root above C adds its empty name and still the separator, which is why the path starts
    // with a slash.
    EXPECT_EQ(node_path(screen, 5), "/C");
}

// The path tests answer as the built path text would, names holding "/" and empty names
// included.
TEST(NodeMethods, PathTestsAgreeWithThePathText) {
    // The paths come out as "Root", "Root/a/b", "Root/a/b/", "Root/a/b//b", "Root/ab", "Root",
    // "Root/a/bX" and "Root/a/bX/b". A slash inside a name looks just like a separator, the
    // nameless node 2 gives two slashes in a row, and nodes 0 and 5 share one path.
    const NguiScreen screen = screen_of({node("Root"), node("a/b", 0), node("", 1), node("b", 2), node("ab", 0),
                                         node("Root"), node("a/bX", 5), node("b", 6)});
    // The texts start and stop in awkward places: "t/a" crosses from one name into the next in
    // mid-word, "b//b" spans the nameless node, "X/b" ends only the path of node 7, and "Rooot" is
    // a near miss that no path holds.
    const std::vector<std::string> texts{"", "/", "b", "/b", "a/b", "b//b", "Root/a/b", "Root/a/b//b", "t/a",
                                         "X/b", "Root/ab", "/a/", "oo", "Rooot", "//"};
    for (std::size_t n = 0; n < screen.nodes.size(); ++n) {
        // The built text is the reference here. The path tests are compared with plain string
        // searches on it, so this test shows agreement with `node_path`, while the literal paths
        // are checked in the test above.
        const std::string path = node_path(screen, n);
        for (const std::string& text : texts) {
            // An ending may start in the middle of a name: "b" ends "Root/ab" although no node on
            // that path is called "b".
            EXPECT_EQ(path_ends_with(screen, n, text), path.ends_with(text)) << path << " ends with " << text;
            EXPECT_EQ(path_contains(screen, n, text), path.find(text) != std::string::npos) << path << " holds " << text;
        }
        // Every node is paired with every base, itself and unrelated ones included, since the
        // answer depends on the text and not on who is whose parent.
        for (std::size_t base = 0; base < screen.nodes.size(); ++base)
            for (const std::string_view then : {"", "/", "X"}) {
                // With base 1 and "X" the prefix is "Root/a/bX". It begins the path of node 7,
                // "Root/a/bX/b", although node 1 is no ancestor of node 7.
                const std::string prefix = node_path(screen, base) + std::string(then);
                EXPECT_EQ(path_begins_with_path(screen, n, base, then), path.starts_with(prefix))
                    << path << " begins with " << prefix;
            }
    }
}

TEST(NodeMethods, FindNamedInContinuesBehindTheLastMatch) {
    const NguiScreen screen = tree();
    const std::vector<std::size_t> list = collect_descendants(screen, 0);
    // The span only views `list`, which therefore has to outlive it. The search takes the cursor
    // by reference and moves it on, so the same call gives a different answer each time.
    std::span<const std::size_t> cursor(list);
    EXPECT_EQ(find_named_in(cursor, screen, "X"), 2u);
    // The match at 2 is already behind the cursor, otherwise it would be found again here.
    EXPECT_EQ(find_named_in(cursor, screen, "X"), 3u);
    EXPECT_EQ(find_named_in(cursor, screen, "X"), std::nullopt);
    // A search without a match uses up the rest of the list, so a loop over the matches can stop
    // at the first empty result.
    EXPECT_TRUE(cursor.empty());
}

TEST(NodeMethods, ActiveInHierarchyTakesOverridesFirst) {
    NguiScreen screen = tree();
    // Switching off B in its own record hides X (2) below it, while X (3) hangs directly under A
    // and stays visible.
    screen.nodes[1].active = false;
    EXPECT_FALSE(active_in_hierarchy(screen, 2));
    EXPECT_TRUE(active_in_hierarchy(screen, 3));
    // The override on B beats its record, which stays false to the end of the test. The override
    // on A then hides everything below A, node 3 included.
    screen.active_overrides[1] = true;
    screen.active_overrides[0] = false;
    EXPECT_FALSE(active_in_hierarchy(screen, 3));
    screen.active_overrides[0] = true;
    // Node 2 needs itself, B and A to be active. B counts as active through its override alone.
    EXPECT_TRUE(active_in_hierarchy(screen, 2));
}

// One row of the precedence table. An empty `label` means a node without a label record, and an
// empty `override_` means that no override is stored at all.
struct TextCase {
    const char* name;
    std::optional<LabelDef> label;
    Strings strings;
    std::optional<std::string> override_;
    std::string expected;
};

// Both arguments are strings, so swapping them compiles without a word: the shown text comes
// first, the key second.
LabelDef label(std::string text, std::string key) {
    LabelDef made;
    made.text = std::move(text);
    made.key = std::move(key);
    return made;
}

class LabelText : public testing::TestWithParam<TextCase> {};

TEST_P(LabelText, FollowsThePrecedence) {
    NguiScreen screen = screen_of({node("L")});
    screen.nodes[0].label = GetParam().label;
    screen.strings = GetParam().strings;
    // The override is written straight into the map instead of through `set_text`, so a failure
    // here points at `label_text`. Without an override the map stays empty.
    if (GetParam().override_) screen.text_overrides[0] = *GetParam().override_;
    EXPECT_EQ(label_text(screen, 0), GetParam().expected);
}

// The order shown is override, entry under the key, entry under the label's own text, and last the
// own text itself. In `by_key` both entries exist and "keyed" wins over "by text"; in `by_text`
// the key "k" has no entry, so "own" is looked up instead. An override even gives text to a node
// without a label, while the string table alone does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelText,
    testing::Values(TextCase{"override_wins", label("own", "k"), {{"k", "keyed"}}, "code", "code"},
                    TextCase{"no_label", std::nullopt, {{"k", "keyed"}}, std::nullopt, ""},
                    TextCase{"no_label_override", std::nullopt, {}, "code", "code"},
                    TextCase{"no_strings", label("own", "k"), {}, std::nullopt, "own"},
                    TextCase{"by_key", label("own", "k"), {{"k", "keyed"}, {"own", "by text"}}, std::nullopt, "keyed"},
                    TextCase{"empty_key", label("own", ""), {{"", "empty key"}}, std::nullopt, "empty key"},
                    TextCase{"by_text", label("own", "k"), {{"own", "by text"}}, std::nullopt, "by text"},
                    TextCase{"own_text", label("own", "k"), {{"other", "x"}}, std::nullopt, "own"}),
    [](const testing::TestParamInfo<TextCase>& param) { return std::string(param.param.name); });

TEST(NodeMethods, LocaliseFallsBackToTheKey) {
    NguiScreen screen = tree();
    // The table holds a single entry, so "other" is missing from it and comes back unchanged.
    screen.strings = {{"k", "text"}};
    EXPECT_EQ(localise(screen, "k"), "text");
    EXPECT_EQ(localise(screen, "other"), "other");
}

// A slider (0, width 200, centre pivot, thumb 1) and its thumb at y 7; a sprite node (2) with a
// disabled white widget.
NguiScreen editable() {
    NguiScreen screen = screen_of({node("Slider"), node("Thumb", 0), node("Sprite")});
    // The slider cases depend on this width: around a centre pivot the track runs from -100 to
    // 100.
    screen.nodes[0].widget.emplace().w = 200.0f;
    screen.nodes[0].slider.emplace().thumb = 1;
    // The y of 7 has to survive when the slider moves its thumb, while the x of 3 is replaced.
    screen.nodes[1].pos = {3.0f, 7.0f, 0.0f};
    // It starts out disabled so that a case can see `set_color` switch it on.
    screen.nodes[2].widget.emplace().enabled = false;
    screen.nodes[2].sprite.emplace().name = "dot";
    screen.nodes[2].sprite->atlas = "atlas";
    return screen;
}

// One setter call with its setup and its outcome. `before` may be null when a case starts from the
// plain screen; `holds` looks at the stored state once the change is made.
struct SetterCase {
    const char* name;
    std::function<void(NguiScreen&)> before;  // leaves dirty as it finds it
    std::function<void(NguiScreen&)> change;
    bool dirty;
    std::function<bool(const NguiScreen&)> holds;
};

class Setter : public testing::TestWithParam<SetterCase> {};

TEST_P(Setter, StoresAndMarksDirtyOnlyOnChange) {
    NguiScreen screen = editable();
    // Calling an empty `std::function` throws, hence the test for it first.
    if (GetParam().before) GetParam().before(screen);
    // Cleared after the setup, which is often the very same setter. Its mark would otherwise hide
    // whether the second call sets one of its own.
    screen.dirty = false;
    GetParam().change(screen);
    EXPECT_EQ(screen.dirty, GetParam().dirty);
    EXPECT_TRUE(GetParam().holds(screen));
}

// Setters mark the screen only when the stored value differs, a first override included, even if
// it repeats the record. NaN never equals itself, so writing it twice counts as a change.
// `set_image` marks every time, `set_image_once` not on a repeat. In `color_enables` the colour is
// already white, so enabling the widget is the change. The `_of` forms search the whole screen by
// exact name, the `_in` forms only the given subtree with its root, and a name that isn't found
// changes nothing. Checks use `at`, which throws on a missing entry instead of adding one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Setter,
    testing::Values(
        SetterCase{"text_new", nullptr, [](NguiScreen& s) { set_text(s, 2, "a"); }, true,
                   [](const NguiScreen& s) { return s.text_overrides.at(2) == "a"; }},
        SetterCase{"text_same", [](NguiScreen& s) { set_text(s, 2, "a"); }, [](NguiScreen& s) { set_text_str(s, 2, "a"); },
                   false, [](const NguiScreen& s) { return s.text_overrides.at(2) == "a"; }},
        SetterCase{"text_other", [](NguiScreen& s) { set_text(s, 2, "a"); }, [](NguiScreen& s) { set_text_str(s, 2, "b"); },
                   true, [](const NguiScreen& s) { return s.text_overrides.at(2) == "b"; }},
        SetterCase{"sprite_new", nullptr, [](NguiScreen& s) { set_sprite(s, 2, "ring"); }, true,
                   [](const NguiScreen& s) {
                       // Only the sprite's name is replaced and its atlas stays. The node is also
                       // listed in `resprited`, which the next case expects to stay empty when the
                       // name is the same.
                       return s.nodes[2].sprite->name == "ring" && s.nodes[2].sprite->atlas == "atlas" && s.resprited.contains(2);
                   }},
        SetterCase{"sprite_same", nullptr, [](NguiScreen& s) { set_sprite(s, 2, "dot"); }, false,
                   [](const NguiScreen& s) { return s.resprited.empty(); }},
        SetterCase{"sprite_none", nullptr, [](NguiScreen& s) { set_sprite(s, 0, "dot"); }, false,
                   [](const NguiScreen& s) { return !s.nodes[0].sprite && s.resprited.empty(); }},
        SetterCase{"image_always", [](NguiScreen& s) { set_image(s, 2, {}); }, [](NguiScreen& s) { set_image(s, 2, {}); },
                   true, [](const NguiScreen& s) { return s.image_overrides.size() == 1; }},
        SetterCase{"fill_new", nullptr, [](NguiScreen& s) { set_fill_amount(s, 2, 1.5f); }, true,
                   [](const NguiScreen& s) { return s.fill_overrides.at(2) == 1.5f; }},
        SetterCase{"fill_same", [](NguiScreen& s) { set_fill_amount(s, 2, 0.5f); },
                   [](NguiScreen& s) { set_fill_amount(s, 2, 0.5f); }, false,
                   [](const NguiScreen& s) { return s.fill_overrides.at(2) == 0.5f; }},
        SetterCase{"fill_nan", [](NguiScreen& s) { set_fill_amount(s, 2, std::numeric_limits<float>::quiet_NaN()); },
                   [](NguiScreen& s) { set_fill_amount(s, 2, std::numeric_limits<float>::quiet_NaN()); }, true,
                   [](const NguiScreen& s) { return std::isnan(s.fill_overrides.at(2)); }},
        SetterCase{"color_enables", nullptr, [](NguiScreen& s) { set_color(s, 2, Colour{1.0f}); }, true,
                   [](const NguiScreen& s) { return s.nodes[2].widget->enabled && s.recolored.contains(2); }},
        SetterCase{"color_same", [](NguiScreen& s) { set_color(s, 2, Colour{1.0f}); s.recolored.clear(); },
                   [](NguiScreen& s) { set_color(s, 2, Colour{1.0f}); }, false,
                   [](const NguiScreen& s) { return s.recolored.empty(); }},
        SetterCase{"color_no_widget", nullptr, [](NguiScreen& s) { set_color(s, 1, Colour{0.5f}); }, false,
                   [](const NguiScreen& s) { return s.recolored.empty(); }},
        SetterCase{"active_new", nullptr, [](NguiScreen& s) { set_active(s, 2, true); }, true,
                   [](const NguiScreen& s) { return s.active_overrides.at(2); }},
        SetterCase{"active_same", [](NguiScreen& s) { set_active(s, 2, false); }, [](NguiScreen& s) { set_active(s, 2, false); },
                   false, [](const NguiScreen& s) { return !s.active_overrides.at(2); }},
        SetterCase{"active_other", [](NguiScreen& s) { set_active(s, 2, false); }, [](NguiScreen& s) { set_active(s, 2, true); },
                   true, [](const NguiScreen& s) { return s.active_overrides.at(2); }},
        SetterCase{"offset_same", [](NguiScreen& s) { set_offset(s, 2, {1.0f, 2.0f}); },
                   [](NguiScreen& s) { set_offset(s, 2, {1.0f, 2.0f}); }, false,
                   [](const NguiScreen& s) { return s.offset_overrides.at(2) == glm::vec2(1.0f, 2.0f); }},
        SetterCase{"size_other", [](NguiScreen& s) { set_size(s, 2, {1.0f, 2.0f}); }, [](NguiScreen& s) { set_size(s, 2, {3.0f, 2.0f}); },
                   true, [](const NguiScreen& s) { return s.size_overrides.at(2) == glm::vec2(3.0f, 2.0f); }},
        SetterCase{"image_once_same", [](NguiScreen& s) { set_image_once(s, 2, {}); },
                   [](NguiScreen& s) { set_image_once(s, 2, {}); }, false,
                   [](const NguiScreen& s) { return s.image_overrides.size() == 1; }},
        SetterCase{"clickable_new", nullptr, [](NguiScreen& s) { make_clickable(s, 2); }, true,
                   [](const NguiScreen& s) { return s.nodes[2].button.has_value(); }},
        SetterCase{"clickable_again", [](NguiScreen& s) { make_clickable(s, 2); }, [](NguiScreen& s) { make_clickable(s, 2); },
                   false, [](const NguiScreen& s) { return s.nodes[2].button.has_value(); }},
        SetterCase{"active_of", nullptr, [](NguiScreen& s) { set_active_of(s, "Sprite", false); }, true,
                   [](const NguiScreen& s) { return !s.active_overrides.at(2); }},
        SetterCase{"active_of_missing", nullptr, [](NguiScreen& s) { set_active_of(s, "sprite", false); }, false,
                   [](const NguiScreen& s) { return s.active_overrides.empty(); }},
        SetterCase{"active_in_below", nullptr, [](NguiScreen& s) { set_active_in(s, 0, "Thumb", false); }, true,
                   [](const NguiScreen& s) { return !s.active_overrides.at(1); }},
        SetterCase{"active_in_outside", nullptr, [](NguiScreen& s) { set_active_in(s, 0, "Sprite", false); }, false,
                   [](const NguiScreen& s) { return s.active_overrides.empty(); }},
        SetterCase{"text_of", nullptr, [](NguiScreen& s) { set_text_of(s, "Thumb", "t"); }, true,
                   [](const NguiScreen& s) { return s.text_overrides.at(1) == "t"; }},
        SetterCase{"text_in_root", nullptr, [](NguiScreen& s) { set_text_in(s, 2, "Sprite", "t"); }, true,
                   [](const NguiScreen& s) { return s.text_overrides.at(2) == "t"; }},
        SetterCase{"color_of", nullptr, [](NguiScreen& s) { set_color_of(s, "Sprite", Colour{0.5f}); }, true,
                   [](const NguiScreen& s) { return s.recolored.contains(2); }},
        SetterCase{"color_in_outside", nullptr, [](NguiScreen& s) { set_color_in(s, 1, "Sprite", Colour{0.5f}); }, false,
                   [](const NguiScreen& s) { return s.recolored.empty(); }},
        SetterCase{"offset_in", nullptr, [](NguiScreen& s) { set_offset_in(s, 0, "Thumb", {4.0f, 5.0f}); }, true,
                   [](const NguiScreen& s) { return s.offset_overrides.at(1) == glm::vec2(4.0f, 5.0f); }},
        SetterCase{"slider_clamped", nullptr, [](NguiScreen& s) { set_slider_value(s, 0, 1.7f); }, true,
                   [](const NguiScreen& s) {
                       // The value 1.7 is held at 1, and the thumb's x is (1 - 0.5) * 200 = 100
                       // with its recorded y kept. In the next case 0.25 gives (0.25 - 0.5) * 200
                       // = -50. A node without a slider record still stores its clamped value, -1
                       // becoming 0, but moves no thumb and leaves the screen unmarked.
                       return s.slider_values.at(0) == 1.0f && s.offset_overrides.at(1) == glm::vec2(100.0f, 7.0f);
                   }},
        SetterCase{"slider_thumb", nullptr, [](NguiScreen& s) { set_slider_value(s, 0, 0.25f); }, true,
                   [](const NguiScreen& s) { return s.offset_overrides.at(1) == glm::vec2(-50.0f, 7.0f); }},
        SetterCase{"slider_no_record", nullptr, [](NguiScreen& s) { set_slider_value(s, 2, -1.0f); }, false,
                   [](const NguiScreen& s) { return s.slider_values.at(2) == 0.0f && s.offset_overrides.empty(); }}),
    [](const testing::TestParamInfo<SetterCase>& param) { return std::string(param.param.name); });

TEST(NodeMethods, CloneAppendsTheSubtreeAsASiblingWithItsReferences) {
    NguiScreen screen = tree();
    // One anchor points inside the copied subtree and the other outside it, to node 4, because the
    // two must be treated differently.
    screen.nodes[3].widget.emplace().anchors["left"].target = 2;
    screen.nodes[3].widget->anchors["right"].target = 4;
    screen.nodes[1].slider.emplace().thumb = 2;
    screen.nodes[1].active = false;
    // An override that has to follow the copy, unlike the text override set next.
    screen.active_overrides[2] = false;
    screen.text_overrides[2] = "not copied";

    // The result is the old node count, 6. Copies are appended in the order of the originals, so
    // here each old index moves up by six: 0 to 6, 1 to 7, 2 to 8 and 3 to 9.
    const std::size_t copy = clone_node(screen, 0);
    EXPECT_EQ(copy, 6u);
    ASSERT_EQ(screen.nodes.size(), 10u);
    // Both entity lists must grow along with the nodes, or a copied node would have no slot in
    // them.
    EXPECT_EQ(screen.widget_entities.size(), 10u);
    EXPECT_EQ(screen.hit_entities.size(), 10u);
    EXPECT_TRUE(screen.dirty);
    // The copy of a root is another root. Inside the copy the parents point at copied nodes, never
    // back at the originals.
    EXPECT_EQ(screen.nodes[6].parent, std::nullopt);
    EXPECT_EQ(screen.nodes[7].parent, 6u);
    EXPECT_EQ(screen.nodes[8].parent, 7u);
    EXPECT_EQ(screen.nodes[9].parent, 6u);
    // The left target 2 was copied too and becomes 8. Node 4 was not, so the right anchor goes on
    // pointing at the original.
    EXPECT_EQ(screen.nodes[9].widget->anchors.at("left").target, 8u);
    EXPECT_EQ(screen.nodes[9].widget->anchors.at("right").target, 4u);
    EXPECT_EQ(screen.nodes[7].slider->thumb, 8u);
    // Overrides of the active state are carried over to the new index, those of the text are not.
    EXPECT_EQ(screen.active_overrides.at(8), false);
    EXPECT_FALSE(screen.text_overrides.contains(8));
    // B is off in its record, so 7 and 8 are hidden just as 1 and 2 are, while 6 and 9 are
    // visible.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(active_in_hierarchy(screen, 6 + i), active_in_hierarchy(screen, i));
    // Names are copied unchanged, so nodes 2 and 8 now share a path. As lookups give the lowest
    // index, the copy is reached through the returned index, not by its path.
    EXPECT_EQ(node_path(screen, 8), "A/B/X");
}

TEST(NodeMethods, CloneOfAChildStaysUnderItsParent) {
    NguiScreen screen = tree();
    EXPECT_EQ(clone_node(screen, 1), 6u);
    EXPECT_EQ(screen.nodes[6].parent, 0u);
    EXPECT_EQ(screen.nodes[7].parent, 6u);
    // The copies count as descendants of A from now on. They come after the originals, and 4 and
    // 5, which belong to the other root, are left out.
    EXPECT_EQ(collect_descendants(screen, 0), (std::vector<std::size_t>{0, 1, 2, 3, 6, 7}));
}

TEST(NodeMethods, CloneOfAnInvalidRootAppendsNothing) {
    NguiScreen screen = tree();
    // The result is the unchanged node count and so no valid index. A successful clone of this
    // tree returns 6 as well, so the number alone doesn't tell success from failure.
    EXPECT_EQ(clone_node(screen, 6), 6u);
    EXPECT_EQ(screen.nodes.size(), 6u);
    EXPECT_FALSE(screen.dirty);
}

TEST(NodeMethods, NodeTextureNeedsALoadedPng) {
    NguiScreen screen = tree();
    screen.nodes[0].texture.emplace().png = "a.png";
    screen.nodes[1].texture.emplace().png = "b.png";
    screen.nodes[2].texture.emplace();
    // A default handle is enough, as what counts is an entry under the file name. Node 1 names a
    // file without an entry, node 2 names none, and node 3 has no texture record.
    screen.textures["a.png"] = ImageHandle{};
    EXPECT_TRUE(node_texture(screen, 0));
    EXPECT_FALSE(node_texture(screen, 1));
    EXPECT_FALSE(node_texture(screen, 2));
    EXPECT_FALSE(node_texture(screen, 3));
}

}  // namespace
}  // namespace ngui
