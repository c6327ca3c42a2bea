#include "shell/launch_options.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/case_name.hpp"
#include "support/env_guard.hpp"

namespace launch {
namespace {

namespace fs = std::filesystem;

// Every variable of the table removed, then the given one set, for the life of the guard.
class OnlyVariable {
public:
    OnlyVariable(std::string_view name, std::optional<std::string_view> value) {
        for (const LaunchOption& row : launch_option_table())
            guards_.push_back(std::make_unique<support::EnvGuard>(std::string(row.name), std::nullopt));
        guards_.push_back(std::make_unique<support::EnvGuard>(std::string(name), value));
    }

private:
    std::vector<std::unique_ptr<support::EnvGuard>> guards_;
};

LaunchOptions with(void (*change)(LaunchOptions&)) {
    LaunchOptions options;
    change(options);
    return options;
}

const LaunchOptions defaults{};

struct ValueCase {
    const char* name;
    const char* variable;
    std::optional<std::string_view> value;
    LaunchOptions expected;
};

void PrintTo(const ValueCase& value_case, std::ostream* out) { *out << value_case.name; }

class LaunchValue : public testing::TestWithParam<ValueCase> {};

TEST_P(LaunchValue, ReadsOrFallsBack) {
    const OnlyVariable only(GetParam().variable, GetParam().value);
    EXPECT_EQ(read_launch_options(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Flag, LaunchValue,
    testing::Values(ValueCase{"unset", "TRWK_NOPROBES", std::nullopt, defaults},
                    ValueCase{"empty_counts", "TRWK_NOPROBES", "", with([](LaunchOptions& o) { o.no_probes = true; })},
                    ValueCase{"zero_counts", "TRWK_NOBOTS", "0", with([](LaunchOptions& o) { o.nobots = true; })},
                    ValueCase{"text_counts", "TRWK_PHYSDEBUG", "1", with([](LaunchOptions& o) { o.physics_debug = true; })},
                    ValueCase{"invalid_text_is_unset", "TRWK_NOSUN", "\xff", defaults},
                    ValueCase{"invalid_physdebug_is_unset", "TRWK_PHYSDEBUG", "\xc3", defaults}),
    support::CaseName{});

INSTANTIATE_TEST_SUITE_P(
    Text, LaunchValue,
    testing::Values(ValueCase{"kept", "TRWK_MODE", "arena", with([](LaunchOptions& o) { o.mode = "arena"; })},
                    ValueCase{"empty_kept", "TRWK_DATA", "", with([](LaunchOptions& o) { o.data = ""; })},
                    ValueCase{"spaces_kept", "TRWK_RES", " 800x600", with([](LaunchOptions& o) { o.resolution = " 800x600"; })},
                    ValueCase{"invalid_text_is_unset", "TRWK_AUTOSHOT", "\xc3", defaults},
                    ValueCase{"trace_ngui_given", "TRWK_TRACE_NGUI", "Panel/Bar", with([](LaunchOptions& o) { o.trace_ngui = "Panel/Bar"; })},
                    ValueCase{"trace_ngui_invalid_text", "TRWK_TRACE_NGUI", "\xfe", defaults},
                    ValueCase{"lobby_given", "TRWK_LOBBY", "lobby_night", with([](LaunchOptions& o) { o.lobby = "lobby_night"; })},
                    ValueCase{"lobby_invalid_text", "TRWK_LOBBY", "\xfe", defaults},
                    ValueCase{"exporter_takes_any_bytes", "TRWK_RE", "ex\xff",
                              with([](LaunchOptions& o) { o.exporter = fs::path("ex\xff"); })},
                    ValueCase{"exporter_empty", "TRWK_RE", "", with([](LaunchOptions& o) { o.exporter = fs::path(); })}),
    support::CaseName{});

INSTANTIATE_TEST_SUITE_P(
    Frame, LaunchValue,
    testing::Values(ValueCase{"digits", "TRWK_AUTOSHOT_FRAME", "12", with([](LaunchOptions& o) { o.autoshot_frame = 12; })},
                    ValueCase{"plus", "TRWK_AUTOSHOT_FRAME", "+12", with([](LaunchOptions& o) { o.autoshot_frame = 12; })},
                    ValueCase{"largest", "TRWK_AUTOSHOT_FRAME", "4294967295",
                              with([](LaunchOptions& o) { o.autoshot_frame = 4294967295u; })},
                    ValueCase{"overflow", "TRWK_AUTOSHOT_FRAME", "4294967296", defaults},
                    ValueCase{"minus", "TRWK_AUTOSHOT_FRAME", "-5", defaults},
                    ValueCase{"minus_zero", "TRWK_AUTOSHOT_FRAME", "-0", defaults},
                    ValueCase{"empty", "TRWK_AUTOSHOT_FRAME", "", defaults},
                    ValueCase{"text", "TRWK_AUTOSHOT_FRAME", "soon", defaults},
                    ValueCase{"space", "TRWK_AUTOSHOT_FRAME", " 12", defaults},
                    ValueCase{"fraction", "TRWK_AUTOSHOT_FRAME", "12.0", defaults},
                    ValueCase{"exponent", "TRWK_AUTOSHOT_FRAME", "1e2", defaults},
                    ValueCase{"invalid_text", "TRWK_AUTOSHOT_FRAME", "1\xff", defaults}),
    support::CaseName{});

INSTANTIATE_TEST_SUITE_P(
    Angle, LaunchValue,
    testing::Values(ValueCase{"degrees", "TRWK_YAW", "90", with([](LaunchOptions& o) { o.yaw_degrees = 90; })},
                    ValueCase{"signs", "TRWK_PITCH", "-30", with([](LaunchOptions& o) { o.pitch_degrees = -30; })},
                    ValueCase{"plus_and_exponent", "TRWK_YAW", "+1.5e1", with([](LaunchOptions& o) { o.yaw_degrees = 15; })},
                    ValueCase{"trailing_point", "TRWK_YAW", "5.", with([](LaunchOptions& o) { o.yaw_degrees = 5; })},
                    ValueCase{"nan", "TRWK_YAW", "nan", defaults},
                    ValueCase{"inf", "TRWK_YAW", "inf", defaults},
                    ValueCase{"minus_infinity", "TRWK_PITCH", "-Infinity", defaults},
                    ValueCase{"too_large", "TRWK_PITCH", "1e39", defaults},
                    ValueCase{"text", "TRWK_YAW", "east", defaults},
                    ValueCase{"empty", "TRWK_YAW", "", defaults},
                    ValueCase{"not_trimmed", "TRWK_YAW", " 90", defaults},
                    ValueCase{"double_sign", "TRWK_YAW", "--90", defaults}),
    support::CaseName{});

INSTANTIATE_TEST_SUITE_P(
    ShotTime, LaunchValue,
    testing::Values(ValueCase{"seconds", "TRWK_AUTOSHOT_TIME", "1.5e0", with([](LaunchOptions& o) { o.autoshot_time = 1.5f; })},
                    ValueCase{"negative", "TRWK_AUTOSHOT_TIME", "-1", with([](LaunchOptions& o) { o.autoshot_time = -1.0f; })},
                    ValueCase{"nan", "TRWK_AUTOSHOT_TIME", "nan", defaults},
                    ValueCase{"inf", "TRWK_AUTOSHOT_TIME", "inf", defaults},
                    ValueCase{"too_large", "TRWK_AUTOSHOT_TIME", "1e39", defaults},
                    ValueCase{"unit", "TRWK_AUTOSHOT_TIME", "2.5s", defaults},
                    ValueCase{"text", "TRWK_AUTOSHOT_TIME", "soon", defaults},
                    ValueCase{"empty", "TRWK_AUTOSHOT_TIME", "", defaults},
                    ValueCase{"point_only", "TRWK_AUTOSHOT_TIME", ".", defaults}),
    support::CaseName{});

LaunchOptions spawn_given_only() {
    return with([](LaunchOptions& o) { o.spawn.set = true; });
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, LaunchValue,
    testing::Values(ValueCase{"spawn_trimmed", "TRWK_SPAWN", " 1 , 2 ,3 ", with([](LaunchOptions& o) {
                                  o.spawn = {true, std::array{1.0f, 2.0f, 3.0f}};
                              })},
                    ValueCase{"spawn_two", "TRWK_SPAWN", "1,2", spawn_given_only()},
                    ValueCase{"spawn_four", "TRWK_SPAWN", "1,2,3,4", spawn_given_only()},
                    ValueCase{"spawn_empty_piece", "TRWK_SPAWN", "1,,3", spawn_given_only()},
                    ValueCase{"spawn_text", "TRWK_SPAWN", "a,b,c", spawn_given_only()},
                    ValueCase{"spawn_empty", "TRWK_SPAWN", "", spawn_given_only()},
                    ValueCase{"spawn_nan", "TRWK_SPAWN", "nan,0,0", spawn_given_only()},
                    ValueCase{"spawn_inf", "TRWK_SPAWN", "0,inf,0", spawn_given_only()},
                    ValueCase{"spawn_too_large", "TRWK_SPAWN", "0,0,-1e39", spawn_given_only()},
                    ValueCase{"camera", "TRWK_CAM", "0, 10, 0, 0, 0, -10", with([](LaunchOptions& o) {
                                  o.camera = {true, std::array{0.0f, 10.0f, 0.0f, 0.0f, 0.0f, -10.0f}};
                              })},
                    ValueCase{"camera_five", "TRWK_CAM", "1,2,3,4,5", with([](LaunchOptions& o) { o.camera.set = true; })},
                    ValueCase{"camera_seven", "TRWK_CAM", "1,2,3,4,5,6,7", with([](LaunchOptions& o) { o.camera.set = true; })},
                    ValueCase{"camera_nan", "TRWK_CAM", "0,0,0,nan,0,0", with([](LaunchOptions& o) { o.camera.set = true; })},
                    ValueCase{"camera_invalid_text", "TRWK_CAM", "0,0,0,0,0,\xff", defaults}),
    support::CaseName{});

INSTANTIATE_TEST_SUITE_P(
    LogLevel, LaunchValue,
    testing::Values(ValueCase{"debug", "TRWK_LOG", "debug", with([](LaunchOptions& o) { o.log_level = spdlog::level::debug; })},
                    ValueCase{"warn", "TRWK_LOG", "warn", with([](LaunchOptions& o) { o.log_level = spdlog::level::warn; })},
                    ValueCase{"error", "TRWK_LOG", "error", with([](LaunchOptions& o) { o.log_level = spdlog::level::err; })},
                    ValueCase{"off", "TRWK_LOG", "off", with([](LaunchOptions& o) { o.log_level = spdlog::level::off; })},
                    ValueCase{"upper_case", "TRWK_LOG", "DEBUG", defaults},
                    ValueCase{"unknown", "TRWK_LOG", "verbose", defaults},
                    ValueCase{"empty", "TRWK_LOG", "", defaults},
                    ValueCase{"number", "TRWK_LOG", "1", defaults}),
    support::CaseName{});

TEST(LaunchTable, RowsNameDistinctVariablesAndFields) {
    std::set<std::string_view> names;
    const auto table = launch_option_table();
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_TRUE(table[i].name.starts_with("TRWK_"));
        EXPECT_TRUE(names.insert(table[i].name).second);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(table[i].field, table[j].field) << table[j].name;
        for (const std::string_view text : {table[i].default_value, table[i].meaning, table[i].bad_value}) {
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find('|'), std::string_view::npos);  // it would break the README's table
        }
    }
}

// A default the README shows, given as the value, must read as the default itself.
TEST(LaunchTable, EachShownDefaultReadsAsTheDefault) {
    for (const LaunchOption& row : launch_option_table()) {
        if (row.default_value == "unset") continue;
        const OnlyVariable only(row.name, row.default_value);
        EXPECT_EQ(read_launch_options(), defaults) << row.name;
    }
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> program_sources() {
    std::vector<fs::path> files;
    for (const char* folder : {"src", "engine"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(QUILL_SOURCE_DIR) / folder))
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".hpp") files.push_back(entry.path());
    return files;
}

// A variable the program names in code (as a string) has its row, so it is parsed with the others.
TEST(LaunchTable, EveryVariableNamedInTheCodeHasARow) {
    std::set<std::string> rows;
    for (const LaunchOption& row : launch_option_table()) rows.insert(std::string(row.name));
    const std::regex quoted_name("\"(TRWK_[A-Z0-9_]+)\"");
    const auto files = program_sources();
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        const std::string text = read_file(file);
        for (auto match = std::sregex_iterator(text.begin(), text.end(), quoted_name); match != std::sregex_iterator(); ++match)
            EXPECT_TRUE(rows.contains((*match)[1].str())) << (*match)[1].str() << " in " << file.string();
    }
}

std::vector<std::string> readme_option_lines() {
    std::istringstream readme(read_file(fs::path(QUILL_SOURCE_DIR) / "README.md"));
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("## ")) inside = line == "## Launch options";
        if (inside && line.starts_with("| `")) lines.push_back(line);
    }
    return lines;
}

TEST(LaunchTable, TheReadmeListsEveryRowInOrder) {
    std::vector<std::string> expected;
    for (const LaunchOption& row : launch_option_table())
        expected.push_back(fmt::format("| `{}` | {} | {} {} |", row.name, row.default_value, row.meaning, row.bad_value));
    std::string block;
    for (const auto& line : expected) block += line + "\n";
    EXPECT_EQ(readme_option_lines(), expected) << "the rows of README.md's \"Launch options\" table should be:\n" << block;
}

}  // namespace
}  // namespace launch
