/*
 * Starts real programs, mostly short shell scripts, and checks what a child is given, how its
 * output is read, how its end is reported and that nothing it started outlives it. The usual path
 * is spawn, then lines_of to read both streams to their end, then finish to wait and collect.
 * Reading comes first because a child blocked on a full pipe would not exit. The tree tests learn
 * the process id of a grandchild from a file the script writes. Line splitting and the search for
 * a program on a path are tested too, without starting a process.
 */
#include "engine/process/process.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/case_name.hpp"
#include "support/process_state.hpp"
#include "support/temp_folder.hpp"
#include "support/working_dir.hpp"

namespace process = quill::process;
using process::Stream;

namespace {

// PATH is the only variable passed on, so the scripts find their tools whatever the environment of
// the test run is.
process::Command shell(std::string script, std::filesystem::path working_dir = {}) {
    return process::Command{"/bin/sh", {"-c", std::move(script)}, std::move(working_dir), {{"PATH", "/usr/bin:/bin"}}};
}

struct Lines {
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// Returns only when both streams are at their end. The lines are copied into strings, since a
// string_view does not own its text.
Lines lines_of(process::Child& child, std::size_t max_line = process::LINE_LIMIT) {
    Lines lines;
    EXPECT_TRUE(process::read_lines(
        child, [&](Stream stream, std::string_view line) { (stream == Stream::Out ? lines.out : lines.err).emplace_back(line); },
        max_line));
    return lines;
}

// The exit is taken before collect, which resets the child's id to 0. A missing exit becomes code
// -1, which fails a comparison instead of reading an empty optional.
process::Exit finish(process::Child& child) {
    const auto exit = process::wait_for_exit(child);
    process::collect(child);
    return exit.value_or(process::Exit{-1, std::nullopt});
}

// Waits for a file a child writes, up to a limit that only catches a hang.
std::string wait_for_file(const std::filesystem::path& path) {
    // The file may be absent, or there but still empty, when it is first read. The line feed that
    // echo writes last shows that the number is complete.
    support::wait_until([&] { return support::read_text(path).value_or("").ends_with('\n'); });
    return support::read_text(path).value_or("");
}

TEST(Process, PassesArgumentsWorkingFolderAndOnlyTheGivenEnvironment) {
    support::TempFolder folder;
    process::Command command{"/bin/sh",
                             {"-c", "printf '%s|' \"$@\"; echo; pwd; env | sort", "name", "two words", "-x", ""},
                             folder.path(),
                             {{"ONE", "1"}, {"TWO", "a b"}}};
    auto child = process::spawn(command);
    ASSERT_TRUE(child) << child.error();
    const auto lines = lines_of(*child);
    EXPECT_EQ(finish(*child), (process::Exit{0, std::nullopt}));
    // Guards the two indexed reads and the begin() + 2 below.
    ASSERT_GE(lines.out.size(), 2u);
    // After -c and the script, sh takes the next argument, name, as $0, so "$@" starts at the
    // second. The bar after each argument makes the empty last one visible.
    EXPECT_EQ(lines.out[0], "two words|-x||");
    // The temporary folder may be reached through a symbolic link, so it is resolved before it is
    // compared with what pwd prints.
    EXPECT_EQ(std::filesystem::path(lines.out[1]), std::filesystem::canonical(folder.path()));
    const std::vector<std::string> env(lines.out.begin() + 2, lines.out.end());
    // sh adds PWD (and keeps SHLVL, _ when it likes); nothing of the test's own environment.
    EXPECT_NE(std::find(env.begin(), env.end(), "ONE=1"), env.end());
    EXPECT_NE(std::find(env.begin(), env.end(), "TWO=a b"), env.end());
    for (const auto& entry : env) EXPECT_FALSE(entry.starts_with("HOME=")) << entry;
}

TEST(Process, InputIsAtItsEndFromTheStart) {
    // cat copies its input until the end; with an input left open it would wait and "after" would
    // not appear.
    auto child = process::spawn(shell("cat; echo after"));
    ASSERT_TRUE(child);
    EXPECT_EQ(lines_of(*child).out, std::vector<std::string>{"after"});
    EXPECT_TRUE(finish(*child).success());
}

TEST(Process, LeadsAProcessGroupOfItsOwn) {
    // $$ is the shell's own id, and the = after pgid drops the header so that only the number is
    // printed. A group id equal to the process id marks the group's leader.
    auto child = process::spawn(shell("ps -o pgid= -p $$"));
    ASSERT_TRUE(child);
    // Kept now, because finish collects the child and its id is 0 afterwards.
    const int id = child->id();
    const auto lines = lines_of(*child);
    finish(*child);
    ASSERT_EQ(lines.out.size(), 1u);
    EXPECT_EQ(std::stoi(lines.out[0]), id);
}

TEST(Process, AProgramThatDoesNotExistGivesTheSystemsReason) {
    auto child = process::spawn(process::Command{"/nonexistent/program", {}, {}, {}});
    // The failure comes back from spawn itself, not as the exit code of a child that did start.
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error(), "No such file or directory");
}

struct ExitCase {
    const char* name;
    const char* script;
    process::Exit exit;
};

class ProcessExit : public testing::TestWithParam<ExitCase> {};

TEST_P(ProcessExit, ReportsHowTheChildEnded) {
    auto child = process::spawn(shell(GetParam().script));
    ASSERT_TRUE(child);
    lines_of(*child);
    EXPECT_EQ(finish(*child), GetParam().exit);
}

// An end by signal is reported twice: as 128 plus its number, the way shells do, and as the number
// itself. Signal 9 gives 137 and signal 15 gives 143.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessExit,
                         testing::Values(ExitCase{"Zero", "exit 0", {0, std::nullopt}},
                                         ExitCase{"Three", "exit 3", {3, std::nullopt}},
                                         ExitCase{"Killed", "kill -9 $$", {137, 9}},
                                         ExitCase{"Terminated", "kill -15 $$", {143, 15}}),
                         support::CaseName{});

