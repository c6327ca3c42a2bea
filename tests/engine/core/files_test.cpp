/*
 * Exercises whole-file reads, atomic writes, the sweep of leftover temporary files and the setting
 * aside of bad files, on real folders. Tests fill a TempFolder with put, which itself goes through
 * write_file_atomic, and then compare the listing from entries, so a stray temporary file fails
 * them. The names of temporary files are rebuilt here by temporary_of, so a change of their format
 * must be made in both places.
 */
#include "engine/core/files.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/platform.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace quill::core {
namespace {

namespace fs = std::filesystem;
using support::TempFolder;

// A failed ASSERT leaves only this helper: the test is marked as failed but runs on without the
// file.
void put(const fs::path& path, std::string_view bytes) { ASSERT_TRUE(write_file_atomic(path, bytes).ok()); }

// Lists one level only, with folders and dot files included. The names are sorted because
// directory_iterator promises no order, so expected lists must be in byte order too.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReadFile, WholeFileOrSystemReason) {
    TempFolder temp;
    std::string bytes(200000, 'x');
    // A zero byte inside the content would cut it short if any step on the way treated it as a C
    // string.
    bytes[123456] = '\0';
    put(temp.path() / "big.bin", bytes);
    auto read = read_file(temp.path() / "big.bin");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, bytes);

    auto missing = read_file(temp.path() / "missing.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
    EXPECT_EQ(read_file(temp.path()).error(), "not a regular file");  // a folder is no file
}

class ReadSpecialFile : public testing::TestWithParam<support::SpecialFileCase> {};

// None of these may block, throw or take the memory: each is refused with its reason.
TEST_P(ReadSpecialFile, IsRefusedAtOnce) {
    TempFolder temp;
    const auto path = temp.path() / "settings.json";
    support::make_special_file(path, GetParam().kind);
    const auto read = read_file(path);
    ASSERT_FALSE(read.ok());
    // The huge sparse file is a regular file, so it gets past the check of the file type and has
    // to be stopped by the default size limit. The other kinds are refused for their type.
    const bool huge = GetParam().kind == support::SpecialFile::HugeSparse;
    EXPECT_EQ(read.error(), huge ? "larger than the 256 MiB allowed for this kind of file" : "not a regular file");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadSpecialFile, testing::ValuesIn(support::SPECIAL_FILES), support::CaseName{});

TEST(ReadFile, TheLimitIsInclusiveAndNamedInTheError) {
    TempFolder temp;
    put(temp.path() / "ten.json", "0123456789");
    EXPECT_EQ(read_file(temp.path() / "ten.json", 10).value_or(""), "0123456789");
    // Ten bytes pass a limit of 10 and fail one of 9. The file is refused as a whole, not cut to
    // its first nine bytes.
    const auto over = read_file(temp.path() / "ten.json", 9);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), "larger than the 9 bytes allowed for this kind of file");
    EXPECT_EQ(read_file(temp.path() / "ten.json", USER_FILE_LIMIT).value_or(""), "0123456789");
}

TEST(ReadFile, AFileLargerThanItsReportedSizeIsStillBounded) {
    // Files of /proc report size 0 and have content: the bound holds while reading, too.
    EXPECT_TRUE(read_file("/proc/self/maps").ok());
    const auto bounded = read_file("/proc/self/maps", 16);
    ASSERT_FALSE(bounded.ok());
    EXPECT_EQ(bounded.error(), "larger than the 16 bytes allowed for this kind of file");
}

TEST(ReadFile, FollowsLinksToRegularFiles) {
    TempFolder temp;
    put(temp.path() / "real.json", "{}");
    fs::create_symlink(temp.path() / "real.json", temp.path() / "link.json");
    // The fallback differs from the expected content, so a failed read cannot pass for a good one.
    EXPECT_EQ(read_file(temp.path() / "link.json").value_or("x"), "{}");
}

class ReadExportFile : public testing::TestWithParam<support::ExportLinkCase> {};

