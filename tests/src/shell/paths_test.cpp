/*
 * Checks how the config folder, the exporter root and the data folder are chosen from environment
 * variables, the program's folder and the working directory. The tests build a small folder tree,
 * set the variables through guards and then ask for the path. Launch options are read inside the
 * test after the guards are in place, because they take their values from the environment at that
 * moment. The exporter tests move from the lookup itself to the per-user copy used when running
 * from an AppImage.
 */
#include "shell/paths.hpp"

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/env_guard.hpp"
#include "support/temp_folder.hpp"
#include "support/working_dir.hpp"

namespace {

namespace fs = std::filesystem;
using support::EnvGuard;
using support::TempFolder;
using support::WorkingDirGuard;

// In xdg and home, nullopt stands for a variable that is not set. With both unset the expected
// path starts at the working directory, as ./tarnwick-quill.
struct ConfigCase {
    const char* name;
    std::optional<std::string_view> xdg;
    std::optional<std::string_view> home;
    fs::path expected;
};

class ConfigDir : public testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigDir, FollowsXdgThenHomeThenWorkingDir) {
    const auto& c = GetParam();
    EnvGuard xdg("XDG_CONFIG_HOME", c.xdg);
    EnvGuard home("HOME", c.home);
    EXPECT_EQ(paths::config_dir(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigDir,
    testing::Values(ConfigCase{"xdg", "/x/conf", "/home/p", "/x/conf/tarnwick-quill"},
                    ConfigCase{"xdg_empty", "", "/home/p", "tarnwick-quill"},
                    ConfigCase{"home_only", std::nullopt, "/home/p", "/home/p/.config/tarnwick-quill"},
                    ConfigCase{"neither", std::nullopt, std::nullopt, "./tarnwick-quill"}),
    support::CaseName{});

// The script is what makes a folder count as an exporter; creating the folder alone is not enough
// for the lookup.
void make_exporter(const fs::path& folder) { support::write_text(folder / "scripts" / "setup.py", ""); }

// <root>/build/bin is the program's folder and <root>/work the working directory, so
// "../exporter" of the working directory is <root>/exporter.
struct RootLayout {
    // Must stay the first member: the two paths below are initialised from it, and members are
    // initialised in declaration order.
    TempFolder root;
    fs::path program_folder = root.path() / "build" / "bin";
    fs::path working_dir = root.path() / "work";
    RootLayout() {
        fs::create_directories(program_folder);
        fs::create_directories(working_dir);
    }
};

// The given path does not exist and a usable exporter lies beside the program, yet the relative
// text comes back as it was, neither checked nor made absolute.
TEST(DataRoot, GivenRootIsTakenUnchanged) {
    RootLayout layout;
    make_exporter(layout.program_folder / "exporter");
    EnvGuard given("TRWK_RE", "relative/exporter");
    EXPECT_EQ(paths::find_data_root(launch::read_launch_options().exporter, layout.program_folder), fs::path("relative/exporter"));
}

// Both candidates are complete exporters here, so the result depends on the search order alone.
TEST(DataRoot, ExporterBesideTheProgramWinsOverTheWorkingDirectory) {
    RootLayout layout;
    make_exporter(layout.program_folder / "exporter");
    make_exporter(layout.root.path() / "exporter");
    EnvGuard given("TRWK_RE", std::nullopt);
    WorkingDirGuard cwd(layout.working_dir);
    EXPECT_EQ(paths::find_data_root(launch::read_launch_options().exporter, layout.program_folder),
              layout.program_folder / "exporter");
}

TEST(DataRoot, FallsBackToTheWorkingDirectorysParent) {
    RootLayout layout;
    make_exporter(layout.root.path() / "exporter");
    fs::create_directories(layout.program_folder / "exporter");  // no entry script: not an exporter
    EnvGuard given("TRWK_RE", std::nullopt);
    WorkingDirGuard cwd(layout.working_dir);
    const fs::path found = paths::find_data_root(launch::read_launch_options().exporter, layout.program_folder);
    EXPECT_TRUE(found.is_absolute());
    // Compared as files and not as text, because the found path may still contain ".." or reach
    // the temporary folder through a symbolic link.
    EXPECT_TRUE(fs::equivalent(found, layout.root.path() / "exporter"));
}

// Nothing is found and no program folder is known, so the last candidate is returned although it
// does not exist. Its ".." is kept, which is why the expected path is joined without normalising.
TEST(DataRoot, WithoutAnyExporterItIsTheAbsoluteParentExporter) {
    RootLayout layout;
    EnvGuard given("TRWK_RE", std::nullopt);
    WorkingDirGuard cwd(layout.working_dir);
    EXPECT_EQ(paths::find_data_root(launch::read_launch_options().exporter, std::nullopt), fs::current_path() / ".." / "exporter");
}

// The exporter beside the program, the user's data folder <root>/data (XDG_DATA_HOME).
struct AppImageLayout {
    // Declared first because found, copy and data_home are all built from its paths.
    RootLayout layout;
    fs::path found = layout.program_folder / "exporter";
    fs::path copy = layout.root.path() / "data" / "trwk-rezizuv" / "exporter";
    EnvGuard data_home{"XDG_DATA_HOME", (layout.root.path() / "data").string()};
    AppImageLayout() { make_exporter(found); }
};

// The last argument tells whether the program runs from an AppImage; with false the per-user
// folder is left untouched.
TEST(DataRoot, WithoutAnAppImageTheFoundExporterIsUsedAndNothingCopied) {
    AppImageLayout run;
    EXPECT_EQ(paths::resolve_data_root(std::nullopt, run.layout.program_folder, false), run.found);
    EXPECT_FALSE(fs::exists(run.copy));
}

TEST(DataRoot, FromAnAppImageThePerUserCopyIsUsed) {
    AppImageLayout run;
    EXPECT_EQ(paths::resolve_data_root(std::nullopt, run.layout.program_folder, true), run.copy);
    // The returned path alone would not prove a copy, so the entry script is looked up in the new
    // place.
    EXPECT_TRUE(fs::exists(run.copy / "scripts" / "setup.py"));
}

TEST(DataRoot, FromAnAppImageWithoutACopyTheFoundExporterIsUsed) {
    AppImageLayout run;
    // With XDG_DATA_HOME and HOME both unset there is no per-user folder to copy into, and the
    // lookup falls back to the exporter beside the program.
    run.data_home.set(std::nullopt);
    EnvGuard home("HOME", std::nullopt);
    EXPECT_EQ(paths::resolve_data_root(std::nullopt, run.layout.program_folder, true), run.found);
}

// The root passed in is the same folder the search would find, so the missing copy shows that
// being given explicitly is what prevents copying.
TEST(DataRoot, TheGivenRootIsNeverCopied) {
    AppImageLayout run;
    EXPECT_EQ(paths::resolve_data_root(run.found, run.layout.program_folder, true), run.found);
    EXPECT_FALSE(fs::exists(run.copy));
}

TEST(DataDir, GivenTextIsMadeAbsolute) {
    TempFolder folder;
    WorkingDirGuard cwd(folder.path());
    EnvGuard data("TRWK_DATA", "export");
    // The expected value starts from current_path() and not from folder.path(), so a temporary
    // folder reached through a symbolic link still compares equal.
    EXPECT_EQ(paths::data_dir(launch::read_launch_options()), (fs::current_path() / "export").string());
}

TEST(DataDir, EmptyGivenTextStaysEmpty) {
    EnvGuard data("TRWK_DATA", "");
    EXPECT_EQ(paths::data_dir(launch::read_launch_options()), "");
}

// The bytes 0xff and 0xfe cannot occur in UTF-8. The variable is then treated as if it were not
// set, and the path is derived from the data root of the same options.
TEST(DataDir, InvalidTextCountsAsUnsetAndTheExportUnderTheRootIsUsed) {
    EnvGuard data("TRWK_DATA", "\xff\xfe");
    const auto options = launch::read_launch_options();
    EXPECT_EQ(paths::data_dir(options), fs::absolute(paths::data_root(options) / "private/export").string());
}

}  // namespace
