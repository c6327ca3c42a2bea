#include "shell/user_files.hpp"

#include <gtest/gtest.h>

#include "shell/wallet.hpp"
#include "support/log_capture.hpp"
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
    ASSERT_TRUE(user_files::save("wallet.json", "short").ok());
    EXPECT_EQ(user.read("wallet.json"), "short");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(user.dir())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(UserFiles, CorruptFileIsKeptAsBadThenReplacedByTheFirstSave) {
    UserFolder user;
    user.write("wallet.json", "{\"coins\": 12");
    {
        support::LogCapture warnings(spdlog::level::warn);
        EXPECT_FALSE(user_files::load<wallet::Wallet>("wallet.json"));
        const std::string expected = "warning kept unreadable " + user.file("wallet.json").string() + " as " +
                                     user.file("wallet.json.bad").string();
        EXPECT_EQ(warnings.lines(), std::vector<std::string>{expected});
    }
    EXPECT_FALSE(std::filesystem::exists(user.file("wallet.json")));
    EXPECT_EQ(user.read("wallet.json.bad"), "{\"coins\": 12");

    ASSERT_TRUE(user_files::save("wallet.json", R"({"coins": 0, "gems": 0})").ok());
    EXPECT_EQ(user.read("wallet.json"), R"({"coins": 0, "gems": 0})");
    EXPECT_EQ(user.read("wallet.json.bad"), "{\"coins\": 12");
}

TEST(UserFiles, UnreadableFileIsKeptAsBad) {
    UserFolder user;
    std::filesystem::create_directories(user.file("wallet.json"));  // a folder cannot be read as a file
    EXPECT_FALSE(user_files::load<wallet::Wallet>("wallet.json"));
    EXPECT_TRUE(std::filesystem::is_directory(user.file("wallet.json.bad")));
    EXPECT_FALSE(std::filesystem::exists(user.file("wallet.json")));
}

TEST(UserFiles, FailedSaveReportsAnErrorAndKeepsTheOldFile) {
    UserFolder user;
    user.write("wallet.json", "old");
    const auto blocked = user.block_saves();
    EXPECT_FALSE(user_files::save("wallet.json", "new").ok());
    EXPECT_FALSE(std::filesystem::exists(blocked));
    EXPECT_EQ(user.read("wallet.json"), "old");
}

}  // namespace