// A file of the export tree is read only where its links keep it in the tree, with a warning
// naming a refused one.
TEST_P(ReadExportFile, TakesOnlyWhatStaysInTheTree) {
    TempFolder temp;
    // The outside folder lies beside the data folder, not below it, so whatever is reached there
    // is out of the tree.
    support::put_export_file(temp.path() / "data", "weapons/weapons.json", "{}", GetParam().kind, temp.path() / "outside");
    support::LogCapture log;
    // Counts the captured lines that contain the text. The log is held by reference, so calls made
    // after the read see the lines it wrote.
    const auto lines_with = [&log](std::string_view text) {
        return std::ranges::count_if(log.lines(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    const auto read = read_export_file(temp.path() / "data", temp.path() / "data/weapons/weapons.json");
    EXPECT_EQ(read.ok(), GetParam().read);
    if (GetParam().read) {
        EXPECT_EQ(read.value_or(""), "{}");
        EXPECT_EQ(lines_with("refused"), 0);
    } else {
        EXPECT_EQ(read.error(), "its links lead out of the data directory");
        EXPECT_EQ(lines_with("weapons.json: its links lead out of the data directory"), 1) << log.text();
    }
}
INSTANTIATE_TEST_SUITE_P(Kinds, ReadExportFile, testing::ValuesIn(support::EXPORT_LINKS), support::CaseName{});

TEST(WriteFileAtomic, ReplacesTheContentAndLeavesNoTemporaryFile) {
    TempFolder temp;
    const auto target = temp.path() / "settings.json";
    put(target, "a much longer old content");
    // The second content is shorter on purpose. Written over the old bytes without truncation, it
    // would leave "newuch longer old content".
    put(target, "new");
    EXPECT_EQ(read_file(target).value_or(""), "new");
    EXPECT_EQ(entries(temp.path()), std::vector<std::string>{"settings.json"});
}

TEST(WriteFileAtomic, MissingFolderIsAnError) {
    TempFolder temp;
    const auto result = write_file_atomic(temp.path() / "missing" / "wallet.json", "{}");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "No such file or directory");
    // The write must not create the missing folder as a side effect.
    EXPECT_TRUE(entries(temp.path()).empty());
}

TEST(WriteFileAtomic, FailedRenameRemovesTheTemporaryFile) {
    TempFolder temp;
    // A non-empty folder in the target's place cannot be replaced by a file.
    const auto target = temp.path() / "controls.json";
    fs::create_directories(target / "inside");
    const auto result = write_file_atomic(target, "{}");
    EXPECT_FALSE(result.ok());
    // Only the folder may be left: the temporary file sits beside the target, so this listing
    // would show it.
    EXPECT_EQ(entries(temp.path()), std::vector<std::string>{"controls.json"});
    EXPECT_TRUE(fs::is_directory(target / "inside"));
}

TEST(WriteFileAtomic, ReadOnlyFolderKeepsTheTarget) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    TempFolder temp;
    const auto folder = temp.path() / "locked";
    fs::create_directories(folder);
    put(folder / "wallet.json", "old");
    // Without write permission the folder can still be listed and its files read, but no entry can
    // be added or renamed. The save therefore fails while the old wallet is still in place.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto result = write_file_atomic(folder / "wallet.json", "new");
    // Permissions come back before the checks, and must be back before the folder is cleaned up,
    // since entries of a locked folder cannot be deleted.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(read_file(folder / "wallet.json").value_or(""), "old");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"wallet.json"});
}

// A process id that no process has: a child that has ended and been reaped.
int dead_process_id() {
    const pid_t child = ::fork();
    // The child uses _exit so that it neither runs the exit handlers nor flushes the output
    // buffers it copied from the test process.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // Until waitpid has reaped it, an ended child stays a zombie whose id still counts as
    // existing. Afterwards the id is free, and the system may in time hand it out again.
    return static_cast<int>(child);
}

// For settings.json, process 42 and suffix 0f this gives ".settings.json.tmp-42-0f".
std::string temporary_of(std::string_view target, int pid, std::string_view suffix) {
    return "." + std::string(target) + ".tmp-" + std::to_string(pid) + "-" + std::string(suffix);
}

TEST(WriteFileAtomic, TemporaryNamesCarryTheProcessAndARandomPart) {
    TempFolder temp;
    std::vector<std::string> used;
    const auto target = temp.path() / "settings.json";
    // The callable supplies the suffix of the temporary name, and emplace_back returns the string
    // just stored, so used records what each write was given. Two entries after two writes show
    // that a free name is asked for once.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(write_file_atomic(target, "x", [&] { return used.emplace_back(fmt::format("{:08x}", 0xc0ffee + i)); }).ok());
    EXPECT_EQ(used, (std::vector<std::string>{"00c0ffee", "00c0ffef"}));
    EXPECT_EQ(entries(temp.path()), std::vector<std::string>{"settings.json"});
}

TEST(WriteFileAtomic, ATakenTemporaryNameIsLeftAloneAndAnotherOneUsed) {
    TempFolder temp;
    const auto target = temp.path() / "settings.json";
    // Built with this process's own id, so it is exactly the name the writer tries first when the
    // callable returns the same suffix.
    const auto taken = temporary_of("settings.json", platform::process_id(), "aaaaaaaa");
    put(temp.path() / taken, "a dead writer's half file");
    int calls = 0;
    // The first suffix leads to the taken file and the second to a free name, hence two calls.
    // Opening the taken file for overwriting would need one call and destroy its content.
    const auto result = write_file_atomic(target, "new", [&] { return ++calls == 1 ? "aaaaaaaa" : "bbbbbbbb"; });
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(read_file(target).value_or(""), "new");
    EXPECT_EQ(read_file(temp.path() / taken).value_or(""), "a dead writer's half file");
    // The dot sorts before the letter s, so the temporary file comes first.
    EXPECT_EQ(entries(temp.path()), (std::vector<std::string>{taken, "settings.json"}));
}

TEST(WriteFileAtomic, GivesUpWhenEveryTemporaryNameIsTakenAndRemovesNone) {
    TempFolder temp;
    const auto taken = temporary_of("wallet.json", platform::process_id(), "0");
    put(temp.path() / taken, "foreign");
    // The suffix never changes, so each attempt meets the same taken file. The writer has to stop
    // trying and report the last reason instead of looping forever, and its cleanup must not
    // delete a file it did not create.
    const auto result = write_file_atomic(temp.path() / "wallet.json", "new", [] { return "0"; });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "File exists");
    EXPECT_EQ(read_file(temp.path() / taken).value_or(""), "foreign");
    EXPECT_EQ(entries(temp.path()), std::vector<std::string>{taken});
}