TEST(Process, ReadsBothStreamsToTheirEndWhateverTheyHold) {
    // Far more than a pipe holds, on both streams at once: a reader of one stream alone would
    // leave the child blocked on the other.
    auto child = process::spawn(shell("i=0; while [ $i -lt 20000 ]; do echo out$i; echo err$i >&2; i=$((i+1)); done"));
    ASSERT_TRUE(child);
    const auto lines = lines_of(*child);
    EXPECT_TRUE(finish(*child).success());
    // Each stream carries about 169 KB, while a Linux pipe holds 64 KiB by default.
    ASSERT_EQ(lines.out.size(), 20000u);
    ASSERT_EQ(lines.err.size(), 20000u);
    EXPECT_EQ(lines.out.back(), "out19999");
    EXPECT_EQ(lines.err.back(), "err19999");
}

TEST(Process, InvalidUtf8IsReplacedAndReadingGoesOn) {
    auto child = process::spawn(shell("printf 'a\\377\\376b\\nnext\\n'; printf '\\300x\\n' >&2; echo more >&2"));
    ASSERT_TRUE(child);
    const auto lines = lines_of(*child);
    finish(*child);
    // The bytes 0xFF, 0xFE and 0xC0 are not valid anywhere in UTF-8. Each turns into one U+FFFD,
    // and the valid text around them is kept.
    EXPECT_EQ(lines.out, (std::vector<std::string>{"a\uFFFD\uFFFDb", "next"}));
    EXPECT_EQ(lines.err, (std::vector<std::string>{"\uFFFDx", "more"}));
}

