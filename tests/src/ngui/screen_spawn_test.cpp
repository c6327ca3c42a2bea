// Loading a screen folder into one screen entity with one UI entity per node.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/files.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ui/ui.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"
#include "support/demo_text.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace ngui {
namespace {

// Text of one parentless, active node. Every field except the name is fixed, so nodes made from it
// differ by name alone.
constexpr std::string_view NODE = R"({"name": "NAME", "parent": null, "active": true, "pos": [0, 0, 0], "scale": [1, 1], "rot_z": 0})";

// Finds the placeholder by its capitals, which skips the lower-case "name" key before it, and
// replaces those four characters. The name goes in unescaped, so it must not hold quotes or
// backslashes.
std::string node_named(std::string_view name) {
    std::string node(NODE);
    node.replace(node.find("NAME"), 4, name);
    return node;
}

// A headless app whose asset server reads `data`.
struct Spawner {
    app::App app = app::App::headless();
    // Declared before the constructor body runs, so the capture already exists when the plugin is
    // added and when a screen is spawned.
    support::LogCapture log;

    // The asset plugin and spawn_ngui_screen must get the same folder: one serves the images, the
    // other finds the screen's JSON files.
    explicit Spawner(const std::filesystem::path& data) : data_dir(data) {
        app.add_plugin(assets::AssetsPlugin{data, 1});
    }
    ecs::World& world() { return app.world(); }
    // Spawning goes through a command buffer, so apply_commands has to run before a test reads
    // components or counts entities. It also runs after a refusal, which lets entity_count reveal
    // anything queued before the spawn gave up.
    std::optional<ecs::Entity> spawn(std::string_view screen) {
        ecs::Commands commands(world(), "test");
        const auto entity = spawn_ngui_screen(commands, world().resource<assets::AssetServer>(), data_dir, screen);
        world().apply_commands();
        return entity;
    }
    // Asks for the entity id alone, with no component filter, so an unexpected helper entity is
    // counted too.
    std::size_t entity_count() {
        std::size_t count = 0;
        for ([[maybe_unused]] auto [entity] : world().query<ecs::Entity>()) ++count;
        return count;
    }
    // The image once every started load has finished; null when it did not load.
    const assets::Image* loaded(const ImageHandle& image) {
        // The order matters: first the started loads finish, then one frame runs so the app can
        // take in the results, and only then is the store read.
        world().resource<assets::AssetServer>().wait_idle();
        app.update(1.0 / 60.0);
        return world().resource<assets::Assets<assets::Image>>().get(image);
    }

    std::filesystem::path data_dir;
};

TEST(ScreenSpawn, TheDemoScreenIsOneEntityCarryingEveryRecord) {
    Spawner spawner(support::DEMO_EXPORT);
    const auto screen = spawner.spawn("demo");
    ASSERT_TRUE(screen);
    // Parsed from the same export by the same parser, so the comparison shows that the spawn keeps
    // every node in order, not that the parser is right.
    const auto expected = parse_screen_nodes(support::demo_text("ui/demo/ui.json"));
    ASSERT_TRUE(expected);

    const NguiScreen& loaded = spawner.world().component<NguiScreen>(*screen);
    EXPECT_EQ(loaded.nodes, *expected);
    EXPECT_EQ(spawner.world().component<ecs::Name>(*screen).value, "ngui demo");
    EXPECT_EQ(spawner.world().component<ui::Node>(*screen).width, ui::percent(100));
    // The layout pass spawns the widgets' entities later: one empty slot per node, no other entity.
    EXPECT_EQ(loaded.widget_entities, std::vector<std::optional<ecs::Entity>>(loaded.nodes.size()));
    EXPECT_EQ(loaded.hit_entities, std::vector<std::optional<ecs::Entity>>(loaded.nodes.size()));
    EXPECT_EQ(spawner.entity_count(), 1u);
    // These four checks only ask that something was found; the contents are not compared.
    EXPECT_FALSE(loaded.atlases.empty());
    EXPECT_FALSE(loaded.fonts.empty());
    EXPECT_FALSE(loaded.textures.empty());
    EXPECT_FALSE(loaded.strings.empty());
    EXPECT_TRUE(loaded.dirty);
    // The whole list is compared, so an extra line, such as a warning about a file, fails the test
    // as well.
    EXPECT_EQ(spawner.log.lines(), std::vector<std::string>{"info ngui screen demo: " + std::to_string(loaded.nodes.size()) + " nodes"});
}

// A second spawn of the same name neither returns nor replaces the first entity.
TEST(ScreenSpawn, SpawningTwiceGivesTwoScreens) {
    Spawner spawner(support::DEMO_EXPORT);
    const auto first = spawner.spawn("demo");
    const auto second = spawner.spawn("demo");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(spawner.entity_count(), 2u);
}

// One incomplete or malformed data folder. The name becomes the test's suffix, so it may hold only
// letters, digits and underscores.
struct MissingCase {
    const char* name;
    // Pairs of path and text, with paths relative to the data folder. A file that should be
    // missing is simply not listed.
    std::vector<std::pair<const char*, const char*>> files;
};

class ScreenSpawnRefused : public testing::TestWithParam<MissingCase> {};

TEST_P(ScreenSpawnRefused, NothingIsSpawnedOrLogged) {
    support::TempFolder data;
    for (const auto& [path, text] : GetParam().files) data.write(path, text);
    Spawner spawner(data.path());
    // The name "s" must match the ui/s folder used in the cases; otherwise each case would be
    // refused for having no folder at all.
    EXPECT_FALSE(spawner.spawn("s"));
    EXPECT_EQ(spawner.entity_count(), 0u);
    EXPECT_TRUE(spawner.log.lines().empty()) << spawner.log.text();
}

// Apart from NoFolder, each case spoils one file and keeps the other two valid, so the refusal can
// only come from that file. BrokenNodes is a syntax error, while BrokenAtlases and BrokenFonts are
// well-formed JSON with the wrong top-level type: an array and a number where an object belongs.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenSpawnRefused,
    testing::Values(MissingCase{"NoFolder", {}},
                    MissingCase{"NoAtlases", {{"ui/s/ui.json", "[]"}, {"ui/s/fonts.json", "{}"}}},
                    MissingCase{"NoFonts", {{"ui/s/ui.json", "[]"}, {"ui/s/atlases.json", "{}"}}},
                    MissingCase{"BrokenNodes", {{"ui/s/ui.json", "[{]"}, {"ui/s/atlases.json", "{}"}, {"ui/s/fonts.json", "{}"}}},
                    MissingCase{"BrokenAtlases", {{"ui/s/ui.json", "[]"}, {"ui/s/atlases.json", "[]"}, {"ui/s/fonts.json", "{}"}}},
                    MissingCase{"BrokenFonts", {{"ui/s/ui.json", "[]"}, {"ui/s/atlases.json", "{}"}, {"ui/s/fonts.json", "1"}}}),
    [](const testing::TestParamInfo<MissingCase>& param) { return std::string(param.param.name); });

