/*
 * Runs the exporter's installation into the user's data folder against real files in a temporary
 * folder. The first tests settle which folder the environment variables select. The installation
 * tests then build a source folder, put an older, complete or obstructed copy in its place where
 * needed, call install_exporter and read the copy back. The file version.txt in the copy ties them
 * together: its exact text decides whether the copy is used or refreshed, and a failed run must
 * not leave a valid one. The last tests call the recursive copy directly.
 */
#include "shell/exporter_copy.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/env_guard.hpp"
#include "support/log_capture.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using support::EnvGuard;
using support::read_text;
using support::TempFolder;

// For the two variables nullopt means unset, which is a different case from an empty string. A
// nullopt in expected means that no data folder could be found.
struct DataHomeCase {
    const char* name;
    std::optional<std::string_view> xdg;
    std::optional<std::string_view> home;
    std::optional<fs::path> expected;
};

class UserDataDir : public testing::TestWithParam<DataHomeCase> {};

// An absolute XDG_DATA_HOME wins. Otherwise .local/share is appended to HOME, so /home/p gives
// /home/p/.local/share, and a relative HOME gives nothing at all.
TEST_P(UserDataDir, FollowsXdgThenHomeAndTakesOnlyAbsolutePaths) {
    const auto& c = GetParam();
    EnvGuard xdg("XDG_DATA_HOME", c.xdg);
    EnvGuard home("HOME", c.home);
    EXPECT_EQ(exporter_copy::user_data_dir(), c.expected);
}

// The byte \xff cannot occur in UTF-8, so "/x/\xff" is passed over in favour of HOME even though
// it starts with a slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserDataDir,
    testing::Values(DataHomeCase{"xdg", "/x/data", "/home/p", fs::path("/x/data")},
                    DataHomeCase{"home_only", std::nullopt, "/home/p", fs::path("/home/p/.local/share")},
                    DataHomeCase{"xdg_empty", "", "/home/p", fs::path("/home/p/.local/share")},
                    DataHomeCase{"xdg_relative", "data", "/home/p", fs::path("/home/p/.local/share")},
                    DataHomeCase{"xdg_not_text", "/x/\xff", "/home/p", fs::path("/home/p/.local/share")},
                    DataHomeCase{"home_relative", std::nullopt, "p", std::nullopt},
                    DataHomeCase{"neither", std::nullopt, std::nullopt, std::nullopt}),
    support::CaseName{});

// The exporter folder in <temp>/source, the user's data folder <temp>/data (XDG_DATA_HOME).
struct Install {
    // Members are initialised in the order they are declared and the ones below use temp, so it
    // must stay first. It is also destroyed last, after the environment guard.
    TempFolder temp;
    fs::path source = temp.path() / "source";
    fs::path copy = temp.path() / "data" / exporter_copy::COPY_FOLDER;
    // Points the installation at the temporary folder, so that a test does not write into the data
    // folder of whoever runs it.
    EnvGuard data_home{"XDG_DATA_HOME", (temp.path() / "data").string()};

    Install() {
        support::write_text(source / "scripts" / "setup.py", "new entry");
        support::write_text(source / "scripts" / "lib" / "formats.py", "formats");
        support::write_text(source / "README", "readme");
    }
    // Gives nullopt for a file that is not there, which the tests use to check that something was
    // not copied.
    std::optional<std::string> in_copy(const fs::path& relative) const { return read_text(copy / relative); }
};

// The source has no version.txt here, so the marker's text comes from the installation itself.
// Nested folders and files at the top level both have to arrive.
TEST(InstallExporter, CopiesEveryEntryAndWritesTheMarkerLast) {
    Install install;
    support::LogCapture log;
    EXPECT_EQ(exporter_copy::install_exporter(install.source), std::optional<fs::path>(install.copy));
    EXPECT_EQ(install.in_copy("scripts/setup.py"), "new entry");
    EXPECT_EQ(install.in_copy("scripts/lib/formats.py"), "formats");
    EXPECT_EQ(install.in_copy("README"), "readme");
    EXPECT_EQ(install.in_copy("version.txt"), "0.1.1");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info copying the exporter to " + install.copy.string()});
}