TEST(Process, AnOverlongLineKeepsItsStartAndTheNextLineFollows) {
    auto child = process::spawn(shell("head -c 300000 /dev/zero | tr '\\0' a; echo; echo tail"));
    ASSERT_TRUE(child);
    // The script prints one line of 300000 letters. What goes past the limit of 1000 is dropped,
    // not handed out as further lines.
    const auto lines = lines_of(*child, 1000);
    finish(*child);
    ASSERT_EQ(lines.out.size(), 2u);
    EXPECT_EQ(lines.out[0], std::string(1000, 'a'));
    EXPECT_EQ(lines.out[1], "tail");
}

struct SplitCase {
    const char* name;
    // The pieces in which the text arrives; a break between two of them can fall anywhere, even
    // inside a character.
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
};

class LineSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, GivesTheLines) {
    // A limit of 8 keeps the overlong cases short: 0123456789 is cut to 01234567.
    process::LineSplitter splitter(8);
    std::vector<std::string> lines;
    const auto keep = [&](std::string_view line) { lines.emplace_back(line); };
    // One splitter takes all the chunks, so an unfinished line carries over from one call to the
    // next.
    for (const auto& chunk : GetParam().chunks) splitter.feed(chunk, keep);
    // Hands out a last line that has no line break; without it, "last" in "a\nlast" would be
    // missing.
    splitter.finish(keep);
    EXPECT_EQ(lines, GetParam().lines);
}

// A carriage return goes away only right before a line feed, even when the two arrive in different
// chunks. A text that ends in a line break gives no extra empty line, and an overlong line keeps
// dropping text across chunks until its line feed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineSplitting,
    testing::Values(SplitCase{"LineFeeds", {"a\nb\n"}, {"a", "b"}},
                    SplitCase{"CarriageReturnLineFeeds", {"a\r\nb\r\n"}, {"a", "b"}},
                    SplitCase{"LoneCarriageReturnStays", {"a\rb\n"}, {"a\rb"}},
                    SplitCase{"NoFinalLineBreak", {"a\nlast"}, {"a", "last"}},
                    SplitCase{"EmptyLinesKept", {"\n\na\n"}, {"", "", "a"}},
                    SplitCase{"SplitAcrossChunks", {"ab", "c\r", "\nd"}, {"abc", "d"}},
                    SplitCase{"SplitCharacter", {"\xC3", "\xA9\n"}, {"\u00E9"}},
                    SplitCase{"OverlongCut", {"0123456789\nx\n"}, {"01234567", "x"}},
                    SplitCase{"OverlongAcrossChunks", {"01234", "56789", "abc\nx"}, {"01234567", "x"}},
                    SplitCase{"Nothing", {}, {}}),
    support::CaseName{});

TEST(Process, WaitingWithADeadlineLeavesARunningChildAlone) {
    // exec puts sleep in the shell's place, so the child's id is that of sleep itself.
    auto child = process::spawn(shell("exec sleep 300"));
    ASSERT_TRUE(child);
    // Nothing here means that the deadline passed first; the child is neither ended nor collected,
    // and a later wait still gets its exit.
    EXPECT_EQ(process::wait_for_exit(*child, process::after(std::chrono::milliseconds(20))), std::nullopt);
    EXPECT_TRUE(support::process_running(child->id()));
    process::end_tree(child->id());
    EXPECT_EQ(process::wait_for_exit(*child), (process::Exit{137, 9}));
    process::collect(*child);
    EXPECT_EQ(child->id(), 0);
}

// A grandchild in the child's group, and one that left it for a session of its own.
struct TreeCase {
    const char* name;
    // Put in front of the sleep command: empty keeps it in the child's group, setsid moves it into
    // a new session.
    const char* start_grandchild;
};

class ProcessTree : public testing::TestWithParam<TreeCase> {
protected:
    // The grandchild's output goes to /dev/null so that it does not hold the child's pipes open,
    // which would keep lines from ending. $! is the id of the process just put in the background.
    std::string script(const char* then) const {
        return std::string(GetParam().start_grandchild) + " sleep 300 >/dev/null 2>&1 & echo $! > grandchild; " + then;
    }
    int grandchild() const { return std::stoi(wait_for_file(folder.path() / "grandchild")); }
    support::TempFolder folder;
};

