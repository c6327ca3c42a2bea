// When screens are laid out, what panels give their widgets, and the widget entities' records.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngui/node_methods.hpp"
#include "screen_app.hpp"
#include "shell/engine.hpp"
#include "support/log_capture.hpp"

namespace ngui {
namespace {

using testing::CANVAS;
using testing::root;
using testing::ScreenApp;
using testing::widget;
using testing::with_button;
using testing::with_panel;
using testing::with_sprite;

// Checks three stages of laying out a screen: node_drawings, which works out each node's stacking,
// alpha and visibility; helpers that classify sprites and convert rects; and the layout pass,
// which turns the results into widget entities. The pass runs when a screen is dirty or the window
// changes size, and clears the flag once done. Its runs are counted through the log lines that the
// trace writes, one for each layout. Tests that write an override map directly set dirty
// themselves, while setters such as set_sprite or set_color ask for the layout. Expected boxes are
// in window pixels, with the layout's centre at (32, 32) in a 64 x 64 window.
std::size_t layout_lines(const support::LogCapture& log) {
    std::size_t count = 0;
    for (const std::string& line : log.lines()) count += line.starts_with("info ngui layout ");
    return count;
}

// An atlas of one 32 x 32 image: sprites by name with their numbers.
NguiScreen screen_with_atlas(std::vector<NodeDef> nodes, std::map<std::string, SpriteFrame> sprites, ImageHandle image = {}) {
    NguiScreen screen;
    // Both lists get one slot for each node, and their sizes are read before the nodes are moved
    // away below.
    screen.widget_entities.resize(nodes.size());
    screen.hit_entities.resize(nodes.size());
    screen.nodes = std::move(nodes);
    screen.atlases["Atlas"] = {std::move(image), AtlasDef{"atlas.png", std::move(sprites)}};
    return screen;
}

// The rect is x, y, width and height in texels; borders and paddings are ordered left, right, top,
// bottom.
SpriteFrame frame(glm::vec4 rect, glm::vec4 border = {}, glm::vec4 padding = {}, bool hollow = false) {
    return SpriteFrame{rect, border, padding, hollow};
}

// A node list and the z expected for its last node.
struct ZCase {
    const char* name;
    std::vector<NodeDef> nodes;
    std::int32_t z;
};

class WidgetZ : public ::testing::TestWithParam<ZCase> {};

TEST_P(WidgetZ, TheNearestPanelStacksTheWidget) {
    NguiScreen screen;
    screen.nodes = GetParam().nodes;
    // The tested widget is always the last node, hence back(). Its z is the nearest panel's depth
    // times 1000 plus its own depth.
    EXPECT_EQ(node_drawings(node_rows(screen)).back().z, GetParam().z);
}

// A node without a widget: it draws nothing itself but passes on its activity and any panel added
// to it.
NodeDef group(std::string name, std::optional<NodeIndex> parent) {
    NodeDef node;
    node.name = std::move(name);
    node.parent = parent;
    return node;
}

// For example, a panel of depth 4 two levels up gives a widget of depth 7 the z 4 * 1000 + 7 =
// 4007. Depths of nested panels do not add up: the inner one of depth 2 gives 2000 whatever the
// outer one has.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetZ,
    ::testing::Values(ZCase{"NoPanel", {root(), widget("W", 0, {}, 3)}, 3},
                      ZCase{"ParentPanel", {root(), with_panel(group("P", 0), 2), widget("W", 1, {}, 3)}, 2003},
                      ZCase{"OwnPanelFirst", {root(), with_panel(group("P", 0), 2), with_panel(widget("W", 1, {}, 3), 5)}, 5003},
                      ZCase{"GrandparentPanel",
                            {root(), with_panel(group("P", 0), 4), group("G", 1), widget("W", 2, {}, 7)}, 4007},
                      ZCase{"NestedPanelsTheInnerOne",
                            {root(), with_panel(group("Outer", 0), 1), with_panel(group("Inner", 1), 2), widget("W", 2, {}, 0)},
                            2000}),
    [](const ::testing::TestParamInfo<ZCase>& param) { return std::string(param.param.name); });

TEST(NodeDrawings, PanelsMultiplyTheirAlphaAndTheWidgetStillShows) {
    NguiScreen screen;
    screen.nodes = {root(), with_panel(group("A", 0), 0, 0.5f), with_panel(group("B", 1), 0, 0.5f), widget("W", 2, {})};
    const auto drawings = node_drawings(node_rows(screen));
    // Unlike depth, alpha gathers over all enclosing panels: 0.5 * 0.5 = 0.25. A partly faded
    // widget still counts as shown.
    EXPECT_FLOAT_EQ(drawings[3].panel_alpha, 0.25f);
    EXPECT_TRUE(drawings[3].shown);
}

TEST(NodeDrawings, AParentListedAfterItsChildStillPassesItsState) {
    NguiScreen screen;
    // The widget at index 1 names index 2 as its parent, so a single pass from front to back would
    // read the panel's state before it is worked out.
    screen.nodes = {root(), widget("W", 2, {}, 1), with_panel(group("P", 0), 3)};
    screen.nodes[2].active = false;
    const auto drawings = node_drawings(node_rows(screen));
    EXPECT_EQ(drawings[1].z, 3001);
    EXPECT_FALSE(drawings[1].shown);
}

// A change made to a plain screen of root, group and widget, and whether the widget still shows
// after it.
struct ShownCase {
    const char* name;
    void (*change)(NguiScreen&);
    bool shown;
};

class WidgetShown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(WidgetShown, ByActivityEnabledAndOwnAlpha) {
    NguiScreen screen;
    screen.nodes = {root(), group("G", 0), widget("W", 1, {})};
    GetParam().change(screen);
    EXPECT_EQ(node_drawings(node_rows(screen))[2].shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetShown,
    ::testing::Values(ShownCase{"Plain", [](NguiScreen&) {}, true},
                      ShownCase{"AlphaZero", [](NguiScreen& s) { s.nodes[2].widget->color.a = 0.0f; }, false},
                      ShownCase{"Disabled", [](NguiScreen& s) { s.nodes[2].widget->enabled = false; }, false},
                      ShownCase{"ParentInactive", [](NguiScreen& s) { s.nodes[1].active = false; }, false},
                      ShownCase{"OverriddenInactive", [](NguiScreen& s) { s.active_overrides[1] = false; }, false},
                      ShownCase{"OverriddenActive",
                                [](NguiScreen& s) {
                                    // The exported state says off and the override says on; the
                                    // override wins, in either direction.
                                    s.nodes[1].active = false;
                                    s.active_overrides[1] = true;
                                },
                                true}),
    [](const ::testing::TestParamInfo<ShownCase>& param) { return std::string(param.param.name); });

// The three inputs of is_hollow_sliced with the expected answer.
struct HollowCase {
    const char* name;
    SpriteType type;
    bool fill_center;
    SpriteFrame frame;
    bool hollow;
};

class HollowSliced : public ::testing::TestWithParam<HollowCase> {};

TEST_P(HollowSliced, SlicedWithBordersAndAnEmptyCentre) {
    const HollowCase& c = GetParam();
    EXPECT_EQ(is_hollow_sliced(c.type, c.fill_center, c.frame), c.hollow);
}

// A border on one side is enough, and the centre counts as empty when either the sprite does not
// fill it or the atlas marks the frame hollow. Without borders, or with a simple sprite, the
// answer is no, even when the centre is not to be filled.
INSTANTIATE_TEST_SUITE_P(
    Cases, HollowSliced,
    ::testing::Values(HollowCase{"CentreNotFilled", SpriteType::Sliced, false, frame({0, 0, 8, 8}, {1, 0, 0, 0}), true},
                      HollowCase{"AtlasMarksHollow", SpriteType::Advanced, true, frame({0, 0, 8, 8}, {0, 0, 0, 1}, {}, true), true},
                      HollowCase{"FilledCentre", SpriteType::Sliced, true, frame({0, 0, 8, 8}, {1, 1, 1, 1}), false},
                      HollowCase{"NoBorders", SpriteType::Sliced, false, frame({0, 0, 8, 8}), false},
                      HollowCase{"NotSliced", SpriteType::Simple, false, frame({0, 0, 8, 8}, {1, 1, 1, 1}), false}),
    [](const ::testing::TestParamInfo<HollowCase>& param) { return std::string(param.param.name); });

TEST(PixelRect, LayoutUnitsBecomeWindowPixelsYDown) {
    const auto canvas = canvas_for(std::vector<NodeDef>{}, {1280.0f, 720.0f});
    ASSERT_TRUE(canvas);
    // At this window size 100 units make 93.75 pixels. The result is left, top, right, bottom: the
    // rect's upper edge at y = 100 becomes the smaller pixel y, 360 - 93.75, and its lower edge
    // sits on the centre line at 360.
    const glm::vec4 pixels = pixel_rect({0.0f, 0.0f, 100.0f, 100.0f}, *canvas);
    EXPECT_FLOAT_EQ(pixels.x, 640.0f);
    EXPECT_FLOAT_EQ(pixels.z, 640.0f + 93.75f);
    EXPECT_FLOAT_EQ(pixels.y, 360.0f - 93.75f);
    EXPECT_FLOAT_EQ(pixels.w, 360.0f);
}

// ---- The system ------------------------------------------------------------------------------

TEST(LayoutRuns, AnIdleScreenIsNotLaidOutAgain) {
    // The capture is made before the app so that lines from the first frame are counted too; the
    // second argument of ScreenApp turns on the layout trace.
    support::LogCapture log;
    ScreenApp app({64, 64}, true);
    app.add({root(), widget("W", 0, {0, 0, 10, 10})});
    app.frame();
    app.frame();  // the spawn asks for a second layout, with the entity in place
    EXPECT_EQ(layout_lines(log), 2u);
    for (int i = 0; i < 5; ++i) app.frame();
    EXPECT_EQ(layout_lines(log), 2u) << log.text();
}

TEST(LayoutRuns, DirtyScreensAndResizedWindowsAreLaidOutOnce) {
    support::LogCapture log;
    ScreenApp app({64, 64}, true);
    const auto entity = app.add({root(), widget("W", 0, {0, 0, 10, 10})});
    // Two frames settle the new screen and account for two lines, so the counts below start from
    // 2.
    app.frame();
    app.frame();
    app.screen(entity).dirty = true;
    app.frame();
    // The second frame after each change shows that the request is used up: a flag left set would
    // add another line.
    app.frame();
    EXPECT_EQ(layout_lines(log), 3u);
    // The wider window keeps the scale at 1.00, as its height is still 64, yet a new size alone
    // calls for a layout.
    app.resize({128, 64});
    app.frame();
    app.frame();
    EXPECT_EQ(layout_lines(log), 4u);
    EXPECT_EQ(log.lines().back(), "info ngui layout 128x64 k=1.00: 1 widget entities");
}

TEST(LayoutRuns, AWindowWithoutAreaIsNotLaidOut) {
    support::LogCapture log;
    ScreenApp app({0, 0}, true);
    const auto entity = app.add({root(), widget("W", 0, {0, 0, 10, 10})});
    app.frame();
    EXPECT_EQ(layout_lines(log), 0u);
    // The flag must survive a window without area, or the screen would never appear once the
    // window gets a size.
    EXPECT_TRUE(app.screen(entity).dirty);
    EXPECT_FALSE(app.widget(entity, 1));
    app.resize({64, 64});
    app.frame();
    EXPECT_EQ(layout_lines(log), 1u);
}

TEST(LayoutRuns, TheTraceNamesTheMatchingShownNodes) {
    support::LogCapture log;
    ScreenApp app({64, 64}, true);
    // The filter looks at the whole path, so Inside is traced too because its parent is called
    // Panel. Other is left out of the lines but still counted among the three entities.
    app.trace_paths("Panel");
    app.add({root(), with_panel(widget("Panel", 0, {0, 0, 20, 10}, 2), 1), widget("Other", 0, {0, 0, 4, 4}),
             widget("Inside", 1, {-10, 5, 8, 8}, 4)});
    app.frame();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"info ngui layout 64x64 k=1.00: 3 widget entities",
                                                    "info   Root/Panel z=1002 rect [22.0, 27.0]-[42.0, 37.0]",
                                                    "info   Root/Panel/Inside z=1004 rect [18.0, 23.0]-[26.0, 31.0]"}));
}

