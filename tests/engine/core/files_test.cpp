#include "engine/core/files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace quill::core {
namespace {

namespace fs = std::filesystem;
using support::TempFolder;

void put(const fs::path& path, std::string_view bytes) { ASSERT_TRUE(write_file_atomic(path, bytes).ok()); }

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReadFile, WholeFileOrSystemReason) {
    TempFolder temp;
    std::string bytes(200000, 'x');
    bytes[123456] = '\0';
    put(temp.path() / "big.bin", bytes);
    auto read = read_file(temp.path() / "big.bin");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, bytes);

    auto missing = read_file(temp.path() / "missing.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
    EXPECT_FALSE(read_file(temp.path()).ok());  // a folder is no file
}

TEST(WriteFileAtomic, ReplacesTheContentAndLeavesNoTemporaryFile) {
    TempFolder temp;
    const auto target = temp.path() / "settings.json";
    put(target, "a much longer old content");
    put(target, "new");
    EXPECT_EQ(read_file(target).value_or(""), "new");
    EXPECT_EQ(entries(temp.path()), std::vector<std::string>{"settings.json"});
}

TEST(WriteFileAtomic, MissingFolderIsAnError) {
    TempFolder temp;
    const auto result = write_file_atomic(temp.path() / "missing" / "wallet.json", "{}");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "No such file or directory");
    EXPECT_TRUE(entries(temp.path()).empty());
}

TEST(WriteFileAtomic, FailedRenameRemovesTheTemporaryFile) {
    TempFolder temp;
    // A non-empty folder in the target's place cannot be replaced by a file.
    const auto target = temp.path() / "controls.json";
    fs::create_directories(target / "inside");
    const auto result = write_file_atomic(target, "{}");
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(entries(temp.path()), std::vector<std::string>{"controls.json"});
    EXPECT_TRUE(fs::is_directory(target / "inside"));
}

TEST(WriteFileAtomic, ReadOnlyFolderKeepsTheTarget) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    TempFolder temp;
    const auto folder = temp.path() / "locked";
    fs::create_directories(folder);
    put(folder / "wallet.json", "old");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto result = write_file_atomic(folder / "wallet.json", "new");
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(read_file(folder / "wallet.json").value_or(""), "old");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"wallet.json"});
}

TEST(KeepBadCopy, MovesTheFileAsideReplacingAnOlderCopy) {
    TempFolder temp;
    const auto file = temp.path() / "controls.json";
    put(file, "{broken");
    put(temp.path() / "controls.json.bad", "older broken");
    support::LogCapture log;
    EXPECT_TRUE(keep_bad_copy(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_file(temp.path() / "controls.json.bad").value_or(""), "{broken");
    EXPECT_EQ(log.text(), "warning kept unreadable " + file.string() + " as " + file.string() + ".bad\n");
}

TEST(KeepBadCopy, MissingFileDoesNothing) {
    TempFolder temp;
    support::LogCapture log;
    EXPECT_FALSE(keep_bad_copy(temp.path() / "missing.json"));
    EXPECT_TRUE(entries(temp.path()).empty());
    EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace quill::core
