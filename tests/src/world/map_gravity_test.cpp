/*
 * Checks how a map's gravity is read from maps/scenes.json, where the sign is dropped, small
 * values are raised to 0.1 and an unusable entry or file gives 9.81.
 */
#include <gtest/gtest.h>

#include "support/temp_folder.hpp"
#include "world/map_gravity.hpp"

namespace map {
namespace {

using DataDir = support::TempFolder;

// Relies on tests that write the shared value putting it back afterwards.
TEST(MapGravity, StartsAtEarthGravity) { EXPECT_EQ(MAP_GRAVITY.load(), 9.81f); }

TEST(MapGravity, ReadsTheLowerCasedEntryAsAPositiveNumber) {
    struct Case {
        const char* scenes;  // nullptr: no scenes.json
        const char* map;
        float expected;
    };
    // The requested name is lower-cased but the file's keys are not, so "Arena" finds "arena"
    // while a key "Arena" is never matched. Of two equal keys the last wins. 1e39 is beyond the
    // largest float, about 3.4e38, and counts as unusable.
    const Case cases[] = {
        {R"({"arena": {"gravity": -20}})", "arena", 20},
        {R"({"arena": {"gravity": 0}})", "arena", 0.1f},
        {R"({"arena": {"gravity": 0.05}})", "arena", 0.1f},
        {R"({"arena": {"gravity": 12}})", "arena", 12},
        {R"({"arena": {"gravity": 3.5, "short": "A"}})", "arena", 3.5f},
        {R"({"arena": {"gravity": "5"}})", "arena", 9.81f},
        {R"({"arena": {"gravity": null}})", "arena", 9.81f},
        {R"({"arena": {"short": "A"}})", "arena", 9.81f},
        {R"({"arena": 5})", "arena", 9.81f},
        {R"({"arena": {"gravity": 3}, "arena": {"gravity": 4}})", "arena", 4},
        {R"({"arena": {"gravity": 3}})", "Arena", 3},
        {R"({"Arena": {"gravity": 3}})", "Arena", 9.81f},
        {R"([{"gravity": 3}])", "arena", 9.81f},
        {R"({"arena": {"gravity": 1e39}})", "arena", 9.81f},
        {R"({"arena": {"gravity": -1e39}})", "arena", 9.81f},
        {R"({"arena": {"gravity": 3})", "arena", 9.81f},
        {nullptr, "arena", 9.81f},
    };
    for (const Case& c : cases) {
        // A fresh folder per row, so the nullptr row cannot find an earlier row's file.
        DataDir data;
        if (c.scenes) data.write("maps/scenes.json", c.scenes);
        EXPECT_EQ(map_gravity(data.path(), c.map), c.expected) << (c.scenes ? c.scenes : "(none)") << " " << c.map;
    }
}

}  // namespace
}  // namespace map
