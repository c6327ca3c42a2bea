/*
 * Exercises loading and saving of files in the user's config folder, with the wallet and the
 * settings as sample contents. Each test makes its own UserFolder first, since the paths used by
 * the code under test must point into it. Together the tests fix the life of a file: a missing one
 * gives nothing, an unreadable one is moved to a .bad name so defaults apply, and a save replaces
 * the whole file or leaves the old one as it was.
 */
#include "shell/user_files.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "shell/settings.hpp"
#include "shell/wallet.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/special_files.hpp"
#include "support/user_folder.hpp"

namespace {

using support::UserFolder;

TEST(UserFiles, PathIsInsideTheConfigDir) {
    UserFolder user;
    EXPECT_EQ(user_files::path_of("wallet.json"), user.file("wallet.json"));
}

TEST(UserFiles, MissingFileGivesNothingAndWritesNothing) {
    UserFolder user;
    EXPECT_FALSE(user_files::load<wallet::Wallet>("wallet.json"));
    // Loading must not create the folder either; only a save does that.
    EXPECT_FALSE(std::filesystem::exists(user.dir()));
}

TEST(UserFiles, SaveCreatesTheFolderAndLoadReadsItBack) {
    UserFolder user;
    ASSERT_TRUE(user_files::save("wallet.json", R"({"coins": 3, "gems": 4})").ok());
    EXPECT_EQ(user.read("wallet.json"), R"({"coins": 3, "gems": 4})");
    auto loaded = user_files::load<wallet::Wallet>("wallet.json");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, (wallet::Wallet{3, 4}));
}

TEST(UserFiles, SaveReplacesTheWholeFileAndLeavesNoTemporaryFiles) {
    UserFolder user;
    ASSERT_TRUE(user_files::save("wallet.json", "a much longer first content").ok());
    // The second text is shorter on purpose: writing over the old bytes without cutting the file
    // would leave the tail of the first text behind.
    ASSERT_TRUE(user_files::save("wallet.json", "short").ok());
    EXPECT_EQ(user.read("wallet.json"), "short");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(user.dir())) ++entries;
    // One entry means that wallet.json is alone in the folder, with no temporary file from either
    // save.
    EXPECT_EQ(entries, 1u);
}

TEST(UserFiles, CorruptFileIsKeptAsBadThenReplacedByTheFirstSave) {
    UserFolder user;
    // The JSON stops before its closing brace, as a half-written file would.
    user.write("wallet.json", "{\"coins\": 12");
    {
        support::LogCapture warnings(spdlog::level::warn);
        EXPECT_FALSE(user_files::load<wallet::Wallet>("wallet.json"));
        // The whole list of warnings is compared below, so the file must be reported once, with
        // both full paths.
        const std::string expected = "warning kept unreadable " + user.file("wallet.json").string() + " as " +
                                     user.file("wallet.json.bad").string();
        EXPECT_EQ(warnings.lines(), std::vector<std::string>{expected});
    }
    EXPECT_FALSE(std::filesystem::exists(user.file("wallet.json")));
    EXPECT_EQ(user.read("wallet.json.bad"), "{\"coins\": 12");

    ASSERT_TRUE(user_files::save("wallet.json", R"({"coins": 0, "gems": 0})").ok());
    EXPECT_EQ(user.read("wallet.json"), R"({"coins": 0, "gems": 0})");
    // The later save must leave the kept copy alone, so the user's old bytes can still be
    // recovered.
    EXPECT_EQ(user.read("wallet.json.bad"), "{\"coins\": 12");
}

TEST(UserFiles, UnreadableFileIsKeptAsBad) {
    UserFolder user;
    std::filesystem::create_directories(user.file("wallet.json"));  // a folder cannot be read as a file
    EXPECT_FALSE(user_files::load<wallet::Wallet>("wallet.json"));
    EXPECT_TRUE(std::filesystem::is_directory(user.file("wallet.json.bad")));
    EXPECT_FALSE(std::filesystem::exists(user.file("wallet.json")));
}

class SpecialUserFile : public testing::TestWithParam<support::SpecialFileCase> {};

// A FIFO would block the main thread at start-up, /dev/zero or a huge file would take the memory:
// each is kept aside with one line naming it, and the defaults apply.
TEST_P(SpecialUserFile, IsKeptAsideAndGivesTheDefaults) {
    UserFolder user;
    // The kind comes from the shared table of special files, so a kind added there is tested here
    // too.
    support::make_special_file(user.file("settings.json"), GetParam().kind);
    support::LogCapture log;
    EXPECT_EQ(settings::load_settings(std::nullopt), settings::Settings{});
    const auto path = user.file("settings.json").string();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"warning kept unreadable " + path + " as " + path + ".bad"});
    // symlink_status looks at the entry itself. Plain exists follows links and would call a
    // dangling link absent although it is still in the folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(user.file("settings.json"))));

    // Saving afterwards must produce an ordinary file under the old name, not write into whatever
    // stood there.
    settings::save_settings(settings::Settings{});
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(user.file("settings.json"))));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialUserFile, testing::ValuesIn(support::SPECIAL_FILES), support::CaseName{});

TEST(UserFiles, StartUpRemovesADeadWritersTemporaryFileAndTheNextSaveSucceeds) {
    UserFolder user;
    // A child that has ended and been waited for gives a process id that belonged to a real
    // process and is now dead.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream flushing that the child inherited from the test
    // program.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // What a save killed between writing and renaming leaves behind.
    const std::string leftover = ".settings.json.tmp-" + std::to_string(child) + "-0";
    user.write(leftover, "{\"fov\": 9");
    // A real file beside the leftover shows that the clean-up and the save work in a folder
    // already in use.
    user.write("settings.json", R"({"fov": 90})");

    user_files::remove_stale_temporaries();
    EXPECT_FALSE(std::filesystem::exists(user.file(leftover)));
    ASSERT_TRUE(user_files::save("settings.json", R"({"fov": 100})").ok());
    EXPECT_EQ(user.read("settings.json"), R"({"fov": 100})");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(user.dir())) ++entries;
    // Only settings.json may remain: the leftover is gone and the new save added nothing of its
    // own.
    EXPECT_EQ(entries, 1u);
}

TEST(UserFiles, FailedSaveReportsAnErrorAndKeepsTheOldFile) {
    UserFolder user;
    user.write("wallet.json", "old");
    const auto blocked = user.block_saves();
    EXPECT_FALSE(user_files::save("wallet.json", "new").ok());
    // The failed attempt must not have created the blocked path, and the earlier content must
    // still read back.
    EXPECT_FALSE(std::filesystem::exists(blocked));
    EXPECT_EQ(user.read("wallet.json"), "old");
}

}  // namespace