TEST(LayoutRuns, TheLayoutLinesComeBeforeTheHitAreas) {
    support::LogCapture log;
    ScreenApp app({64, 64}, true);
    app.trace_paths("Btn");
    // Hit areas have a trace of their own, switched on separately; comparing the whole log fixes
    // the order of the two.
    app.world().resource_mut<NguiOptions>().trace_hits = true;
    app.add({root(), with_button(widget("Btn", 0, {0, 0, 20, 10}))});
    app.frame();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"info ngui layout 64x64 k=1.00: 1 widget entities",
                                                    "info   Root/Btn z=0 rect [22.0, 27.0]-[42.0, 37.0]",
                                                    "info hit area Root/Btn [22.0, 27.0]-[42.0, 37.0]"}));
}

TEST(LayoutRuns, WithoutTheTraceNothingIsLogged) {
    support::LogCapture log;
    ScreenApp app({64, 64}, false);
    app.add({root(), widget("W", 0, {0, 0, 10, 10})});
    app.frame();
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

TEST(WidgetEntities, CarryTheBoxStackingRotationAndNoPicking) {
    ScreenApp app;
    NodeDef turned = widget("W", 0, {4, -2, 10, 6}, 7);
    turned.rot_z = 90.0f;
    const auto entity = app.add({root(), turned});
    app.frame();
    const auto made = app.widget(entity, 1);
    ASSERT_TRUE(made);
    const ecs::World& world = app.world();
    // The centre (4, -2) is pixel (36, 34); less half of 10 x 6, the left and top are both 31.
    EXPECT_EQ(world.component<ui::Node>(*made), (ui::Node{ui::px(31), ui::px(31), ui::px(10), ui::px(6)}));
    EXPECT_EQ(world.component<ui::GlobalZIndex>(*made).value, 7);
    // The angle changes sign because y points up in the layout and down in the window; 0.017453292
    // turns degrees into radians.
    EXPECT_FLOAT_EQ(world.component<ui::UiRotation>(*made).radians, -90.0f * 0.017453292f);
    EXPECT_TRUE(world.has<ui::PassThrough>(*made));
    EXPECT_EQ(world.component<ecs::Parent>(*made).entity, entity);
    EXPECT_EQ(world.component<ecs::Name>(*made).value, "W");
    // Nothing to draw was given, so the entity holds the box without an image.
    EXPECT_FALSE(world.has<ui::ImageNode>(*made));
}

TEST(WidgetEntities, ANeverShownWidgetHasNoneAndAShownOneIsHiddenLater) {
    ScreenApp app;
    NodeDef hidden = widget("Hidden", 0, {0, 0, 4, 4});
    // Fully transparent from the start, this widget is never shown, so no entity is spent on it.
    hidden.widget->color.a = 0.0f;
    const auto entity = app.add({root(), hidden, widget("Shown", 0, {0, 0, 4, 4})});
    app.frame();
    EXPECT_FALSE(app.widget(entity, 1));
    const auto shown = app.widget(entity, 2);
    ASSERT_TRUE(shown);
    app.screen(entity).active_overrides[2] = false;
    app.screen(entity).dirty = true;
    app.frame();
    // A widget that has been shown keeps its entity and is merely hidden, so whoever holds the
    // entity can go on using it.
    EXPECT_EQ(app.widget(entity, 2), shown);
    EXPECT_EQ(app.world().component<ecs::Visibility>(*shown), ecs::Visibility::Hidden);
}

TEST(WidgetEntities, AnOddSizedSpriteLosesOneAtlasPixelOnTheRight) {
    ScreenApp app;
    const auto entity = app.add(screen_with_atlas({root(), with_sprite(widget("W", 0, {0, 0, 31, 10}), "odd")},
                                                  {{"odd", frame({0, 0, 31, 10})}}));
    app.frame();
    const auto& node = app.world().component<ui::Node>(*app.widget(entity, 1));
    // The box of 31 is centred on 32, so it starts at 32 - 15.5 = 16.5; the lost pixel comes off
    // the right and leaves this edge alone.
    EXPECT_FLOAT_EQ(node.left.value, 16.5f);
    // The box spans 31 atlas pixels of one unit; the padding of one takes the last.
    EXPECT_FLOAT_EQ(node.width.value, 30.0f);
}

TEST(WidgetEntities, PaddingsNarrowTheBoxAndFlipWithTheSprite) {
    ScreenApp app;
    // 8 wide plus paddings 2 left and 6 right: 16 atlas pixels over a 32-unit box.
    const auto entity = app.add(screen_with_atlas(
        {root(), with_sprite(widget("W", 0, {0, 0, 32, 16}), "padded"),
         with_sprite(widget("F", 0, {0, 0, 32, 16}), "padded", SpriteType::Simple, Flip::Horizontal)},
        {{"padded", frame({0, 0, 8, 8}, {}, {2, 6, 4, 4})}}));
    app.frame();
    const auto& plain = app.world().component<ui::Node>(*app.widget(entity, 1));
    // One atlas pixel covers 32 / 16 = 2 units, so the left padding of 2 shifts the sprite by 4
    // from the box's edge at 16, and its 8 pixels are 16 wide.
    EXPECT_FLOAT_EQ(plain.left.value, 16.0f + 4.0f);
    EXPECT_FLOAT_EQ(plain.width.value, 16.0f);
    const auto& flipped = app.world().component<ui::Node>(*app.widget(entity, 2));
    // The flip swaps the paddings: now the 6 pixels lie on the left, which is 12 units.
    EXPECT_FLOAT_EQ(flipped.left.value, 16.0f + 12.0f);
    EXPECT_FLOAT_EQ(flipped.width.value, 16.0f);
}

TEST(WidgetEntities, AFilledSpriteShowsItsPartUntilAnOverrideAlsoCutsTheBox) {
    ScreenApp app;
    NodeDef bar = with_sprite(widget("Bar", 0, {0, 0, 40, 8}), "bar", SpriteType::Filled);
    // The exported amount cuts the sprite but not the box: half of 20 texels, from 4 to 14, is
    // stretched over the full 40 units.
    bar.sprite->fill_amount = 0.5f;
    const auto entity = app.add(screen_with_atlas({root(), bar}, {{"bar", frame({4, 0, 20, 8})}}));
    app.frame();
    const auto made = *app.widget(entity, 1);
    EXPECT_EQ(app.world().component<ui::ImageNode>(made).rect, (ui::TexelRect{{4, 0}, {14, 8}}));
    EXPECT_FLOAT_EQ(app.world().component<ui::Node>(made).width.value, 40.0f);
    // An amount set at run time cuts both: 0.25 * 20 gives texels 4 to 9, and the box shrinks to
    // 0.25 * 40 = 10, so the part is no longer stretched.
    set_fill_amount(app.screen(entity), 1, 0.25f);
    app.frame();
    EXPECT_EQ(app.world().component<ui::ImageNode>(made).rect, (ui::TexelRect{{4, 0}, {9, 8}}));
    EXPECT_FLOAT_EQ(app.world().component<ui::Node>(made).width.value, 10.0f);
}

TEST(WidgetEntities, SlicedSpritesTakeTheirCornersAtTheWindowScale) {
    ScreenApp app({128, 128});
    const auto entity = app.add(screen_with_atlas({root(), with_sprite(widget("W", 0, {0, 0, 32, 32}), "ring", SpriteType::Sliced),
                                                   with_sprite(widget("Plain", 0, {0, 0, 32, 32}), "square", SpriteType::Sliced)},
                                                  {{"ring", frame({0, 0, 8, 8}, {1, 2, 3, 4})}, {"square", frame({0, 0, 8, 8})}}));
    app.frame();
    const ui::ImageMode mode = app.world().component<ui::ImageNode>(*app.widget(entity, 1)).mode;
    // Borders of left 1, right 2, top 3 and bottom 4 stay in texels; the scale of 2 comes from the
    // 128 pixel window. The sprite without borders has no corners to keep and is stretched.
    EXPECT_EQ(mode, ui::ImageMode::sliced({.left = 1, .top = 3, .right = 2, .bottom = 4}, 2.0f));
    EXPECT_EQ(app.world().component<ui::ImageNode>(*app.widget(entity, 2)).mode, ui::ImageMode::stretch());
    app.resize({128, 64});
    app.frame();
    // At half the height the scale falls to 1, and the existing image must follow without the
    // screen being marked dirty.
    EXPECT_FLOAT_EQ(app.world().component<ui::ImageNode>(*app.widget(entity, 1)).mode.corner_scale, 1.0f);
}

TEST(WidgetEntities, ARespritedWidgetIsMadeAgainWithTheNewSprite) {
    ScreenApp app;
    const auto entity = app.add(screen_with_atlas({root(), with_sprite(widget("W", 0, {0, 0, 8, 8}), "a")},
                                                  {{"a", frame({0, 0, 8, 8})}, {"b", frame({8, 0, 8, 8})}}));
    app.frame();
    const auto before = *app.widget(entity, 1);
    set_sprite(app.screen(entity), 1, "b");
    app.frame();
    const auto after = app.widget(entity, 1);
    ASSERT_TRUE(after);
    // A new sprite may need other components than the old one, so the widget is despawned and
    // spawned again; an entity kept from before is dead. The emptied list shows the change was
    // handled once.
    EXPECT_NE(*after, before);
    EXPECT_FALSE(app.world().alive(before));
    EXPECT_EQ(app.world().component<ui::ImageNode>(*after).rect, (ui::TexelRect{{8, 0}, {16, 8}}));
    EXPECT_TRUE(app.screen(entity).resprited.empty());
}

TEST(WidgetEntities, ARecolouredWidgetTakesItsNewTintOnce) {
    ScreenApp app;
    const auto entity = app.add(screen_with_atlas({root(), with_panel(with_sprite(widget("W", 0, {0, 0, 8, 8}), "a"), 0, 0.5f)},
                                                  {{"a", frame({0, 0, 8, 8})}}));
    app.frame();
    set_color(app.screen(entity), 1, {1.0f, 0.0f, 0.0f, 0.8f});
    app.frame();
    // The tint is the new colour with its alpha multiplied by the panel's: 0.8 * 0.5 = 0.4.
    EXPECT_EQ(app.world().component<ui::ImageNode>(*app.widget(entity, 1)).tint_srgb, glm::vec4(1.0f, 0.0f, 0.0f, 0.4f));
    EXPECT_TRUE(app.screen(entity).recolored.empty());
}

TEST(WidgetEntities, AMissingSpriteOrUnloadedTextureMakesNoEntity) {
    ScreenApp app;
    NodeDef pictured = widget("Picture", 0, {0, 0, 8, 8});
    pictured.texture.emplace().png = "never.png";
    NguiScreen screen = screen_with_atlas({root(), with_sprite(widget("W", 0, {0, 0, 8, 8}), "missing"), pictured}, {});
    // A reserved handle has no image behind it, which is how a texture that has not loaded looks
    // to the pass.
    screen.textures["never.png"] = app.world().resource<assets::Assets<assets::Image>>().reserve_handle();
    const auto entity = app.add(std::move(screen));
    app.frame();
    EXPECT_FALSE(app.widget(entity, 1));
    EXPECT_FALSE(app.widget(entity, 2));
    // Neither gap keeps the screen dirty, so it is not laid out again each frame while something
    // is absent.
    EXPECT_FALSE(app.screen(entity).dirty);
}

TEST(WidgetEntities, AnImageOverrideReplacesTheImageAndKeepsItsCrop) {
    ScreenApp app;
    const auto entity = app.add(screen_with_atlas({root(), with_sprite(widget("W", 0, {0, 0, 8, 8}), "a"), widget("Label", 0, {0, 0, 8, 8})},
                                                  {{"a", frame({0, 0, 8, 8})}}));
    app.frame();
    const ImageHandle avatar = app.add_image(assets::Image{});
    set_image(app.screen(entity), 1, avatar);
    // Node 2 has no sprite or texture of its own; the override alone gives it an image.
    set_image(app.screen(entity), 2, avatar);
    app.frame();
    for (const std::size_t node : {1u, 2u}) {
        const auto& image = app.world().component<ui::ImageNode>(*app.widget(entity, node));
        EXPECT_EQ(image.image, avatar);
        // The sprite's atlas rect must go, since it would cut a wrong part out of the new image.
        EXPECT_FALSE(image.rect);
        EXPECT_EQ(image.mode, ui::ImageMode::stretch());
    }
    // A crop written straight to the component stands for one set by other code; the next layout
    // must leave it in place.
    app.world().get_mut<ui::ImageNode>(*app.widget(entity, 1))->rect = ui::TexelRect{{1, 1}, {2, 2}};
    app.screen(entity).dirty = true;
    app.frame();
    EXPECT_EQ(app.world().component<ui::ImageNode>(*app.widget(entity, 1)).rect, (ui::TexelRect{{1, 1}, {2, 2}}));
}

TEST(WidgetEntities, HollowSpritesAreBorderPiecesRebuiltOnlyWhenTheirBoxChanges) {
    ScreenApp app;
    NodeDef hollow = with_sprite(widget("Frame", 0, {0, 0, 20, 20}), "frame", SpriteType::Sliced);
    // Borders plus an unfilled centre make the sprite hollow, so it becomes separate pieces and
    // the parent carries no image.
    hollow.sprite->fill_center = false;
    const auto entity = app.add(screen_with_atlas({root(), hollow}, {{"frame", frame({0, 0, 8, 8}, {2, 2, 2, 2})}}));
    app.frame();
    const auto made = *app.widget(entity, 1);
    EXPECT_FALSE(app.world().has<ui::ImageNode>(made));
    const auto pieces = app.world().component<ecs::Children>(made).entities;
    // A 3 x 3 grid without its centre leaves eight pieces, in rows from the top left. They carry
    // the same Glyphs marker as text quads.
    ASSERT_EQ(pieces.size(), 8u);
    for (const ecs::Entity piece : pieces) EXPECT_TRUE(app.world().has<Glyphs>(piece));
    EXPECT_EQ(app.world().component<ui::Node>(pieces[0]), (ui::Node{ui::px(0), ui::px(0), ui::px(2), ui::px(2)}));
    // The last piece is the bottom right corner: texels 6 to 8 of the 8 wide frame, placed at 20 -
    // 2 = 18 in the box.
    EXPECT_EQ(app.world().component<ui::ImageNode>(pieces[7]).rect, (ui::TexelRect{{6, 6}, {8, 8}}));
    EXPECT_EQ(app.world().component<ui::Node>(pieces[7]), (ui::Node{ui::px(18), ui::px(18), ui::px(2), ui::px(2)}));
    app.screen(entity).dirty = true;
    app.frame();
    // A layout with the same box keeps the same child entities.
    EXPECT_EQ(app.world().component<ecs::Children>(made).entities, pieces);
    app.screen(entity).size_overrides[1] = {30.0f, 20.0f};
    app.screen(entity).dirty = true;
    app.frame();
    const auto rebuilt = app.world().component<ecs::Children>(made).entities;
    ASSERT_EQ(rebuilt.size(), 8u);
    EXPECT_FALSE(app.world().alive(pieces[0]));
    // The box is now 30 wide, so the right corner moves to 30 - 2 = 28, and the old pieces are
    // gone rather than moved.
    EXPECT_EQ(app.world().component<ui::Node>(rebuilt[7]).left, ui::px(28));
}

}  // namespace
}  // namespace ngui
