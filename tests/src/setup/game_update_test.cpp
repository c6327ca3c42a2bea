/*
 * Checks when an installed game counts as updated since the last import, and how that offer is
 * dismissed. The check takes the game folder from one note, the recorded size from the last word
 * of another, and compares that size with the game's assembly file on disk. A third note holds the
 * size the player dismissed, which silences the offer for that size alone. Missing or unreadable
 * notes about the game's path or build give no update, while an unreadable dismissal is ignored,
 * so the offer stands.
 */
#include "setup/game_update.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"
#include "support/working_dir.hpp"

namespace {

namespace fs = std::filesystem;
using support::TempFolder;

// The notes under <temp>/exporter/private, the game in <temp>/game.
struct Installation {
    // Declared first because the two paths below are initialised from it.
    TempFolder temp;
    fs::path data_root = temp.path() / "exporter";
    fs::path game = temp.path() / "game";

    void note(std::string_view file, std::string_view text) const { support::write_text(data_root / file, text); }
    // The text before and after lets a test surround the path with blanks and line ends.
    void game_path_note(std::string_view before = "", std::string_view after = "\n") const {
        note(setup::GAME_PATH_FILE, std::string(before) + game.string() + std::string(after));
    }
    void assembly_of(std::uint64_t size) const {
        // resize_file needs an existing file, so an empty one is made first. The size is what gets
        // compared, so the content does not matter and large sizes need no real data.
        support::write_text(game / setup::GAME_ASSEMBLY, "");
        fs::resize_file(game / setup::GAME_ASSEMBLY, size);
    }
};

struct UpdateCase {
    const char* name;
    std::optional<std::string_view> game_build;  // none: no game_build.txt
    std::optional<std::uint64_t> assembly_size;  // none: no GameAssembly.dll
    std::optional<std::string_view> dismissed;   // none: no update_dismissed.txt
    bool update;
};

class GameUpdate : public testing::TestWithParam<UpdateCase> {};

TEST_P(GameUpdate, ComparesTheAssemblySizeWithTheRecordedBuild) {
    const auto& c = GetParam();
    Installation installation;
    // The blanks and the carriage return must be trimmed, or the path would name a folder that
    // does not exist and no case could report an update.
    installation.game_path_note("  ", " \r\n");
    if (c.game_build) installation.note(setup::GAME_BUILD_FILE, *c.game_build);
    if (c.assembly_size) installation.assembly_of(*c.assembly_size);
    if (c.dismissed) installation.note(setup::UPDATE_DISMISSED_FILE, *c.dismissed);
    const auto update = setup::check_game_update(installation.data_root);
    if (c.update)
        EXPECT_EQ(update, std::optional<fs::path>(installation.game));
    else
        EXPECT_EQ(update, std::nullopt);
}

// The build note's size is its last word: build label 123456 against a file of 123457 bytes is an
// update, while 123456 build has no number at its end and gives none. A tab does not separate
// words here, and 18446744073709551616 is 2 to the power of 64, one more than 64 bits can hold. A
// dismissal counts when it equals the present size, so 123456 does not silence 123457.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameUpdate,
    testing::Values(
        UpdateCase{"same_size", "build label 123456\n", 123456, std::nullopt, false},
        UpdateCase{"other_size", "build label 123456\n", 123457, std::nullopt, true},
        UpdateCase{"other_size_dismissed", "build label 123456\n", 123457, " 123457\n", false},
        UpdateCase{"dismissed_for_another_size", "build label 123456\n", 123457, "123456", true},
        UpdateCase{"dismissed_unreadable_number", "build label 123456\n", 123457, "soon", true},
        UpdateCase{"dismissed_not_text", "build label 123456\n", 123457, "\xff", true},
        UpdateCase{"dismissed_kept_while_same_size", "123456", 123456, "999", false},
        UpdateCase{"only_a_number", "123456", 123457, std::nullopt, true},
        UpdateCase{"plus_sign", "build +123456", 123456, std::nullopt, false},
        UpdateCase{"tab_separated", "build\t123456", 123457, std::nullopt, false},
        UpdateCase{"last_word_no_number", "123456 build", 123457, std::nullopt, false},
        UpdateCase{"negative", "build -123456", 123457, std::nullopt, false},
        UpdateCase{"sign_alone", "build +", 123457, std::nullopt, false},
        UpdateCase{"overflow", "build 18446744073709551616", 123457, std::nullopt, false},
        UpdateCase{"empty_build_note", "", 123457, std::nullopt, false},
        UpdateCase{"build_note_not_text", "build \xff 1", 123457, std::nullopt, false},
        UpdateCase{"no_build_note", std::nullopt, 123457, std::nullopt, false},
        UpdateCase{"no_assembly", "build 123456", std::nullopt, std::nullopt, false}),
    support::CaseName{});

