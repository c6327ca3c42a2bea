/*
 * Pins down how a map's info.json becomes a MapInfo, which paths below the data directory are
 * accepted, and how a map's gravity is applied. The parser tests hand text straight to
 * parse_map_info and check the record or its error. The reader tests put files in a temporary
 * folder, call read_map_info and compare what was logged, starting the capture after the setup so
 * that it holds the lines of the calls under test. The gravity tests write the shared MAP_GRAVITY
 * and therefore hold a GravityRestore.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"
#include "world/map.hpp"
#include "world/map_gravity.hpp"

namespace map {
namespace {

using DataDir = support::TempFolder;

// Compares whole lines, level word included, so the wanted text must run from "error " or "warning
// " to the very end.
bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// MAP_GRAVITY is process-wide: put it back so other tests see the start value.
struct GravityRestore {
    // Read when the object is created, so a test must declare it before its first write to
    // MAP_GRAVITY. The destructor then also runs when a failed ASSERT leaves the test early.
    float saved = MAP_GRAVITY.load();
    ~GravityRestore() { MAP_GRAVITY = saved; }
};

TEST(MapInfo, AnEmptyObjectIsAValidFileWithTheFileDefaults) {
    const auto info = parse_map_info("{}");
    ASSERT_TRUE(info) << info.error();
    EXPECT_TRUE(info->markers.empty());
    EXPECT_TRUE(info->lights.empty());
    // A file that leaves the scale out gets 1, so even an empty object does not equal a default
    // MapInfo.
    EXPECT_EQ(info->lightmap_scale, 1.0f);
    EXPECT_FALSE(info->skybox);
    EXPECT_FALSE(info->render.fog);
    EXPECT_EQ(info->render, RenderSettings{});
    EXPECT_EQ(MapInfo{}.lightmap_scale, 0.0f);  // the empty resource, before any file is read
}

TEST(MapInfo, ReadsEveryFieldAsWritten) {
    // The second marker is written as an array in the order name, position, and must read the same
    // as the object form. Unknown keys such as "cameras" do not invalidate the file.
    const auto info = parse_map_info(R"({
        "markers": [{"name": "PlayerSpawnPoint", "position": [1, 2, 3.5]}, ["EnemyCreationZone1", [4, 5, 6]]],
        "lightmap_scale": 2,
        "render": {"ambient_mode": -1, "ambient_sky": [0.1, 0.2, 0.3], "ambient_intensity": null, "fog": true,
                   "fog_color": [1, 1, 1], "fog_mode": 3, "fog_density": 0.02},
        "lights": [{"name": "Sun", "type": 1, "color": [1, 0.9, 0.8], "intensity": 1.5, "direction": [0, -1, 0]},
                   {"name": "Lamp", "type": 2, "color": [1, 1, 1], "intensity": 2, "direction": [0, -1, 0],
                    "position": [1, 2, 3], "range": 5, "spot_angle": 40, "baked": 4}],
        "skybox": {"png": "sky.png", "tint": [1, 1, 1]},
        "cameras": "keys the record does not name are ignored"
    })");
    ASSERT_TRUE(info) << info.error();
    ASSERT_EQ(info->markers.size(), 2u);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(info->markers[0], (Marker{"PlayerSpawnPoint", {1.0f, 2.0f, 3.5f}}));
    EXPECT_EQ(info->markers[1], (Marker{"EnemyCreationZone1", {4.0f, 5.0f, 6.0f}}));
    EXPECT_EQ(info->lightmap_scale, 2.0f);
    // -1 is accepted for a render mode and reads as Other, whereas the same -1 as a light type
    // makes the whole file invalid.
    EXPECT_EQ(info->render.ambient_mode, AmbientMode::Other);
    EXPECT_EQ(info->render.ambient_sky, glm::vec3(0.1f, 0.2f, 0.3f));
    // Written as null in the file, which counts as absent here; fog_start below is simply left out
    // and ends up the same.
    EXPECT_FALSE(info->render.ambient_intensity);
    EXPECT_TRUE(info->render.fog);
    EXPECT_EQ(info->render.fog_mode, FogMode::ExponentialSquared);
    EXPECT_EQ(info->render.fog_density, 0.02f);
    EXPECT_FALSE(info->render.fog_start);
    ASSERT_EQ(info->lights.size(), 2u);
    // The first light gives no position, range, spot angle or bake code, so these checks fix the
    // defaults of a light.
    EXPECT_EQ(info->lights[0].position, glm::vec3(0.0f));
    EXPECT_EQ(info->lights[0].range, 0.0f);
    EXPECT_FALSE(info->lights[0].spot_angle);
    EXPECT_EQ(info->lights[0].type, LightType::Directional);
    // A bake code left out reads as Other, not as Realtime.
    EXPECT_EQ(info->lights[0].baked, BakeMode::Other);
    EXPECT_EQ(info->lights[1].range, 5.0f);
    EXPECT_EQ(info->lights[1].spot_angle, 40.0f);
    EXPECT_EQ(info->lights[1].type, LightType::Point);
    EXPECT_EQ(info->lights[1].baked, BakeMode::Realtime);
    ASSERT_TRUE(info->skybox);
    // The file name is kept as written, without the map's folder in front.
    EXPECT_EQ(info->skybox->png, "sky.png");
    EXPECT_EQ(info->skybox->rotation, 0.0f);
}

// The exporter's codes, each as the reader names it; codes it does not list keep the file valid.
struct CodeCase {
    // Kept as text because it is pasted into the JSON and also ends the test's name. GoogleTest
    // allows just letters, digits and underscores there, so a code such as -1 cannot be added
    // without changing the name function.
    std::string code;
    AmbientMode ambient;
    FogMode fog;
    LightType light;
    BakeMode bake;
};

class MapInfoCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(MapInfoCodes, ReadAsNames) {
    const std::string& code = GetParam().code;
    // One code goes into four fields at once, so each row checks four mappings. With "1" the
    // result must be Trilight, Linear, Directional and Mixed.
    const auto info = parse_map_info(R"({"render": {"ambient_mode": )" + code + R"(, "fog_mode": )" + code +
                                     R"(}, "lights": [{"name": "L", "type": )" + code +
                                     R"(, "color": [1, 1, 1], "intensity": 1, "direction": [0, -1, 0], "baked": )" + code + "}]}");
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->render.ambient_mode, GetParam().ambient);
    EXPECT_EQ(info->render.fog_mode, GetParam().fog);
    EXPECT_EQ(info->lights.at(0).type, GetParam().light);
    EXPECT_EQ(info->lights.at(0).baked, GetParam().bake);
}

// Fog differs from the other three: the codes 0, 2, 4 and 5 all read as Exponential, while
// unlisted codes elsewhere read as Other.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, MapInfoCodes,
    testing::Values(CodeCase{"0", AmbientMode::Skybox, FogMode::Exponential, LightType::Spot, BakeMode::Other},
                    CodeCase{"1", AmbientMode::Trilight, FogMode::Linear, LightType::Directional, BakeMode::Mixed},
                    CodeCase{"2", AmbientMode::Other, FogMode::Exponential, LightType::Point, BakeMode::Baked},
                    CodeCase{"3", AmbientMode::Flat, FogMode::ExponentialSquared, LightType::Other, BakeMode::Other},
                    CodeCase{"4", AmbientMode::Custom, FogMode::Exponential, LightType::Other, BakeMode::Realtime},
                    CodeCase{"5", AmbientMode::Other, FogMode::Exponential, LightType::Other, BakeMode::Other}),
    [](const testing::TestParamInfo<CodeCase>& param) { return "code_" + param.param.code; });

TEST(MapInfo, ModesLeftOutOrNullAreTheOnesOfAMapThatGivesNone) {
    // Both texts must give the same modes as the code 0 does, so absent, null and 0 are equivalent
    // for these two fields.
    for (const char* text : {R"({"render": {}})", R"({"render": {"ambient_mode": null, "fog_mode": null}})"}) {
        const auto info = parse_map_info(text);
        ASSERT_TRUE(info) << info.error();
        EXPECT_EQ(info->render.ambient_mode, AmbientMode::Skybox) << text;
        EXPECT_EQ(info->render.fog_mode, FogMode::Exponential) << text;
    }
}

TEST(MapInfo, MarkersOfTheSameNameAreAllKeptInFileOrder) {
    // The name repeats across two records, which is allowed; a key repeated inside one object is
    // an error.
    const auto info = parse_map_info(
        R"({"markers": [{"name": "Z", "position": [1, 0, 0]}, {"name": "Z", "position": [2, 0, 0]}]})");
    ASSERT_TRUE(info) << info.error();
    ASSERT_EQ(info->markers.size(), 2u);
    EXPECT_EQ(info->markers[0].position.x, 1.0f);
    EXPECT_EQ(info->markers[1].position.x, 2.0f);
}

TEST(MapInfo, NullMeansAbsentOnlyWhereTheFieldAllowsIt) {
    const auto skybox = parse_map_info(R"({"skybox": null})");
    ASSERT_TRUE(skybox) << skybox.error();
    EXPECT_FALSE(skybox->skybox);
    // A list, a record and a flag have no absent state to map null to, so null there fails the
    // whole file, although leaving the key out is fine.
    EXPECT_FALSE(parse_map_info(R"({"markers": null})"));
    EXPECT_FALSE(parse_map_info(R"({"render": null})"));
    EXPECT_FALSE(parse_map_info(R"({"render": {"fog": null}})"));
}

TEST(MapInfo, RejectsTheWholeFileOnAnyError) {
    // Integer codes must be written as integers, so 2.0 and 1.5 fail. 4294967296 is 2 to the 32nd,
    // which would become the valid code 0 if it were cut to 32 bits. The row with "{} {}" shows
    // that text after the first object is an error too.
    const char* const broken[] = {
        R"({"markers": [], "markers": []})",                                        // a key twice
        R"({"markers": [{"name": "a", "name": "b", "position": [0, 0, 0]}]})",       // a key twice in a record
        R"({"markers": [{"name": "a", "position": [0, 0]}]})",                       // two numbers
        R"({"markers": [{"name": "a", "position": [0, 0, 0, 0]}]})",                 // four numbers
        R"({"markers": [{"position": [0, 0, 0]}]})",                                 // name missing
        R"({"lights": [{"name": "L", "type": 2.0, "color": [1, 1, 1], "intensity": 1, "direction": [0, -1, 0]}]})",
        R"({"lights": [{"name": "L", "type": -1, "color": [1, 1, 1], "intensity": 1, "direction": [0, -1, 0]}]})",
        R"({"lights": [{"name": "L", "type": 1, "color": [1, 1], "intensity": 1, "direction": [0, -1, 0]}]})",
        R"({"lights": [{"name": "L", "type": 1, "color": [1, 1, 1], "intensity": 1}]})",  // direction missing
        R"({"render": {"fog_mode": 4294967296}})",
        R"({"render": {"ambient_mode": 1.5}})",
        R"({"skybox": {"png": "sky.png"}})",                                          // tint missing
        R"({"lightmap_scale": "1"})",
        R"({} {})",
        R"({"markers": [})",
        R"("info")",
    };
    for (const char* text : broken) {
        const auto info = parse_map_info(text);
        EXPECT_FALSE(info) << text;
        // EXPECT_FALSE does not stop the loop, so the error is read only when there is one.
        if (!info) {
            // The message must say where the fault is, whatever its kind.
            EXPECT_NE(info.error().find(" line "), std::string::npos) << info.error();
        }
    }
}

TEST(MapInfo, AnIntegerWhereANumberBelongsIsThatNumber) {
    // The conversion goes one way: the integer 5 is fine for a float field, but 2.0 is refused for
    // an integer code.
    const auto info = parse_map_info(
        R"({"lights": [{"name": "L", "type": 2, "color": [1, 1, 1], "intensity": 1, "direction": [0, -1, 0], "range": 5}]})");
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->lights[0].range, 5.0f);
}

TEST(MapInfo, ReadsTheMapsFile) {
    DataDir data;
    data.write("maps/arena/info.json", R"({"markers": [{"name": "PlayerSpawnPoint", "position": [0, 1, 2]}]})");
    // Trace is the lowest level, so the empty check below means that a successful read logs
    // nothing at any level.
    support::LogCapture log{spdlog::level::trace};
    const auto info = read_map_info(data.path(), "arena");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->markers.at(0).name, "PlayerSpawnPoint");
    EXPECT_TRUE(log.lines().empty());
}

TEST(MapInfo, AMissingFileLogsItsPathAndTheExportHint) {
    DataDir data;
    support::LogCapture log{spdlog::level::trace};
    EXPECT_FALSE(read_map_info(data.path(), "arena"));
    const std::string path = (data.path() / "maps" / "arena" / "info.json").string();
    // The whole line has to match, including the system's wording for a missing file.
    EXPECT_TRUE(has_line(log.lines(), "error " + path + ": No such file or directory (did you export the map?)"))
        << testing::PrintToString(log.lines());
}

TEST(MapInfo, AFileThatIsNotUtf8CountsAsUnreadable) {
    DataDir data;
    // The byte 0xff never occurs in UTF-8, and the text is otherwise a valid file. The export hint
    // in the log shows that this is reported as a failed read, not as a parse error with a
    // position.
    data.write("maps/arena/info.json", "{\"markers\": [{\"name\": \"\xff\", \"position\": [0, 0, 0]}]}");
    support::LogCapture log{spdlog::level::trace};
    EXPECT_FALSE(read_map_info(data.path(), "arena"));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(did you export the map?)"), std::string::npos) << lines[0];
}

TEST(MapInfo, ABrokenFileLogsItsPathAndWhere) {
    DataDir data;
    // On the second line two spaces, nine characters of quoted key, a colon and a space come
    // before null, so it starts at column 14, counting from 1.
    data.write("maps/arena/info.json", "{\n  \"markers\": null\n}");
    support::LogCapture log{spdlog::level::trace};
    EXPECT_FALSE(read_map_info(data.path(), "arena"));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string path = (data.path() / "maps" / "arena" / "info.json").string();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(lines[0].rfind("error " + path + ": ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("line 2 column 14"), std::string::npos) << lines[0];
}

TEST(MapInfo, AMapNameThatLeavesTheDataDirectoryIsRefused) {
    DataDir data;
    const auto export_dir = data.path() / "export";
    // A readable info.json just outside the data directory, where the names below would lead.
    data.write("info.json", "{}");
    // From export/maps both "../.." and "x/../../.." arrive at the temporary folder that holds
    // info.json. The empty name would stay inside but is refused as well. The explicit length
    // keeps the null character and the x after it, which a plain C string would lose.
    const std::string names[] = {"../..", "x/../../..", data.path().string(), "", std::string("..\0x", 4)};
    for (const std::string& name : names) {
        support::LogCapture log{spdlog::level::trace};
        EXPECT_FALSE(read_map_info(export_dir, name)) << name;
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << name;
        // The name in the middle differs per row, so just the two ends of the line are compared.
        EXPECT_EQ(lines[0].rfind("warning refusing \"maps/", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("/info.json\": not a path inside the data directory"), std::string::npos) << lines[0];
    }
}

class SpecialInfoFile : public testing::TestWithParam<support::SpecialFileCase> {};

// A FIFO used to block the main thread with no line at all, /dev/zero to take all the memory.
TEST_P(SpecialInfoFile, IsRefusedWithOneLineNamingIt) {
    DataDir data;
    const auto path = data.path() / "maps" / "arena" / "info.json";
    support::make_special_file(path, GetParam().kind);
    support::LogCapture log{spdlog::level::trace};
    EXPECT_FALSE(read_map_info(data.path(), "arena"));
    // Builds the line for a file that passes the path check but cannot be read; the link case
    // below fails the path check and gets a warning instead.
    const auto unreadable = [&](const std::string& reason) {
        return "error " + path.string() + ": " + reason + " (did you export the map?)";
    };
    switch (GetParam().kind) {
        case support::SpecialFile::Fifo: EXPECT_EQ(log.lines(), std::vector{unreadable("not a regular file")}); break;
        case support::SpecialFile::HugeSparse:
            EXPECT_EQ(log.lines(), std::vector{unreadable("larger than the 256 MiB allowed for this kind of file")});
            break;
        // /dev/zero lies outside the data directory.
        case support::SpecialFile::LinkToDevZero:
            // The element type is spelt out because a bare std::vector around a literal would hold
            // const char* and not compare with the log's strings.
            EXPECT_EQ(log.lines(), std::vector<std::string>{
                                       "warning refusing \"maps/arena/info.json\": not a path inside the data directory"});
            break;
    }
}

// A kind added to the list needs its own case in the switch above for its log line to be checked.
INSTANTIATE_TEST_SUITE_P(Kinds, SpecialInfoFile, testing::ValuesIn(support::SPECIAL_FILES), support::CaseName{});

TEST(MapPaths, AMapFolderLinkedOutOfTheDataDirectoryIsRefused) {
    DataDir root;
    const auto data = root.path() / "export";
    // The target is a valid file, so only its location can be the reason for the refusal. The name
    // "arena" is harmless as text, which means the link has to be resolved to notice.
    root.write("elsewhere/info.json", "{}");
    std::filesystem::create_directories(data / "maps");
    std::filesystem::create_directory_symlink(root.path() / "elsewhere", data / "maps" / "arena");
    support::LogCapture log{spdlog::level::trace};
    EXPECT_FALSE(read_map_info(data, "arena"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "warning refusing \"maps/arena/info.json\": not a path inside the data directory"});
}

TEST(MapPaths, LinksThatStayInsideTheDataDirectoryAreFollowed) {
    DataDir root;
    const auto data = root.path() / "export";
    root.write("export/maps/arena/info.json", R"({"markers": [{"name": "PlayerSpawnPoint", "position": [0, 1, 2]}]})");
    // A relative link target counts from the link's own folder, so this leads to maps/arena.
    std::filesystem::create_directory_symlink("arena", data / "maps" / "arena-copy");
    // The data directory itself may be reached through a link.
    std::filesystem::create_directory_symlink(data, root.path() / "export-link");
    support::LogCapture log{spdlog::level::trace};
    EXPECT_TRUE(read_map_info(data, "arena-copy"));
    // The data directory has to be resolved too: the file's real path lies under export, which is
    // not below the text export-link.
    EXPECT_TRUE(read_map_info(root.path() / "export-link", "arena-copy"));
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

TEST(MapPaths, JoinsPlainPartsAndRefusesTheOthers) {
    support::LogCapture log{spdlog::level::trace};
    // The test creates no such file, so joining does not require the path to exist.
    EXPECT_EQ(data_path("/data", {"maps", "arena", "info.json"}), std::filesystem::path("/data/maps/arena/info.json"));
    EXPECT_EQ(asset_path({"maps", "arena", "sub/sky.png"}), "maps/arena/sub/sky.png");
    // The "./" stays in the result, so two spellings of one file give different strings.
    EXPECT_EQ(asset_path({"maps", "arena", "./sky.png"}), "maps/arena/./sky.png");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(asset_path({"maps", "arena", "../../../etc/passwd"}));
    EXPECT_FALSE(asset_path({"maps", "arena", "/etc/passwd"}));
    // This would still end up inside maps/arena, yet a ".." part is refused wherever it leads, as
    // is the one in the next call.
    EXPECT_FALSE(asset_path({"maps", "arena", "sub/.."}));
    EXPECT_FALSE(data_path("/data", {"maps", "..", "info.json"}));
    EXPECT_EQ(log.lines().size(), 4u);
    // The line shows the parts joined by slashes as given, hence the double slash before etc.
    EXPECT_TRUE(has_line(log.lines(), "warning refusing \"maps/arena//etc/passwd\": not a path inside the data directory"));
}

TEST(MapPaths, AnIdNamesOneFolder) {
    support::LogCapture log{spdlog::level::trace};
    EXPECT_EQ(asset_path_in("weapons", "Weapon3", "icon.png"), "weapons/Weapon3/icon.png");
    EXPECT_EQ(data_path_in("/data", "weapons", "Weapon3", "weapon.gltf"), std::filesystem::path("/data/weapons/Weapon3/weapon.gltf"));
    EXPECT_TRUE(log.lines().empty());
    struct Case {
        const char* id;
        const char* line;
    };
    // An id is held to a stricter rule than the parts of asset_path, where "sub/sky.png" passes:
    // it must be one folder name, so "sub/Weapon3" fails although it stays inside. A backslash is
    // refused too and appears doubled in the log.
    const Case refused[] = {
        {"Weapon3/../Weapon1", "warning refusing \"weapons/Weapon3/../Weapon1/icon.png\": not a path inside the data directory"},
        {"sub/Weapon3", "warning refusing \"weapons/sub/Weapon3/icon.png\": not a path inside the data directory"},
        {"sub\\Weapon3", "warning refusing \"weapons/sub\\\\Weapon3/icon.png\": not a path inside the data directory"},
        {"..", "warning refusing \"weapons/../icon.png\": not a path inside the data directory"},
        {"", "warning refusing \"weapons//icon.png\": not a path inside the data directory"},
    };
    for (const Case& c : refused) {
        support::LogCapture refusals{spdlog::level::trace};
        EXPECT_FALSE(asset_path_in("weapons", c.id, "icon.png")) << c.id;
        EXPECT_FALSE(data_path_in("/data", "weapons", c.id, "icon.png")) << c.id;
        // Both functions log the same line, relative to the data directory, so /data does not show
        // up in the second one.
        EXPECT_EQ(refusals.lines(), (std::vector<std::string>{c.line, c.line})) << c.id;
    }
}

TEST(MapGravity, AppliesTheMapsGravityAndLogsOnlyAnUnusualOne) {
    struct Case {
        const char* gravity;
        float expected;
        const char* line;  // nullptr: no log line
    };
    // A difference of 0.005 from 9.81 stays silent and one of 0.02 is logged. The line shows the
    // value after the sign and minimum are applied, so 0.05 is logged as 0.10. The last row
    // carries its own quotes and becomes a JSON string.
    const Case cases[] = {
        {"9.81", 9.81f, nullptr},
        {"9.815", 9.815f, nullptr},
        {"9.805", 9.805f, nullptr},
        {"9.83", 9.83f, "info map gravity 9.83 m/s^2"},
        {"4", 4.0f, "info map gravity 4.00 m/s^2"},
        {"-20", 20.0f, "info map gravity 20.00 m/s^2"},
        {"0.05", 0.1f, "info map gravity 0.10 m/s^2"},
        {"\"5\"", 9.81f, nullptr},
    };
    GravityRestore restore;
    for (const Case& c : cases) {
        DataDir data;
        data.write("maps/scenes.json", std::string(R"({"arena": {"gravity": )") + c.gravity + "}}");
        // Some rows expect 9.81, the start value, so a different number is set first to prove that
        // the call writes the result.
        MAP_GRAVITY = 1.0f;
        support::LogCapture log{spdlog::level::trace};
        EXPECT_EQ(apply_map_gravity(data.path(), "Arena"), c.expected) << c.gravity;
        EXPECT_EQ(MAP_GRAVITY.load(), c.expected) << c.gravity;
        if (c.line)
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.line}) << c.gravity;
        else
            EXPECT_TRUE(log.lines().empty()) << c.gravity;
    }
}

TEST(MapGravity, FallsBackToEarthGravityWithoutAFile) {
    GravityRestore restore;
    DataDir data;
    // Without this the check below would pass even if the fallback left the shared value
    // untouched.
    MAP_GRAVITY = 1.0f;
    support::LogCapture log{spdlog::level::trace};
    EXPECT_EQ(apply_map_gravity(data.path(), "arena"), 9.81f);
    EXPECT_EQ(MAP_GRAVITY.load(), 9.81f);
    // A missing scenes.json is silent, unlike a missing info.json, which logs an error.
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace map
