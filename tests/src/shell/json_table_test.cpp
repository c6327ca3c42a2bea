/*
 * Checks a table that reads a JSON file from the export folder on first use and then keeps the
 * rows. Each get receives a callback that supplies the folder, and counting its calls shows
 * whether a load took place. A load that fails is kept as an empty table, and export_changed makes
 * the next get read again. References handed out earlier must stay usable throughout, also when
 * several threads ask first at the same time.
 */
#include "shell/engine.hpp"
#include "shell/json_table.hpp"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/temp_folder.hpp"

namespace {

// The default gravity shows up in records that leave the field out, such as "moon": {} below.
struct Row {
    float gravity = 9.81f;
    bool operator==(const Row&) const = default;
};

}  // namespace

// A specialisation has to be declared in a namespace that encloses json, so the unnamed namespace
// is closed before it and opened again afterwards.
template <>
struct json::Codec<Row> : json::RecordCodec<Row> {
    static constexpr std::string_view name = "Row";
    static constexpr auto fields = std::make_tuple(field("gravity", &Row::gravity));
};

namespace {

using support::TempFolder;

// The file changes after the first get, but the second returns the same object with the two old
// rows and does not even ask for the folder.
TEST(JsonTable, ParsesOnceAndNeverReloads) {
    TempFolder folder;
    folder.write("maps/scenes.json", R"({"arena": {"gravity": 3.5}, "moon": {}})");
    json_table::JsonTable<Row> table("maps/scenes.json");
    const auto& rows = table.get([&] { return folder.path(); });
    EXPECT_EQ(rows, (std::map<std::string, Row>{{"arena", Row{3.5f}}, {"moon", Row{}}}));

    folder.write("maps/scenes.json", R"({"other": {}})");
    int asked = 0;
    const auto& again = table.get([&] {
        ++asked;
        return folder.path();
    });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(&again, &rows);
    EXPECT_EQ(again.size(), 2u);
}

// After export_changed one get reads the new file, and the following get is served from memory
// again. The old rows must be neither freed nor overwritten, because callers may still hold
// references to them.
TEST(JsonTable, ReadsTheFileAgainOnceAnImportChangedTheExport) {
    TempFolder folder;
    folder.write("maps/scenes.json", R"({"arena": {}})");
    json_table::JsonTable<Row> table("maps/scenes.json");
    const auto& before = table.get([&] { return folder.path(); });
    ASSERT_EQ(before.size(), 1u);

    folder.write("maps/scenes.json", R"({"arena": {}, "moon": {"gravity": 1.5}})");
    json_table::export_changed();
    const auto& after = table.get([&] { return folder.path(); });
    EXPECT_EQ(after, (std::map<std::string, Row>{{"arena", Row{}}, {"moon", Row{1.5f}}}));
    // What a caller held from before the import is still there.
    EXPECT_EQ(before.size(), 1u);
    int asked = 0;
    table.get([&] {
        ++asked;
        return folder.path();
    });
    EXPECT_EQ(asked, 0);
}

struct EmptyCase {
    const char* name;
    std::optional<std::string_view> file;  // nullopt: no file
};

class JsonTableEmpty : public testing::TestWithParam<EmptyCase> {};

// A failed first load counts as the load: the valid file written afterwards is not read. One bad
// record, here a gravity given as text, empties the whole table.
TEST_P(JsonTableEmpty, IsEmptyForTheWholeRun) {
    TempFolder folder;
    if (GetParam().file) folder.write("maps/modes.json", *GetParam().file);
    json_table::JsonTable<Row> table("maps/modes.json");
    EXPECT_TRUE(table.get([&] { return folder.path(); }).empty());
    folder.write("maps/modes.json", R"({"arena": {}})");
    EXPECT_TRUE(table.get([&] { return folder.path(); }).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonTableEmpty,
                         testing::Values(EmptyCase{"missing", std::nullopt}, EmptyCase{"array", "[1, 2]"},
                                         EmptyCase{"bad_record", R"({"arena": {"gravity": "high"}})"},
                                         EmptyCase{"broken", R"({"arena": )"}),
                         support::CaseName{});

TEST(JsonTable, KeepsItsOwnCopyOfTheRelativePath) {
    TempFolder folder;
    folder.write("maps/scenes.json", R"({"arena": {}})");
    std::string relative = "maps/scenes.json";
    json_table::JsonTable<Row> table(relative);
    relative.replace(0, 4, "none");  // the caller's text changes before the first use
    EXPECT_EQ(table.get([&] { return folder.path(); }).size(), 1u);
}

// Eight threads race for the first get. The callback must run once and all of them must receive
// the same rows.
TEST(JsonTable, ConcurrentFirstUsersLoadOnce) {
    TempFolder folder;
    folder.write("weapons/weapons.json", R"({"pistol": {"gravity": 1}})");
    json_table::JsonTable<Row> table("weapons/weapons.json");
    std::atomic<int> loads{0};
    // Sized before the threads start, so each one writes to its own element without a lock; the
    // results are read only after the joins.
    std::vector<const json_table::JsonTable<Row>::Rows*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            seen[i] = &table.get([&] {
                ++loads;
                return folder.path();
            });
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(loads.load(), 1);
    for (const auto* rows : seen) {
        ASSERT_EQ(rows, seen[0]);
        EXPECT_EQ(rows->size(), 1u);
    }
}

}  // namespace
