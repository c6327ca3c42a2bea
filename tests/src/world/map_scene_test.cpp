// The map part of the game scene on the demo export tree, in a headless app: a scene request for
// a map builds the scene with add_map_systems, and the frames after it load and spawn the map.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/render/render.hpp"
#include "engine/window/window.hpp"
#include "messages/particles.hpp"
#include "shell/engine.hpp"
#include "shell/paths.hpp"
#include "shell/scene.hpp"
#include "support/log_capture.hpp"
#include "world/map.hpp"
#include "world/map_gravity.hpp"
#include "world/map_options.hpp"

namespace map {
namespace {

using ecs::Entity;
using ecs::World;

const std::filesystem::path DEMO = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";

// MAP_GRAVITY is process-wide: put it back so other tests see the start value.
struct GravityRestore {
    float saved = MAP_GRAVITY.load();
    ~GravityRestore() { MAP_GRAVITY = saved; }
};

struct GameScene {
    app::App app = app::App::headless();

    GameScene(const std::filesystem::path& data_dir, const std::string& map) {
        app.add_plugin(assets::AssetsPlugin{data_dir, 2});
        app.add_plugin(gltf::gltf_plugin);
        app.insert_resource(launch::LaunchOptions{});
        app.insert_resource(map::MapOptions{});
        app.insert_resource(paths::DataDir{data_dir});
        app.insert_resource(scene::SceneHooks{{}, {}, add_map_systems});
        app.add_plugin(scene::ScenesPlugin{});
        scene::request_scene(scene::SceneRequest::Game{map, std::nullopt, false});
    }
    World& world() { return app.world(); }

    // Frames until nothing loads any more and the spawned scenes have had a frame of their own.
    void settle() {
        for (int frame = 0; frame < 200; ++frame) {
            app.update(1.0 / 60.0);
            world().resource<assets::AssetServer>().wait_idle();
            if (frame > 3 && all_spawned()) break;
        }
        app.update(1.0 / 60.0);
    }
    bool all_spawned() {
        auto roots = world().query<ecs::With<gltf::SceneRoot>, ecs::Without<gltf::SceneSpawned>>();
        return roots.empty();
    }

