// The three modes' map filters, previews, labels and the random pick.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/mode_select.hpp"
#include "shell/json_table.hpp"
#include "support/case_name.hpp"
#include "support/temp_folder.hpp"

namespace mode_select {
namespace {

// Both zones are needed for a map to count as a team fight map by its info file; half_zones below
// has just the first.
constexpr std::string_view TEAM_INFO = R"({"markers": ["MultyPlayerCreateZoneCommand1", "MultyPlayerCreateZoneCommand2"]})";

// A data folder whose tables are read afresh (the tables are process-wide).
struct DataFolder {
    support::TempFolder folder;
    // An empty `modes_json` writes no modes file at all, which is a different case from a file
    // with an empty table.
    explicit DataFolder(std::string_view modes_json, std::string_view scenes_json = "{}") {
        if (!modes_json.empty()) folder.write("maps/modes.json", modes_json);
        folder.write("maps/scenes.json", scenes_json);
        folder.write("maps/zones/info.json", TEAM_INFO);
        folder.write("maps/half_zones/info.json", R"({"markers": ["MultyPlayerCreateZoneCommand1"]})");
        folder.write("maps/arena_zones/info.json", TEAM_INFO);
        folder.write("maps/listed_zones/info.json", TEAM_INFO);
        // Has to follow the writes: it makes the process-wide tables be read again, and without it
        // a test would see those of the test before.
        json_table::export_changed();
    }
    const std::filesystem::path& path() const { return folder.path(); }
};

struct FilterCase {
    std::string name;
    std::string modes_json;  // empty: no file
    std::string map;
    bool team_fight;
};

class TeamFightFilter : public ::testing::TestWithParam<FilterCase> {};

// The first source that knows the map decides. A listing under any mode settles it, then an arena
// name rules it out, and only then are the markers in the info file looked at.
TEST_P(TeamFightFilter, DecidesByTheListThenTheNameThenTheInfoFile) {
    const DataFolder data(GetParam().modes_json);
    EXPECT_EQ(team_fight_maps(data.path(), GetParam().map), GetParam().team_fight);
}

// arena_x is accepted because the list comes before the name, while arena_zones is refused despite
// both zones. Listed_Zones under Survival rules out listed_zones, since map names match in any
// case, but the key TeamFight must match exactly. A list holding a number voids the file, so zones
// is decided by its markers.
INSTANTIATE_TEST_SUITE_P(
    Modes, TeamFightFilter,
    ::testing::Values(
        FilterCase{"ListedUnderTeamFight", R"({"TeamFight": ["stadium"]})", "stadium", true},
        FilterCase{"ListedInCapitalsFolderInSmall", R"({"TeamFight": ["STADIUM"]})", "stadium", true},
        FilterCase{"TheKeyIsCaseSensitive", R"({"teamfight": ["stadium"]})", "stadium", false},
        FilterCase{"AnArenaNameListedUnderTeamFight", R"({"TeamFight": ["arena_x"]})", "arena_x", true},
        FilterCase{"AnArenaNameWithZones", "", "arena_zones", false},
        FilterCase{"ListedElsewhereDespiteZones", R"({"Survival": ["Listed_Zones"]})", "listed_zones", false},
        FilterCase{"BothZonesWithoutAFile", "", "zones", true},
        FilterCase{"BothZonesWithABrokenFile", R"({"TeamFight": [1]})", "zones", true},
        FilterCase{"OneZoneOnly", "", "half_zones", false},
        FilterCase{"NoInfoFile", "", "nowhere", false}),
    support::CaseName{});

struct ArenaCase {
    std::string name;
    std::string map;
    bool arena;
};

class ArenaFilter : public ::testing::TestWithParam<ArenaCase> {};

TEST_P(ArenaFilter, TakesTheArenaNamesExactly) { EXPECT_EQ(arena_maps(GetParam().map), GetParam().arena); }

// Accepted are arena, arena2 and whatever starts with "arena_", in small letters. A looser prefix
// test would also let in arenas and arena22.
INSTANTIATE_TEST_SUITE_P(Modes, ArenaFilter,
                         ::testing::Values(ArenaCase{"Arena", "arena", true}, ArenaCase{"Arena2", "arena2", true},
                                           ArenaCase{"UnderscoreAlone", "arena_", true},
                                           ArenaCase{"UnderscoreName", "arena_night", true},
                                           ArenaCase{"Capital", "Arena_night", false}, ArenaCase{"Plural", "arenas", false},
                                           ArenaCase{"LongerArena2", "arena22", false}),
                         support::CaseName{});

TEST(Modes, SandboxTakesEveryMapAndIsTheOnlySandboxRow) {
    const DataFolder data("");
    EXPECT_TRUE(MODES[SANDBOX].filter(data.path(), "anything"));
    EXPECT_TRUE(MODES[SANDBOX].sandbox);
    EXPECT_FALSE(MODES[TEAM_FIGHT].sandbox);
    EXPECT_EQ(MODES[TEAM_FIGHT].key, std::optional<std::string_view>("teamfight"));
    EXPECT_EQ(MODES[ARENA].key, std::nullopt);
    // An index beyond the table falls back to the sandbox row; comparing addresses shows that it
    // is the row itself and not a copy.
    EXPECT_EQ(&mode_row(7), &MODES[SANDBOX]);
}

// arena2 and new_start_map3 have a picture on disk and still get no preview, so the names are
// ruled out before the file is looked for.
TEST(Modes, PreviewsExistExceptForTheTwoStandIns) {
    const DataFolder data("");
    data.folder.write("previews/sky.png", "png");
    data.folder.write("previews/arena2.png", "png");
    data.folder.write("previews/new_start_map3.png", "png");
    EXPECT_EQ(map_preview_path(data.path(), "sky"), std::optional<std::string>("previews/sky.png"));
    EXPECT_EQ(map_preview_path(data.path(), "ground"), std::nullopt);
    EXPECT_EQ(map_preview_path(data.path(), "arena2"), std::nullopt);
    EXPECT_EQ(map_preview_path(data.path(), "new_start_map3"), std::nullopt);
}

// In the sandbox, which filters nothing, ground drops out for want of a picture and arena2 because
// its picture is not accepted. Town is a team fight map by the list alone, as it has no info file.
// The order of the input is kept.
TEST(Modes, CandidatesPassTheFilterAndHaveAPreview) {
    const DataFolder data(R"({"TeamFight": ["town"]})");
    for (const char* map : {"arena", "arena2", "town", "sky"}) data.folder.write(std::string("previews/") + map + ".png", "png");
    const std::vector<std::string> maps{"arena", "arena2", "ground", "sky", "town"};
    EXPECT_EQ(mode_map_candidates(maps, ARENA, data.path()), (std::vector<std::string>{"arena"}));
    EXPECT_EQ(mode_map_candidates(maps, TEAM_FIGHT, data.path()), (std::vector<std::string>{"town"}));
    EXPECT_EQ(mode_map_candidates(maps, SANDBOX, data.path()), (std::vector<std::string>{"arena", "sky", "town"}));
}

struct LabelCase {
    std::string name;
    std::string scenes_json;
    std::string map;
    std::string label;
};

class MapLabel : public ::testing::TestWithParam<LabelCase> {};

// The label is built from the folder name whenever the table gives no usable short name, so a map
// always has some label unless its name is only underscores.
TEST_P(MapLabel, TakesTheShortNameElseCapitalisesTheWords) {
    const DataFolder data("", GetParam().scenes_json);
    EXPECT_EQ(map_label(data.path(), GetParam().map), GetParam().label);
}

// One entry without `short` voids the whole table, so sky_base loses its "Sky" and becomes "Sky
// Base". Empty pieces between underscores are skipped. The sharp s turns into two letters, so
// capitalising can lengthen a word; its literal is split because the "ad" after it would be read
// as more hex digits.
INSTANTIATE_TEST_SUITE_P(
    Modes, MapLabel,
    ::testing::Values(LabelCase{"ShortName", R"({"arena": {"short": "Demo Arena"}})", "arena", "Demo Arena"},
                      LabelCase{"ShortNameIsCaseSensitive", R"({"arena": {"short": "Demo Arena"}})", "Arena", "Arena"},
                      LabelCase{"EmptyShortName", R"({"sky_base": {"short": ""}})", "sky_base", "Sky Base"},
                      LabelCase{"EntryWithoutShort", R"({"sky_base": {"short": "Sky"}, "b": {}})", "sky_base", "Sky Base"},
                      LabelCase{"EmptyPieces", "{}", "sky__base_2", "Sky Base 2"},
                      LabelCase{"UnderscoresOnly", "{}", "___", ""},
                      LabelCase{"FullUpperCasing", "{}", "\xc3\x9f" "ad_ice", "SSad Ice"}),
    support::CaseName{});

// With three maps, 7 % 3 = 1 picks "b". An empty list gives nothing, as a remainder by zero is
// undefined. The clock-driven pick can only be checked for giving some map.
TEST(Modes, TheRandomPickIsTheNanosecondsModuloTheCount) {
    const std::vector<std::string> maps{"a", "b", "c"};
    EXPECT_EQ(pick_map_at(maps, 7), std::optional<std::string>("b"));
    EXPECT_EQ(pick_map_at({}, 7), std::nullopt);
    EXPECT_EQ(pick_random_map({}), std::nullopt);
    EXPECT_TRUE(pick_random_map(maps).has_value());
}

}  // namespace
}  // namespace mode_select
