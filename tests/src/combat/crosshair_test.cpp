// Crosshairs: the file, the parts a weapon draws and where they stand for the window and bloom.
#include "combat/crosshair.hpp"
#include "shell/engine.hpp"

#include <gtest/gtest.h>

#include "combat/particles_options.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace weapons {
namespace {

// Several values are there to be ignored: the 9 in left's offset, the 7 in up's and both 50s of
// center. "up" uses the array form in the order sprite, offset, size. Weapon7 names crosshair 9,
// which does not exist.
constexpr std::string_view FILE_TEXT = R"({
  "crosshairs": {
    "1": {"left": {"sprite": "bar", "offset": [4, 9], "size": [8, 2]},
          "up": ["bar_v", [7, 3], [2, 8]],
          "center": {"sprite": "dot", "offset": [50, 50], "size": [2, 2]}},
    "2": {"leftDown": {"sprite": "corner", "offset": [1, 1], "size": [4, 4]}, "down": {"sprite": "bar_v", "offset": [0, 2], "size": [2, 6]}}
  },
  "weapons": {"Weapon3": 2, "Weapon7": 9}
})";

// The refused texts lack the weapons table, lack a part's size, and give a weapon a fractional
// number. A missing file is no error for read_crosshairs: it gives an empty set.
TEST(CrosshairFile, ReadsBothRecordFormsAndRefusesMissingKeys) {
    const auto file = parse_crosshairs(FILE_TEXT);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->crosshairs.at("1").at("up"), (CrosshairPart{"bar_v", {7, 3}, {2, 8}}));
    EXPECT_EQ(file->weapons.at("Weapon3"), 2);
    EXPECT_FALSE(parse_crosshairs(R"({"crosshairs": {}})"));
    EXPECT_FALSE(parse_crosshairs(R"({"crosshairs": {"1": {"up": {"sprite": "a", "offset": [1, 2]}}}, "weapons": {}})"));
    EXPECT_FALSE(parse_crosshairs(R"({"crosshairs": {}, "weapons": {"Weapon1": 1.5}})"));
    EXPECT_TRUE(read_crosshairs("/nonexistent").crosshairs.empty());
}

TEST(CrosshairNodes, LeftHandPartsAreMirroredAndDownPartsFlipped) {
    const auto file = *parse_crosshairs(FILE_TEXT);
    // Parts come out in the order of their names, so "down" precedes "leftDown". A left-hand part
    // yields two nodes, itself and its mirror image; the last two flags of a node are the
    // horizontal and vertical flips.
    const auto nodes = crosshair_nodes(file, "Weapon3");
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0], (CrosshairNode{{"down", {0, 2}, {2, 6}, false}, "ui/crosshairs/bar_v.png", false, true}));
    EXPECT_EQ(nodes[1], (CrosshairNode{{"leftDown", {1, 1}, {4, 4}, false}, "ui/crosshairs/corner.png", false, true}));
    EXPECT_EQ(nodes[2], (CrosshairNode{{"leftDown", {1, 1}, {4, 4}, true}, "ui/crosshairs/corner.png", true, true}));
    // No entry, and a number without a crosshair: crosshair "1".
    EXPECT_EQ(crosshair_nodes(file, "Weapon1").size(), 4u);
    // Crosshair "1" has three parts, and its left part is drawn twice, which makes four.
    EXPECT_EQ(crosshair_nodes(file, "Weapon7").size(), 4u);
    EXPECT_TRUE(crosshair_nodes(CrosshairFile{}, "Weapon1").empty());
}

struct BoxCase {
    std::string_view name;
    CrosshairSprite sprite;
    float spread;
    float scale;
    glm::vec4 box;  // left, top, width, height
};