// The marker alone decides that a copy is complete. The source's "new entry" does not replace
// "kept entry", the missing README stays missing and nothing is logged.
TEST(InstallExporter, ACompleteCopyIsUsedAsItIs) {
    Install install;
    support::write_text(install.copy / "version.txt", "0.1.1");
    support::write_text(install.copy / "scripts" / "setup.py", "kept entry");
    support::LogCapture log;
    EXPECT_EQ(exporter_copy::install_exporter(install.source), std::optional<fs::path>(install.copy));
    EXPECT_EQ(install.in_copy("scripts/setup.py"), "kept entry");
    EXPECT_EQ(install.in_copy("README"), std::nullopt);
    EXPECT_TRUE(log.lines().empty());
}

struct StaleMarkerCase {
    const char* name;
    std::optional<std::string_view> marker;
};

class StaleCopy : public testing::TestWithParam<StaleMarkerCase> {};

// Entries directly under the source are replaced as a whole, so scripts/gone.py disappears with
// the old scripts folder. notes.txt has no counterpart in the source and stays. The private folder
// is the exception: the source has one too, yet the copy's own game_path.txt and export survive.
TEST_P(StaleCopy, IsRefreshedKeepingTheImportsAndWhatTheSourceLacks) {
    Install install;
    if (GetParam().marker) support::write_text(install.copy / "version.txt", *GetParam().marker);
    support::write_text(install.copy / "scripts" / "setup.py", "old entry");
    support::write_text(install.copy / "scripts" / "gone.py", "old module");
    support::write_text(install.copy / "notes.txt", "the player's");
    support::write_text(install.copy / "private" / "export" / "maps" / "info.json", "{}");
    support::write_text(install.copy / "private" / "game_path.txt", "/games/tarnwick");
    support::write_text(install.source / "private" / "game_path.txt", "/from/the/image");

    ASSERT_EQ(exporter_copy::install_exporter(install.source), std::optional<fs::path>(install.copy));
    EXPECT_EQ(install.in_copy("scripts/setup.py"), "new entry");
    EXPECT_EQ(install.in_copy("scripts/gone.py"), std::nullopt);  // the whole entry was replaced
    EXPECT_EQ(install.in_copy("notes.txt"), "the player's");
    EXPECT_EQ(install.in_copy("private/export/maps/info.json"), "{}");
    EXPECT_EQ(install.in_copy("private/game_path.txt"), "/games/tarnwick");
    EXPECT_EQ(install.in_copy("version.txt"), "0.1.1");
}

// The marker is compared exactly, so even a trailing line break after the right version makes the
// copy stale.
INSTANTIATE_TEST_SUITE_P(Cases, StaleCopy,
                         testing::Values(StaleMarkerCase{"older_version", "0.1.0"},
                                         StaleMarkerCase{"marker_with_line_break", "0.1.1\n"},
                                         StaleMarkerCase{"no_marker", std::nullopt}),
                         support::CaseName{});

// The private folder is held back only where the copy already has one; a first installation takes
// it from the source.
TEST(InstallExporter, APrivateFolderOfTheSourceIsCopiedWhenTheCopyHasNone) {
    Install install;
    support::write_text(install.source / "private" / "readme.txt", "bundled");
    ASSERT_TRUE(exporter_copy::install_exporter(install.source));
    EXPECT_EQ(install.in_copy("private/readme.txt"), "bundled");
}

// If the source's 9.9.9 ended up in the copy, the marker would not match and the next start would
// copy everything again.
TEST(InstallExporter, TheSourcesMarkerIsNeverCopied) {
    Install install;
    support::write_text(install.source / "version.txt", "9.9.9");
    ASSERT_TRUE(exporter_copy::install_exporter(install.source));
    EXPECT_EQ(install.in_copy("version.txt"), "0.1.1");
}

// Covers a link to a file inside a folder, a link to a folder at the top level and one whose
// target is missing. Skipping them is no error: the call still returns the copy, and the ordinary
// file beside the first link arrives.
TEST(InstallExporter, LinksAreSkippedNeitherCopiedNorFollowed) {
    Install install;
    const auto outside = install.temp.write("outside/secret.txt", "outside");
    fs::create_symlink(outside, install.source / "scripts" / "linked.py");
    fs::create_directory_symlink(outside.parent_path(), install.source / "linked_folder");
    fs::create_symlink(install.temp.path() / "nowhere", install.source / "dangling");

    ASSERT_EQ(exporter_copy::install_exporter(install.source), std::optional<fs::path>(install.copy));
    // symlink_status looks at the link itself. A plain exists would follow it and report a copied
    // dangling link as absent, so the check would pass wrongly.
    std::error_code error;
    EXPECT_FALSE(fs::exists(fs::symlink_status(install.copy / "scripts" / "linked.py", error)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(install.copy / "linked_folder", error)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(install.copy / "dangling", error)));
    EXPECT_EQ(install.in_copy("scripts/setup.py"), "new entry");
}