TEST_P(ProcessTree, EndingTheTreeEndsTheGrandchild) {
    auto child = process::spawn(shell(script("exec sleep 300"), folder.path()));
    ASSERT_TRUE(child);
    // The local variable hides the method of the same name, hence the this.
    const int grandchild = this->grandchild();
    ASSERT_TRUE(support::process_running(grandchild));
    process::end_tree(child->id());
    EXPECT_EQ(finish(*child).signal, 9);
    // finish waits for the child only, so the grandchild is given a moment to disappear.
    EXPECT_TRUE(support::ends_soon(grandchild));
}

TEST_P(ProcessTree, WhatTheChildLeftEndsWithItAndItsExitStays) {
    auto child = process::spawn(shell(script("exit 5"), folder.path()));
    ASSERT_TRUE(child);
    // The grandchild is still asleep when the shell exits. Clearing it away must not replace the
    // child's own code 5 with that of a kill.
    EXPECT_EQ(finish(*child), (process::Exit{5, std::nullopt}));
    // The script writes the file before it exits, so it can still be read after finish.
    EXPECT_TRUE(support::ends_soon(grandchild()));
}

// The game killed outright (a forked stand-in here): nothing it started lives on.
TEST_P(ProcessTree, AKilledOwnerTakesTheWholeTreeWithIt) {
    const pid_t owner = ::fork();
    ASSERT_GE(owner, 0);
    // The forked copy has to stay in this branch. Leaving it would run the rest of the test a
    // second time, and would also destroy child, whose destructor ends the tree by itself.
    if (owner == 0) {
        // The id is written to a file because the handle exists only in the forked process.
        auto child = process::spawn(shell(script("echo $$ > child; exec sleep 300"), folder.path()));
        for (;;) ::pause();
    }
    const int grandchild = this->grandchild();
    const int child = std::stoi(wait_for_file(folder.path() / "child"));
    ::kill(owner, SIGKILL);
    ::waitpid(owner, nullptr, 0);
    // SIGKILL gives the owner no chance to run a destructor, so the tree has to end without any
    // help from it.
    EXPECT_TRUE(support::ends_soon(child));
    EXPECT_TRUE(support::ends_soon(grandchild));
}

// The second case is the harder one: a signal sent to the child's process group does not reach a
// process that has moved to its own session.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessTree,
                         testing::Values(TreeCase{"SameGroup", ""}, TreeCase{"OwnSession", "setsid"}),
                         support::CaseName{});

TEST(Process, DroppingAChildEndsItsTreeAndCollectsIt) {
    support::TempFolder folder;
    // Declared outside the block because the ids are needed after the child has been destroyed.
    int id = 0;
    int grandchild = 0;
    {
        auto child = process::spawn(shell("sleep 300 & echo $! > grandchild; exec sleep 300", folder.path()));
        ASSERT_TRUE(child);
        id = child->id();
        grandchild = std::stoi(wait_for_file(folder.path() / "grandchild"));
    }
    // A process that has ended but was not collected still has its entry under /proc, so a missing
    // entry shows both. The check is made at once, without waiting.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(id)));
    EXPECT_TRUE(support::ends_soon(grandchild));
}

TEST(Process, RunToEndGivesBothOutputsAndTheExit) {
    const auto finished = process::run_to_end(shell("echo out; echo err >&2; exit 4"));
    ASSERT_TRUE(finished);
    // The output comes back as raw text with its line feeds, unlike the lines of read_lines.
    EXPECT_EQ(finished->out, "out\n");
    EXPECT_EQ(finished->err, "err\n");
    EXPECT_EQ(finished->exit, (process::Exit{4, std::nullopt}));
}