// Boxes are measured from the centre of the window with y pointing down. An unmirrored left part
// ends at its offset: -(4 + 8) = -12, and half its height puts the top at -1. Bloom adds 6 per
// unit of spread up to 30, so a spread of 2 gives -24, and 5 or 50 both give -42. For the mirrored
// leftUp at scale 2, left is 1 * 2 = 2 and top is -(1 + 4) * 2 = -10.
const BoxCase box_cases[] = {
    {"LeftAt768", {"left", {4, 0}, {8, 2}, false}, 0.0f, 1.0f, {-12, -1, 8, 2}},
    {"ItsMirror", {"left", {4, 0}, {8, 2}, true}, 0.0f, 1.0f, {4, -1, 8, 2}},
    {"LeftAt1536Doubles", {"left", {4, 0}, {8, 2}, false}, 0.0f, 2.0f, {-24, -2, 16, 4}},
    {"LeftIgnoresItsOffsetY", {"left", {4, 9}, {8, 2}, false}, 0.0f, 1.0f, {-12, -1, 8, 2}},
    {"UpIgnoresItsOffsetX", {"up", {7, 3}, {2, 8}, false}, 0.0f, 1.0f, {-1, -11, 2, 8}},
    {"DownBelow", {"down", {0, 2}, {2, 6}, false}, 0.0f, 1.0f, {-1, 2, 2, 6}},
    {"CenterIgnoresItsOffset", {"center", {50, 50}, {2, 2}, false}, 3.0f, 1.0f, {-1, -1, 2, 2}},
    {"BloomOpensTheGap", {"left", {4, 0}, {8, 2}, false}, 2.0f, 1.0f, {-24, -1, 8, 2}},
    {"TheGapStopsAtThirty", {"left", {4, 0}, {8, 2}, false}, 5.0f, 1.0f, {-42, -1, 8, 2}},
    {"FarBeyondStillThirty", {"left", {4, 0}, {8, 2}, false}, 50.0f, 1.0f, {-42, -1, 8, 2}},
    {"LeftUpAtTwiceTheHeight", {"leftUp", {1, 1}, {4, 4}, true}, 0.0f, 2.0f, {2, -10, 8, 8}},
};

class PartBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(PartBox, StandsWhereTheWindowAndBloomPutIt) {
    const auto& c = GetParam();
    EXPECT_EQ(part_box(c.sprite, spread_gap(c.spread), c.scale), c.box);
}

INSTANTIATE_TEST_SUITE_P(Crosshairs, PartBox, ::testing::ValuesIn(box_cases), support::CaseName{});

TEST(CrosshairScale, FollowsTheWindowsHeight) {
    // A height of 768 counts as scale 1, so 1536 gives 2 and the width of 800 plays no part.
    // Without a window the scale is 1.
    const window::WindowSize tall{800, 1536};
    EXPECT_EQ(crosshair_scale(&tall), 2.0f);
    EXPECT_EQ(crosshair_scale(nullptr), 1.0f);
}

// The systems on a headless app: the parts appear under the centre, placed from the next frame,
// and a weapon switch rebuilds them.
TEST(UpdateCrosshair, BuildsThePartsOfTheWeaponInHandAndPlacesThem) {
    support::TempFolder data;
    data.write(std::string(CROSSHAIRS_FILE), FILE_TEXT);
    app::App app = app::App::headless();
    app.add_plugin(assets::AssetsPlugin{data.path(), 1});
    auto& world = app.world();
    world.insert_resource(paths::DataDir{data.path()});
    particles::ParticleOptions options;
    options.trace_fx = true;
    world.insert_resource(options);
    world.insert_resource(window::WindowSize{1024, 1536});
    ActiveLoadout loadout;
    loadout.slots.resize(2);
    loadout.slots[0].id = "Weapon1";
    loadout.slots[1].id = "Weapon3";
    world.insert_resource(std::move(loadout));
    app.add_systems(app::Startup, ecs::sys<spawn_crosshair_root>);
    app.add_systems(app::Update, ecs::sys<update_crosshair>);
    support::LogCapture log(spdlog::level::debug);
    // The first update creates the parts and the second places them, so reading the nodes after
    // one update would be too early.
    app.update(1.0 / 60);
    app.update(1.0 / 60);
    std::map<std::string, std::pair<ui::Node, ui::ImageNode>> drawn;
    for (auto [sprite, node, image] : world.query<const CrosshairSprite&, const ui::Node&, const ui::ImageNode&>())
        drawn[sprite.part + (sprite.mirrored ? " mirrored" : "")] = {node, image};
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn.at("left").first, (ui::Node{ui::px(-24), ui::px(-2), ui::px(16), ui::px(4)}));
    EXPECT_EQ(drawn.at("left mirrored").first, (ui::Node{ui::px(8), ui::px(-2), ui::px(16), ui::px(4)}));
    EXPECT_TRUE(drawn.at("left mirrored").second.flip_x);
    // The trace gives the centre of the box: the mirrored part starts at 8 and is 16 wide, so its
    // centre is at 8 + 16 / 2 = 16.
    EXPECT_NE(log.text().find("debug crosshair left true: centre 16,0 size 16x4\n"), std::string::npos) << log.text();
    // Weapon3 uses crosshair 2, whose two parts make three nodes. A count of three also shows that
    // the four old ones were removed.
    world.resource_mut<ActiveLoadout>().current = 1;
    app.update(1.0 / 60);
    app.update(1.0 / 60);
    EXPECT_EQ(world.query<const CrosshairSprite&>().count(), 3u);
}

}  // namespace
}  // namespace weapons