TEST(ScreenSpawn, AnEmptyScreenLogsZeroNodes) {
    support::TempFolder data;
    data.write("ui/s/ui.json", "[]");
    data.write("ui/s/atlases.json", "{}");
    data.write("ui/s/fonts.json", "{}");
    // The value is a number rather than a text, so the entry is left out and the table ends up
    // empty, yet the screen still spawns.
    data.write("ui/strings_en-gb.json", "{\"a\": 1}");
    Spawner spawner(data.path());
    const auto screen = spawner.spawn("s");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(spawner.world().component<NguiScreen>(*screen).strings.empty());
    EXPECT_EQ(spawner.log.lines(), std::vector<std::string>{"info ngui screen s: 0 nodes"});
}

TEST(ScreenSpawn, InputBlockersStartHidden) {
    support::TempFolder data;
    // Indices 0 and 2 match exactly and index 1 differs in case, so only 0 and 2 get an override.
    // Overrides are keyed by index, which keeps two nodes of the same name apart. No strings file
    // is written here, and the spawn still succeeds.
    data.write("ui/s/ui.json", "[" + node_named("InputBlocker") + "," + node_named("inputblocker") + "," +
                                   node_named("InputBlocker") + "]");
    data.write("ui/s/atlases.json", "{}");
    data.write("ui/s/fonts.json", "{}");
    Spawner spawner(data.path());
    const auto screen = spawner.spawn("s");
    ASSERT_TRUE(screen);
    EXPECT_EQ(spawner.world().component<NguiScreen>(*screen).active_overrides, (std::map<std::size_t, bool>{{0, false}, {2, false}}));
}

TEST(ScreenSpawn, PointFilteredPngsLoadWithNearestSampling) {
    Spawner spawner(support::DEMO_EXPORT);
    const auto screen = spawner.spawn("demo");
    ASSERT_TRUE(screen);
    const NguiScreen& loaded = spawner.world().component<NguiScreen>(*screen);
    ASSERT_TRUE(loaded.fonts.contains("Dots"));
    const auto* point = spawner.loaded(loaded.fonts.at("Dots").first);
    ASSERT_TRUE(point);
    // A default-constructed descriptor stands for nearest sampling here, so equality means point
    // filtering and the inequality below means another filter.
    EXPECT_EQ(point->sampler, assets::SamplerDescriptor{});
    ASSERT_FALSE(loaded.atlases.empty());
    const auto* smooth = spawner.loaded(loaded.atlases.begin()->second.first);
    ASSERT_TRUE(smooth);
    EXPECT_NE(smooth->sampler, assets::SamplerDescriptor{});
}

}  // namespace
}  // namespace ngui