TEST(RemoveStaleTemporaries, RemovesOnlyLeftoversOfWritersThatAreGone) {
    TempFolder temp;
    const int dead = dead_process_id();
    // The parent is a different process that is running, so its id stands for a live writer.
    const int alive = static_cast<int>(::getppid());
    // The third name carries this process's own id and still counts as stale, even when the file
    // is fresh. The sweep must therefore not run while this process is saving into the same
    // folder, or it would take the temporary file of that save.
    const std::vector<std::string> stale = {temporary_of("settings.json", dead, "0f3a9c21"),
                                            temporary_of("wallet.json", dead, "7"),  // the older counter form
                                            temporary_of("controls.json", platform::process_id(), "1b")};
    // Near misses stay: ".tmp-" with no target name before it, and "notes.tmp-" without the
    // leading dot. Both carry the dead id and a valid suffix, so only the shape of the name
    // protects them.
    const std::vector<std::string> kept = {
        temporary_of("settings.json", alive, "12ab34cd"),  // a save running in another process
        temporary_of("settings.json", dead, "not-hex"),     // not one of ours
        "settings.json", ".tmp-" + std::to_string(dead) + "-1", "notes.tmp-" + std::to_string(dead) + "-1", "crash.log"};
    for (const auto& name : stale) put(temp.path() / name, "half");
    for (const auto& name : kept) put(temp.path() / name, "keep");
    fs::create_directories(temp.path() / temporary_of("folder.json", dead, "1"));  // not a file we write

    support::LogCapture log;
    // The result counts the files removed, and one log line is written for each of them.
    EXPECT_EQ(remove_stale_temporaries(temp.path()), 3);
    auto expected = kept;
    expected.push_back(temporary_of("folder.json", dead, "1"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(temp.path()), expected);
    EXPECT_EQ(log.lines().size(), 3u);
    // Searched for in the whole text, because the order of removal follows the directory order,
    // which is not fixed.
    EXPECT_NE(log.text().find("info removed " + (temp.path() / stale[0]).string() + ", left behind by an interrupted save"),
              std::string::npos)
        << log.text();
}

TEST(RemoveStaleTemporaries, AnOldLeftoverGoesWhateverItsProcessId) {
    TempFolder temp;
    // A reused process id keeps looking alive; after an hour no save can still own the file.
    const auto old = temporary_of("settings.json", static_cast<int>(::getppid()), "5");
    put(temp.path() / old, "half");
    fs::last_write_time(temp.path() / old, fs::file_time_type::clock::now() - std::chrono::hours(2));
    // The owner's id is alive here, so age alone decides. The same name with a fresh time is kept
    // in the test above.
    EXPECT_EQ(remove_stale_temporaries(temp.path()), 1);
    EXPECT_TRUE(entries(temp.path()).empty());
    // A folder that does not exist counts as having nothing to remove, not as an error.
    EXPECT_EQ(remove_stale_temporaries(temp.path() / "missing"), 0);
}

TEST(KeepBadCopy, MovesTheFileAsideReplacingAnOlderCopy) {
    TempFolder temp;
    const auto file = temp.path() / "controls.json";
    put(file, "{broken");
    put(temp.path() / "controls.json.bad", "older broken");
    support::LogCapture log;
    // The .bad name is already in use, so the move replaces it and only the latest bad copy
    // survives. The original path is free afterwards.
    EXPECT_TRUE(keep_bad_copy(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_file(temp.path() / "controls.json.bad").value_or(""), "{broken");
    EXPECT_EQ(log.text(), "warning kept unreadable " + file.string() + " as " + file.string() + ".bad\n");
}

TEST(KeepBadCopy, MissingFileDoesNothing) {
    TempFolder temp;
    support::LogCapture log;
    // False means that there was nothing to set aside, and no warning is logged for it.
    EXPECT_FALSE(keep_bad_copy(temp.path() / "missing.json"));
    EXPECT_TRUE(entries(temp.path()).empty());
    EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace quill::core
