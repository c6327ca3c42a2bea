// The demo export tree that the build writes is read by the game's own strict readers.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/json/json.hpp"
#include "shell/engine.hpp"
#include "support/demo_text.hpp"
#include "world/map.hpp"
#include "world/map_collision.hpp"
#include "world/map_gravity.hpp"
#include "world/navmesh.hpp"

namespace map {
namespace {

// Root of the exported tree, for the checks that need a real path; file contents go through
// demo_text.
const std::filesystem::path DEMO = support::DEMO_EXPORT;
using support::demo_text;

// A parse error is recorded as a failure but does not stop the caller, which gets a default value
// back. Callers therefore check the kind or a key before they rely on the contents.
json::Value demo_json(const std::filesystem::path& relative) {
    auto value = json::parse(demo_text(relative));
    EXPECT_TRUE(value) << relative << ": " << (value ? "" : value.error());
    return value ? *value : json::Value{};
}

// A prefix is enough, so numbered or otherwise extended marker names also match. substr stops at
// the end of a shorter name, which then simply compares unequal.
bool has_marker_starting(const MapInfo& info, std::string_view prefix) {
    return std::any_of(info.markers.begin(), info.markers.end(),
                       [&](const Marker& m) { return std::string_view(m.name).substr(0, prefix.size()) == prefix; });
}

TEST(DemoExport, ArenaInfoHasTheMarkersLightsAndSkyTheGameLooksFor) {
    const auto info = parse_map_info(demo_text("maps/arena/info.json"));
    ASSERT_TRUE(info) << info.error();
    for (const char* prefix : {"PlayerSpawnPoint", "BonusCreationZone", "EnemyCreationZone", "MultyPlayerCreateZoneCommand1",
                               "MultyPlayerCreateZoneCommand2"})
        EXPECT_TRUE(has_marker_starting(*info, prefix)) << prefix;
    EXPECT_EQ(info->lights.size(), 4u);
    ASSERT_TRUE(info->skybox);
    // The skybox names its image relative to the map's own folder.
    EXPECT_TRUE(std::filesystem::exists(DEMO / "maps/arena" / info->skybox->png));
    EXPECT_TRUE(info->render.fog);
}

TEST(DemoExport, LobbyInfoReadsAsAMapInfo) {
    const auto info = parse_map_info(demo_text("maps/lobby/info.json"));
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->lights.size(), 1u);
}

TEST(DemoExport, ArenaNavmeshIsOneConnectedFloorWithTheTrampolineLeftOut) {
    const auto file = navmesh::parse_navmesh_json(demo_text("maps/arena/navmesh.json"));
    ASSERT_TRUE(file) << file.error();
    auto polygons = navmesh::build_nav_polygons(*file);
    ASSERT_TRUE(polygons) << polygons.error();
    const auto boxes = navmesh::parse_trampoline_boxes(demo_text("maps/arena/colliders.json"));
    // The single trampoline box must be there first, or the left-out count below would have
    // nothing to measure.
    ASSERT_EQ(boxes.size(), 1u);
    // The polygons are moved into the build and must not be used afterwards. The gravity of 11 is
    // the one the scenes test expects for the arena.
    const navmesh::NavBuild build = navmesh::build_navmesh(std::move(*polygons), boxes, 11.0f);
    EXPECT_EQ(build.left_out, 1u);
    const auto parts = navmesh::nav_parts(build.mesh.polygons);
    // Each polygon carries the number of its connected part, so all zeros means that no area is
    // cut off from the rest.
    EXPECT_TRUE(std::all_of(parts.begin(), parts.end(), [](std::uint32_t part) { return part == 0; }));
    for (const navmesh::NavPolygon& polygon : build.mesh.polygons) {
        // Centres are bounded on both sides of the origin, so no walkable polygon may be centred
        // beyond 11.75 in x or z.
        EXPECT_LE(std::abs(polygon.centre.x), 11.75f);
        EXPECT_LE(std::abs(polygon.centre.z), 11.75f);
    }
    // From the spawn up the ramp onto the balcony, and onto the dais over the other ramp.
    EXPECT_TRUE(navmesh::find_path(build.mesh, {0, 0, 6}, {0, 1.5f, -10}));
    EXPECT_TRUE(navmesh::find_path(build.mesh, {0, 0, 6}, {-9, 1, 10}));
    // The query point floats at height 5 above the balcony. It must land on the balcony at 1.5 and
    // not on the floor at 0 where the paths start.
    const auto on_balcony = navmesh::snap_to_navmesh(build.mesh, {0, 5, -10});
    ASSERT_TRUE(on_balcony);
    EXPECT_FLOAT_EQ(on_balcony->y, 1.5f);
}

TEST(DemoExport, ArenaCollidersGiveBoxesATriggerATrampolineAndACapsule) {
    const auto defs = parse_colliders_json(demo_text("maps/arena/colliders.json"));
    ASSERT_TRUE(defs) << defs.error();
    std::map<std::string, int> kinds;
    int triggers = 0, trampolines = 0;
    for (const ColliderDef& def : *defs) {
        ++kinds[def.kind];
        // The booleans add as 0 or 1, which makes these two lines counters.
        triggers += def.trigger;
        trampolines += def.tag == "Trampoline";
        // Each world matrix must split into its parts, because a collider whose matrix does not
        // cannot be placed.
        EXPECT_TRUE(decompose_world_matrix(def.world)) << def.name;
        const auto shape = collider_shape(def);
        // The result has two layers: the outer one reports an error, the inner one may hold no
        // shape. Both are checked, so a collider that is quietly skipped also fails the test.
        ASSERT_TRUE(shape) << def.name << ": " << shape.error();
        EXPECT_TRUE(*shape) << def.name;
    }
    // Indexing the map adds a missing kind with count 0, so an absent box or capsule shows up as a
    // failed comparison.
    EXPECT_GE(kinds["box"], 4);
    EXPECT_EQ(kinds["capsule"], 1);
    EXPECT_EQ(triggers, 1);
    EXPECT_EQ(trampolines, 1);
}

TEST(DemoExport, ScenesGiveTheArenaItsGravityAndEveryMapAShortName) {
    EXPECT_EQ(map_gravity(DEMO, "arena"), 11.0f);
    // The map name is matched without regard to case.
    EXPECT_EQ(map_gravity(DEMO, "Arena"), 11.0f);
    EXPECT_EQ(map_gravity(DEMO, "lobby"), 9.81f);
    const auto scenes = demo_json("maps/scenes.json");
    // The member loop would pass without checking anything on a value that is not an object.
    ASSERT_EQ(scenes.kind, json::Kind::Object);
    for (const json::Member& entry : scenes.members) {
        const json::Value* short_name = entry.value.find("short");
        ASSERT_TRUE(short_name) << entry.key;
        EXPECT_EQ(short_name->kind, json::Kind::String) << entry.key;
    }
}

TEST(DemoExport, ModesAndSoundsReadAsTheirTables) {
    const auto modes = json::read_text<std::map<std::string, std::vector<std::string>>>(demo_text("maps/modes.json"));
    ASSERT_TRUE(modes) << modes.error();
    // at throws when the key is missing, which ends the test as a failure instead of comparing an
    // empty list.
    EXPECT_EQ(modes->at("TeamFight"), std::vector<std::string>{"arena"});

    using SoundIndex = std::map<std::string, std::map<std::string, std::vector<std::string>>>;
    const auto sounds = json::read_text<SoundIndex>(demo_text("sounds/index.json"));
    ASSERT_TRUE(sounds) << sounds.error();
    // The index goes from group to clip name to a list of files, and the walking step has three
    // variants.
    EXPECT_EQ(sounds->at("player").at("stepWalkAudioClips").size(), 3u);
    // Each listed file must exist and begin with RIFF, the tag that opens a WAV file, so a bad
    // path or an empty file is caught here.
    for (const auto& [group, entries] : *sounds)
        for (const auto& [name, files] : entries)
            for (const std::string& file : files) EXPECT_EQ(demo_text("sounds/" + file).substr(0, 4), "RIFF") << file;
}

TEST(DemoExport, PostProcessProfilesNameOnlyKnownEffects) {
    const auto profiles = demo_json("maps/postprocess.json");
    ASSERT_EQ(profiles.kind, json::Kind::Object);
    EXPECT_TRUE(profiles.find("DefaultGraphics"));
    EXPECT_TRUE(profiles.find("Menu_Custom"));
    // Profiles may leave effects out, but a name outside this list fails, which catches a
    // misspelled effect.
    const std::vector<std::string> effects = {"AmbientOcclusion", "Bloom", "ChromaticAberration", "ColorGrading", "MotionBlur",
                                              "LensDistortion"};
    for (const json::Member& profile : profiles.members)
        for (const json::Member& effect : profile.value.members)
            EXPECT_NE(std::find(effects.begin(), effects.end(), effect.key), effects.end()) << profile.key << "/" << effect.key;
}

TEST(DemoExport, ProbeTexelsMatchTheGrid) {
    const auto grid = demo_json("maps/arena/probes.json");
    const json::Value* resolution = grid.find("resolution");
    ASSERT_TRUE(resolution);
    // One probe count per axis; with fewer entries the product below would still be a number, but
    // a wrong one.
    ASSERT_EQ(resolution->items.size(), 3u);
    std::uint64_t probes = 1;
    for (const json::Value& n : resolution->items) probes *= n.magnitude;
    // Each probe takes 48 bytes, so a 2 by 2 by 2 grid would need 8 * 48 = 384 bytes, with no
    // header or padding in the file.
    EXPECT_EQ(std::filesystem::file_size(DEMO / "maps/arena/probes.bin"), probes * 48);
}

// Covers both maps, the collision mesh and the characters.
TEST(DemoExport, EveryGltfIsStrictJsonWithItsBuffersBeside) {
    for (const char* file : {"maps/arena/map.gltf", "maps/arena/collision.gltf", "maps/lobby/map.gltf",
                             "characters/player_body/body.gltf", "characters/default/character.gltf"}) {
        const auto doc = demo_json(file);
        const json::Value* buffers = doc.find("buffers");
        ASSERT_TRUE(buffers) << file;
        for (const json::Value& buffer : buffers->items) {
            // A glTF buffer's uri is relative to the folder of the gltf file, so the path is built
            // from there and not from the export root.
            const auto path = (DEMO / file).parent_path() / buffer.find("uri")->text;
            // The sizes must be equal, so a truncated buffer and one with extra bytes both fail.
            EXPECT_EQ(std::filesystem::file_size(path), buffer.find("byteLength")->magnitude) << path;
        }
    }
}

}  // namespace
}  // namespace map