TEST(Process, RunToEndKeepsTheBoundAndReadsOn) {
    // The empty argument sets no deadline, and 10 bounds the text kept per stream. The script
    // writes far more than a pipe holds, so it gets to "done" only if reading goes on past the
    // bound.
    const auto finished = process::run_to_end(shell("head -c 100000 /dev/zero | tr '\\0' a; echo done >&2"), {}, 10);
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->out, std::string(10, 'a'));
    EXPECT_EQ(finished->err, "done\n");
    EXPECT_TRUE(finished->exit && finished->exit->success());
}

TEST(Process, RunToEndPastItsDeadlineEndsTheWholeTree) {
    support::TempFolder folder;
    // Both sleeps would last 300 seconds, so only the deadline can bring this call back.
    const auto finished = process::run_to_end(
        shell("sleep 300 & echo $! > grandchild; echo started; exec sleep 300", folder.path()),
        process::after(std::chrono::milliseconds(300)));
    ASSERT_TRUE(finished);
    // A run cut off by its deadline has no exit at all, not the code of the kill.
    EXPECT_EQ(finished->exit, std::nullopt);
    const auto grandchild = support::read_text(folder.path() / "grandchild");
    ASSERT_TRUE(grandchild);
    EXPECT_TRUE(support::ends_soon(std::stoi(*grandchild)));
}

struct PathCase {
    const char* name;
    std::vector<std::string> entries;  // "@" stands for the temporary folder with the programs
    std::string expected;              // the entry that must be found, "" for none
};

class FindOnPath : public testing::TestWithParam<PathCase> {};

TEST_P(FindOnPath, TakesTheFirstAbsoluteEntryWithAnExecutable) {
    support::TempFolder folder;
    support::write_text(folder.path() / "bin/tool", "#!/bin/sh\n");
    support::write_text(folder.path() / "other/tool", "#!/bin/sh\n");
    support::write_text(folder.path() / "plain/tool", "not executable\n");
    // A folder usually has its execute bits set, so looking at permissions alone would take it for
    // a program.
    std::filesystem::create_directories(folder.path() / "folder/tool");
    for (const char* name : {"bin/tool", "other/tool"})
        std::filesystem::permissions(folder.path() / name, std::filesystem::perms::owner_all);
    // From here the relative entries bin and ./other would lead to real programs, so passing over
    // them is a decision and not a failed search.
    const support::WorkingDirGuard here(folder.path());
    std::string value;
    for (const auto& entry : GetParam().entries) {
        // Compares addresses to spot the first entry. Testing whether value is still empty would
        // go wrong for an empty first entry, where the colon must still be added.
        if (&entry != &GetParam().entries.front()) value += ':';
        value += entry.starts_with('@') ? (folder.path() / entry.substr(1)).string() : entry;
    }
    const auto found = process::find_on_path("tool", value);
    if (GetParam().expected.empty()) {
        EXPECT_EQ(found, std::nullopt) << value;
    } else {
        ASSERT_TRUE(found) << value;
        EXPECT_EQ(*found, folder.path() / GetParam().expected / "tool");
    }
}

// An entry that does not fit is passed over and the search goes on with the next. If none fits, as
// with only relative entries or an empty path, nothing is found.
INSTANTIATE_TEST_SUITE_P(Cases, FindOnPath,
                         testing::Values(PathCase{"First", {"@bin", "@other"}, "bin"},
                                         PathCase{"SkipsMissing", {"/nonexistent", "@other"}, "other"},
                                         PathCase{"SkipsRelative", {"bin", "./other", "@other"}, "other"},
                                         PathCase{"SkipsEmpty", {"", "@other"}, "other"},
                                         PathCase{"OnlyRelative", {"bin", "", "."}, ""},
                                         PathCase{"SkipsNotExecutable", {"@plain", "@bin"}, "bin"},
                                         PathCase{"SkipsFolder", {"@folder", "@other"}, "other"},
                                         PathCase{"Nothing", {}, ""}),
                         support::CaseName{});

}  // namespace
