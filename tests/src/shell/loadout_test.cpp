/*
 * Checks loading and saving of the weapon loadout in a temporary user folder. A file that cannot
 * be read as a loadout gives the default one, and its text is kept in a .bad file, so that the
 * next save does not destroy it. Saved files are compared byte for byte and loaded again, and a
 * save that fails has to show up in the log.
 */
#include "shell/loadout.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/user_folder.hpp"

namespace loadout {
namespace {

struct LoadCase {
    std::string_view name;
    std::string_view text;
    std::optional<SavedLoadout> expected;  // none: rejected, so the default loadout and a .bad copy
};

// A file is rejected as a whole: "category_as_name" loses its valid unlock_all too. Repeated keys
// differ by place: within equipped the later one wins, but a repeated field such as owned is an
// error. An array gives the fields by position, and a missing third one keeps its default.
// Categories cover 32 signed bits, so -2147483648 is read and 2147483648 is not.
const LoadCase load_cases[] = {
    {"all_fields",
     R"({"equipped": {"1": "Weapon3", "-2": "Weapon9"}, "owned": ["Weapon7", "Weapon4"], "unlock_all": true})",
     SavedLoadout{{{1, "Weapon3"}, {-2, "Weapon9"}}, {"Weapon7", "Weapon4"}, true}},
    {"only_unlock_all", R"({"unlock_all": true})", SavedLoadout{{}, {}, true}},
    {"later_category_wins", R"({"equipped": {"1": "Weapon3", "1": "Weapon61"}})",
     SavedLoadout{{{1, "Weapon61"}}, {}, false}},
    {"as_array", R"([{"5": "Weapon61"}, ["Weapon61"]])", SavedLoadout{{{5, "Weapon61"}}, {"Weapon61"}, false}},
    {"unknown_keys_skipped", R"({"skin": {"a": [1]}, "owned": []})", SavedLoadout{}},
    {"lowest_category", R"({"equipped": {"-2147483648": "W"}})",
     SavedLoadout{{{std::numeric_limits<std::int32_t>::min(), "W"}}, {}, false}},
    {"category_as_name", R"({"equipped": {"x": "Weapon3"}, "unlock_all": true})", std::nullopt},
    {"category_with_plus", R"({"equipped": {"+1": "Weapon3"}})", std::nullopt},
    {"category_with_space", R"({"equipped": {" 1": "Weapon3"}})", std::nullopt},
    {"category_as_fraction", R"({"equipped": {"1.0": "Weapon3"}})", std::nullopt},
    {"category_empty", R"({"equipped": {"": "Weapon3"}})", std::nullopt},
    {"category_beyond_32_bits", R"({"equipped": {"2147483648": "Weapon3"}})", std::nullopt},
    {"unlock_all_as_number", R"({"unlock_all": 1})", std::nullopt},
    {"owned_twice", R"({"owned": [], "owned": []})", std::nullopt},
    {"weapon_id_as_number", R"({"equipped": {"1": 3}})", std::nullopt},
    {"not_json", R"({"owned": [)", std::nullopt},
};

class LoadLoadout : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadLoadout, ReadsOrFallsBackAndKeepsTheBadFile) {
    const LoadCase& c = GetParam();
    support::UserFolder home;
    home.write(LOADOUT_FILE, c.text);
    EXPECT_EQ(load_loadout(), c.expected.value_or(SavedLoadout{}));
    const std::string bad = std::string(LOADOUT_FILE) + ".bad";
    // Checked for good files as well, which must not leave a .bad copy behind.
    EXPECT_EQ(home.read(bad), c.expected ? std::nullopt : std::optional<std::string>(c.text));
}

INSTANTIATE_TEST_SUITE_P(Files, LoadLoadout, testing::ValuesIn(load_cases),
                         support::CaseName{});

// Loading alone must not create the file.
TEST(Loadout, MissingFileGivesTheDefault) {
    support::UserFolder home;
    EXPECT_EQ(load_loadout(), SavedLoadout{});
    EXPECT_FALSE(std::filesystem::exists(home.file(LOADOUT_FILE)));
}

// Fixes the exact layout: empty containers stay on one line and no line break follows the last
// brace.
TEST(Loadout, EmptyLoadoutIsWrittenExactly) {
    support::UserFolder home;
    save_loadout(SavedLoadout{});
    EXPECT_EQ(home.read(LOADOUT_FILE), "{\n  \"equipped\": {},\n  \"owned\": [],\n  \"unlock_all\": false\n}");
}

TEST(Loadout, SavedFormIsExactAndReadsBack) {
    support::UserFolder home;
    // Categories are written in ascending order, so -4 comes before 1, while owned keeps the order
    // given. The id holds a quote, a backslash and a line break, which are escaped, and an
    // accented letter, which is written as it is.
    const SavedLoadout saved{{{1, "Weapon3"}, {-4, "W\"\\\u00e9\n"}}, {"Weapon7", "Weapon4"}, true};
    save_loadout(saved);
    EXPECT_EQ(home.read(LOADOUT_FILE),
              "{\n"
              "  \"equipped\": {\n"
              "    \"-4\": \"W\\\"\\\\\u00e9\\n\",\n"
              "    \"1\": \"Weapon3\"\n"
              "  },\n"
              "  \"owned\": [\n"
              "    \"Weapon7\",\n"
              "    \"Weapon4\"\n"
              "  ],\n"
              "  \"unlock_all\": true\n"
              "}");
    EXPECT_EQ(load_loadout(), saved);
}

// The copy has to be made while loading, because the save that follows overwrites loadout.json.
TEST(Loadout, BadFileIsKeptAsideBeforeTheFirstSave) {
    support::UserFolder home;
    home.write(LOADOUT_FILE, R"({"equipped": {"x": "Weapon3"}})");
    SavedLoadout loaded = load_loadout();
    loaded.owned.push_back("Weapon12");
    save_loadout(loaded);
    EXPECT_EQ(home.read("loadout.json.bad"), R"({"equipped": {"x": "Weapon3"}})");
    EXPECT_EQ(load_loadout(), (SavedLoadout{{}, {"Weapon12"}, false}));
}

// The warning must name the file and go on with a reason after the colon.
TEST(Loadout, FailedSaveLogsAWarning) {
    support::UserFolder home;
    home.block_saves();
    support::LogCapture log;
    save_loadout(SavedLoadout{});
    EXPECT_NE(log.text().find("warning could not save the loadout to "), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("loadout.json: "), std::string::npos) << log.text();
}

}  // namespace
}  // namespace loadout