TEST(GameUpdate, NoGamePathNoteIsNoUpdate) {
    Installation installation;
    installation.note(setup::GAME_BUILD_FILE, "1");
    // The sizes 1 and 2 differ, so the missing path note is the one reason for no update.
    installation.assembly_of(2);
    EXPECT_EQ(setup::check_game_update(installation.data_root), std::nullopt);
}

TEST(GameUpdate, AnEmptyGamePathNamesNoFolder) {
    Installation installation;
    installation.note(setup::GAME_PATH_FILE, " \n");
    installation.note(setup::GAME_BUILD_FILE, "1");
    // If the blank path were used as it is, the assembly would be looked up in the current folder.
    // This puts a two-byte file there, against a recorded size of 1, so that mistake would show as
    // an update.
    installation.temp.write(setup::GAME_ASSEMBLY, "22");
    support::WorkingDirGuard cwd(installation.temp.path());
    EXPECT_EQ(setup::check_game_update(installation.data_root), std::nullopt);
}

TEST(GameUpdate, AnAssemblyFolderIsNoAssembly) {
    Installation installation;
    installation.game_path_note();
    installation.note(setup::GAME_BUILD_FILE, "1");
    // Creates a folder where the file should be; it has no file size to compare, so no update is
    // expected.
    fs::create_directories(installation.game / setup::GAME_ASSEMBLY);
    EXPECT_EQ(setup::check_game_update(installation.data_root), std::nullopt);
}

TEST(GameUpdate, TheAssemblyIsReachedThroughLinks) {
    Installation installation;
    installation.game_path_note();
    installation.note(setup::GAME_BUILD_FILE, "1");
    // The target holds two bytes against a recorded 1. The size must be that of the target: the
    // link itself is no regular file.
    support::write_text(installation.temp.path() / "elsewhere.dll", "22");
    fs::create_directories(installation.game);
    fs::create_symlink(installation.temp.path() / "elsewhere.dll", installation.game / setup::GAME_ASSEMBLY);
    EXPECT_EQ(setup::check_game_update(installation.data_root), std::optional<fs::path>(installation.game));
}

TEST(GameUpdate, AFifoAsANoteIsRefusedWithoutBlocking) {
    Installation installation;
    installation.game_path_note();
    // Opening a fifo for reading normally waits until something opens it for writing. Nothing does
    // here, so a plain open would hang the test.
    support::make_special_file(installation.data_root / setup::GAME_BUILD_FILE, support::SpecialFile::Fifo);
    installation.assembly_of(2);
    EXPECT_EQ(setup::check_game_update(installation.data_root), std::nullopt);
}

TEST(DismissUpdate, RecordsThePresentSizeSoTheUpdateIsNotOfferedAgain) {
    Installation installation;
    installation.game_path_note();
    installation.note(setup::GAME_BUILD_FILE, "build 123456\n");
    installation.assembly_of(123457);
    // Confirms that an update is offered to begin with, or the later absence would prove nothing.
    ASSERT_TRUE(setup::check_game_update(installation.data_root));

    ASSERT_TRUE(setup::dismiss_update(installation.data_root, installation.game));
    // The dismissal stores the size on disk, 123457, and not the 123456 of the recorded build.
    EXPECT_EQ(support::read_text(installation.data_root / setup::UPDATE_DISMISSED_FILE), "123457");
    EXPECT_EQ(setup::check_game_update(installation.data_root), std::nullopt);

    // One more byte makes a size that was not dismissed, so the offer returns although the old
    // dismissal is still in place.
    installation.assembly_of(123458);
    EXPECT_EQ(setup::check_game_update(installation.data_root), std::optional<fs::path>(installation.game));
}

TEST(DismissUpdate, WithoutTheAssemblyNothingIsWritten) {
    Installation installation;
    // An earlier dismissal is put in place so the test can show that a failed call leaves it
    // intact. With no assembly there is no size to record, so the call returns false.
    installation.note(setup::UPDATE_DISMISSED_FILE, "77");
    EXPECT_FALSE(setup::dismiss_update(installation.data_root, installation.game));
    EXPECT_EQ(support::read_text(installation.data_root / setup::UPDATE_DISMISSED_FILE), "77");
}

}  // namespace
