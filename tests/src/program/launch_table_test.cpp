/*
 * Keeps the launch table, the source code and the README in step. The tests read the source tree
 * under QUILL_SOURCE_DIR at run time, so that folder must be present. One test collects quoted
 * variable names from the code and looks them up in the table; another builds the README lines the
 * table calls for and compares them with the lines found there.
 */
#include "program/launch_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace program {
namespace {

namespace fs = std::filesystem;

TEST(LaunchTable, RowsNameDistinctVariables) {
    std::set<std::string_view> names;
    // insert gives false in second for a name already in the set, so a repeated row fails and
    // prints its name.
    for (const launch::Row& row : launch_table()) EXPECT_TRUE(names.insert(row.name).second) << row.name;
}

std::string read_file(const fs::path& path) {
    // A file that cannot be opened yields an empty string, not an error, so a missing README shows
    // up as a failed comparison.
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
    for (const launch::Row& row : launch_table()) rows.insert(std::string(row.name));
    // The group leaves out the quotes, so the capture can be looked up in the rows as it is.
    const std::regex quoted_name("\"(TRWK_[A-Z0-9_]+)\"");
    const auto files = program_sources();
    // Without files the loop below would pass having checked nothing.
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        const std::string text = read_file(file);
        // The iterators point into text, so text must outlive the loop.
        for (auto match = std::sregex_iterator(text.begin(), text.end(), quoted_name); match != std::sregex_iterator(); ++match)
            EXPECT_TRUE(rows.contains((*match)[1].str())) << (*match)[1].str() << " in " << file.string();
    }
}

// The section's sub-headings and table rows, in order.
std::vector<std::string> readme_option_lines() {
    std::istringstream readme(read_file(fs::path(QUILL_SOURCE_DIR) / "README.md"));
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        // A line starting with "### " does not start with "## ", so sub-headings leave inside as
        // it is, while the next main heading turns it off.
        if (line.starts_with("## ")) inside = line == "## Launch options";
        if (inside && (line.starts_with("### ") || line.starts_with("| `"))) lines.push_back(line);
    }
    return lines;
}

// The players' options first, then the test and debug hooks, each in the table's order.
TEST(LaunchTable, TheReadmeListsEveryRowInOrder) {
    struct Part {
        std::string_view heading;
        launch::Use use;
    };
    std::vector<std::string> expected;
    for (const Part part : {Part{"### For players", launch::Use::Player}, Part{"### Test and debug hooks", launch::Use::Hook}}) {
        expected.emplace_back(part.heading);
        for (const launch::Row& row : launch_table())
            if (row.use == part.use)
                expected.push_back(fmt::format("| `{}` | {} | {} {} |", row.name, row.default_value, row.meaning, row.bad_value));
    }
    std::string block;
    for (const auto& line : expected) block += line + "\n";
    EXPECT_EQ(readme_option_lines(), expected) << "the headings and rows of README.md's \"Launch options\" section should be:\n"
                                               << block;
}

}  // namespace
}  // namespace program