// Here the links are in the destination. Writing through README would overwrite the outside file,
// and writing through scripts would create setup.py in the outside folder, so both links have to
// be removed before the copying.
TEST(InstallExporter, ALinkInTheCopyIsReplacedWithoutTouchingItsTarget) {
    Install install;
    const auto outside = install.temp.write("outside/README", "not ours");
    fs::create_directories(install.copy);
    fs::create_symlink(outside, install.copy / "README");
    fs::create_directory_symlink(outside.parent_path(), install.copy / "scripts");

    ASSERT_TRUE(exporter_copy::install_exporter(install.source));
    EXPECT_FALSE(fs::is_symlink(install.copy / "README"));
    EXPECT_EQ(install.in_copy("README"), "readme");
    EXPECT_EQ(install.in_copy("scripts/setup.py"), "new entry");
    EXPECT_EQ(read_text(outside), "not ours");
    EXPECT_FALSE(fs::exists(outside.parent_path() / "setup.py"));
}

// Tries a plain file and a missing path as the source. Neither may leave a marker, since a later
// start would take the empty copy for a complete one.
TEST(InstallExporter, AnUnreadableSourceGivesNoCopy) {
    Install install;
    const auto not_a_folder = install.temp.write("file", "text");
    EXPECT_EQ(exporter_copy::install_exporter(not_a_folder), std::nullopt);
    EXPECT_EQ(exporter_copy::install_exporter(install.temp.path() / "missing"), std::nullopt);
    EXPECT_EQ(install.in_copy("version.txt"), std::nullopt);
}

// A FIFO is neither a regular file, a folder nor a link, so it makes the copy fail. Without a
// marker the second call does not trust the partial copy and, with the pipe gone, completes it.
TEST(InstallExporter, AnEntryThatCannotBeCopiedLeavesNoMarkerSoTheNextStartCopiesAgain) {
    Install install;
    support::make_special_file(install.source / "scripts" / "pipe", support::SpecialFile::Fifo);
    EXPECT_EQ(exporter_copy::install_exporter(install.source), std::nullopt);
    EXPECT_EQ(install.in_copy("version.txt"), std::nullopt);

    fs::remove(install.source / "scripts" / "pipe");
    EXPECT_EQ(exporter_copy::install_exporter(install.source), std::optional<fs::path>(install.copy));
    EXPECT_EQ(install.in_copy("version.txt"), "0.1.1");
}

TEST(InstallExporter, AMarkerThatCannotBeWrittenGivesNoCopy) {
    Install install;
    // A folder that is not empty takes the marker's name, so no file can be written or renamed
    // over it.
    fs::create_directories(install.copy / "version.txt" / "in the way");
    EXPECT_EQ(exporter_copy::install_exporter(install.source), std::nullopt);
}

// Both variables have to be unset, as HOME alone would still give a folder. These guards are
// destroyed before the one in install, so the values are restored in reverse order.
TEST(InstallExporter, WithoutAUserDataFolderThereIsNoCopy) {
    Install install;
    EnvGuard xdg("XDG_DATA_HOME", std::nullopt);
    EnvGuard home("HOME", std::nullopt);
    EXPECT_EQ(exporter_copy::install_exporter(install.source), std::nullopt);
}

// The error is the path that failed, a colon and the system's message, so a log line made from it
// names the file.
TEST(CopyDirRecursive, ReportsTheFirstErrorWithItsPath) {
    TempFolder temp;
    const auto copied = exporter_copy::copy_dir_recursive(temp.path() / "missing", temp.path() / "target");
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error(), (temp.path() / "missing").string() + ": No such file or directory");
}

// The source may be a single file as well as a folder, and the missing parents a and b are created
// on the way.
TEST(CopyDirRecursive, CopiesAFileMakingItsFolders) {
    TempFolder temp;
    const auto file = temp.write("one.txt", "one");
    ASSERT_TRUE(exporter_copy::copy_dir_recursive(file, temp.path() / "a" / "b" / "one.txt"));
    EXPECT_EQ(read_text(temp.path() / "a" / "b" / "one.txt"), "one");
}

}  // namespace