    std::optional<Entity> named(std::string_view name) {
        for (const auto [entity, found] : world().query<Entity, const ecs::Name&>())
            if (found.value == name) return entity;
        return std::nullopt;
    }
    std::vector<Entity> meshes_below(Entity root) {
        std::vector<Entity> out;
        for (const Entity e : ecs::descendants_bfs(world(), root))
            if (world().has<assets::Mesh3d>(e)) out.push_back(e);
        return out;
    }
    bool hidden(Entity e) {
        const auto* visibility = world().get<ecs::Visibility>(e);
        return visibility && *visibility == ecs::Visibility::Hidden;
    }
};

long count_lines(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::count(lines.begin(), lines.end(), wanted);
}

TEST(MapScene, TheArenaLoadsItsInfoAndSpawnsItsScene) {
    GravityRestore restore;
    support::LogCapture log{spdlog::level::trace};
    GameScene game(DEMO, "arena");
    game.settle();
    World& world = game.world();
    const auto lines = log.lines();

    EXPECT_EQ(count_lines(lines, "info map gravity 11.00 m/s^2"), 1) << testing::PrintToString(lines);
    EXPECT_EQ(count_lines(lines, "info loading maps/arena/map.gltf"), 1) << testing::PrintToString(lines);
    EXPECT_EQ(MAP_GRAVITY.load(), 11.0f);

    const auto& info = world.resource<MapInfo>();
    EXPECT_EQ(info.markers.size(), 16u);  // ten, and three spawn points for each team
    EXPECT_EQ(info.lights.size(), 4u);
    EXPECT_EQ(info.lightmap_scale, 1.5f);
    EXPECT_EQ(world.resource<MapMarkers>().markers, info.markers);
    const auto& clear = world.resource<window::ClearColor>();
    EXPECT_EQ(std::vector<float>({clear.r, clear.g, clear.b}), std::vector<float>({0.45f, 0.65f, 0.9f}));

    const auto root = game.named("map arena");
    ASSERT_TRUE(root);
    const auto* spawned = world.get<gltf::SceneSpawned>(*root);
    ASSERT_TRUE(spawned);
    EXPECT_FALSE(spawned->failed);
    // Its particle textures load from its folder, and its emitters may start on their own.
    EXPECT_EQ(world.component<particles::AssetDir>(*root).path, "maps/arena");
    for (const char* node : {"Floor", "Walls", "Balcony", "Ledge", "LowCeiling", "RampBalcony", "Crate1", "TrampolinePad"})
        EXPECT_TRUE(game.named(node)) << node;

    // One node, one mesh of two primitives: two mesh children.
    const auto pillar = game.named("Pillar");
    ASSERT_TRUE(pillar);
    EXPECT_EQ(game.meshes_below(*pillar).size(), 2u);

    // The campaign exit goes with its child, once.
    EXPECT_FALSE(game.named("CampaignExit"));
    EXPECT_FALSE(game.named("PortalRing"));
    EXPECT_EQ(count_lines(lines, "info campaign teleporter removed"), 1) << testing::PrintToString(lines);

    // The visible scene stays visible but for its sky mesh, which the cube-map sky replaces; the
    // collision scene's meshes are hidden.
    const auto sky = game.named("SkyboxCube");
    ASSERT_TRUE(sky);
    const auto sky_meshes = game.meshes_below(*sky);
    ASSERT_EQ(sky_meshes.size(), 1u);
    EXPECT_TRUE(game.hidden(sky_meshes.front()));
    auto map_meshes = game.meshes_below(*root);
    std::erase(map_meshes, sky_meshes.front());
    EXPECT_FALSE(map_meshes.empty());
    EXPECT_TRUE(std::none_of(map_meshes.begin(), map_meshes.end(), [&](Entity e) { return game.hidden(e); }));
    const auto collision = game.named("collision meshes");
    ASSERT_TRUE(collision);
    const auto collision_meshes = game.meshes_below(*collision);
    EXPECT_FALSE(collision_meshes.empty());
    EXPECT_TRUE(std::all_of(collision_meshes.begin(), collision_meshes.end(), [&](Entity e) { return game.hidden(e); }));
}

// The images the map's meshes draw with: their materials' textures and their lightmaps.
std::vector<assets::Handle<assets::Image>> images_drawn(GameScene& game, Entity root) {
    std::vector<assets::Handle<assets::Image>> out;
    const auto& materials = game.world().resource<assets::Assets<assets::Material>>();
    for (const Entity mesh : game.meshes_below(root)) {
        if (const auto* lightmap = game.world().get<render::Lightmap>(mesh)) out.push_back(lightmap->image);
        const auto* handle = game.world().get<assets::MeshMaterial3d>(mesh);
        const assets::Material* material = handle ? materials.get(handle->handle) : nullptr;
        if (!material) continue;
        for (const auto* slot : {&material->base_color_texture, &material->emissive_texture, &material->metallic_roughness_texture,
                                 &material->normal_map_texture, &material->occlusion_texture})
            if (*slot) out.push_back(slot->image);
    }
    return out;
}

TEST(MapScene, TheMapIsCompleteInTheFirstFrameThatHasEveryImageItDrawsAndOnlyThen) {
    GravityRestore restore;
    support::LogCapture log{spdlog::level::trace};
    GameScene game(DEMO, "arena");
    const std::string line = "debug map complete: maps/arena";
    int frame = 0;
    for (; frame < 200 && log.text().find(line) == std::string::npos; ++frame) {
        game.app.update(1.0 / 60.0);
        game.world().resource<assets::AssetServer>().wait_idle();
    }
    ASSERT_LT(frame, 200) << log.text();
    const auto root = game.named("map arena");
    ASSERT_TRUE(root);
    const auto drawn = images_drawn(game, *root);
    const auto& images = game.world().resource<assets::Assets<assets::Image>>();
    const auto lightmapped = game.world().query<const render::Lightmap&>();
    EXPECT_FALSE(lightmapped.empty());  // the lightmaps asked for after the scene came are in too
    EXPECT_FALSE(drawn.empty());
    for (const auto& image : drawn) EXPECT_NE(images.get(image), nullptr) << image.id().value;
    // The sky, which the lighting asks for in the scene's first frame.
    EXPECT_NE(images.get(game.world().resource<assets::AssetServer>().load<assets::Image>("maps/arena/sky.png")), nullptr);

    for (int more = 0; more < 5; ++more) game.app.update(1.0 / 60.0);
    const auto lines = log.lines();
    EXPECT_EQ(count_lines(lines, line), 1) << testing::PrintToString(lines);
}

TEST(MapScene, AMissingMapLeavesTheEmptyInfoAndAnEmptyScene) {
    GravityRestore restore;
    support::LogCapture log{spdlog::level::trace};
    GameScene game(DEMO, "nowhere");
    game.settle();
    World& world = game.world();
    const auto lines = log.lines();

    const std::string path = (DEMO / "maps" / "nowhere" / "info.json").string();
    EXPECT_EQ(count_lines(lines, "error " + path + ": No such file or directory (did you export the map?)"), 1)
        << testing::PrintToString(lines);
    EXPECT_EQ(world.resource<MapInfo>(), MapInfo{});
    EXPECT_TRUE(world.resource<MapMarkers>().markers.empty());
    EXPECT_EQ(MAP_GRAVITY.load(), 9.81f);

    const auto root = game.named("map nowhere");
    ASSERT_TRUE(root);
    EXPECT_TRUE(ecs::descendants_bfs(world, *root).empty());
    EXPECT_EQ(log.text().find("map complete"), std::string::npos);  // a scene that failed is never complete
}

TEST(MapScene, AMapNameOutsideTheDataDirectorySpawnsNothing) {
    GravityRestore restore;
    support::LogCapture log{spdlog::level::trace};
    // The arena's own folder as the data directory: stepping up twice from its maps/ reaches the
    // arena's files, which must not be read.
    GameScene game(DEMO / "maps" / "arena", "../../arena");
    game.settle();
    const auto lines = log.lines();

    EXPECT_EQ(count_lines(lines, "warning refusing \"maps/../../arena/info.json\": not a path inside the data directory"), 1)
        << testing::PrintToString(lines);
    EXPECT_EQ(count_lines(lines, "warning refusing \"maps/../../arena/map.gltf\": not a path inside the data directory"), 1)
        << testing::PrintToString(lines);
    EXPECT_FALSE(game.named("map ../../arena"));
    EXPECT_EQ(game.world().resource<MapInfo>(), MapInfo{});
}

}  // namespace
}  // namespace map
