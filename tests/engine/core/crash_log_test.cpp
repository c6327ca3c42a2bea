/*
 * Runs the small program `crash_child` as a separate process, because a panic on the main thread
 * ends the process with SIGABRT and would take the test down. Each test picks a way to fail, waits
 * for the child, then checks three things: how it ended, what it wrote to its standard streams,
 * and the one report in the crash log. Reports are split by a strict pattern, so a missing,
 * doubled or misshapen one fails the test.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>

#include <gtest/gtest.h>

#include "engine/core/files.hpp"
#include "engine/core/panic.hpp"
#include "support/temp_folder.hpp"

// POSIX leaves this declaration to the program; it hands the child the environment of the test.
extern char** environ;

namespace quill::core {
namespace {

namespace fs = std::filesystem;
using support::TempFolder;

struct ChildRun {
    // Stays -1 when the child could not be started, which reads as neither an exit nor a signal,
    // so the checks on it fail.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs crash_child with its standard output and error in files of the folder.
ChildRun run_crash_child(const std::string& mode, const fs::path& folder, const fs::path& crash_log) {
    const auto out_path = (folder / "stdout.txt").string();
    const auto err_path = (folder / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files instead of pipes: the parent reads only after the child has ended, and a full pipe
    // would block the child for ever.
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = QUILL_CRASH_CHILD;
    std::string log_arg = crash_log.string();
    // The child insists on exactly two arguments, mode and log path, after its own name. The
    // strings above must outlive the spawn call, since the array only points into them.
    char* argv[] = {program.data(), const_cast<char*>(mode.c_str()), log_arg.data(), nullptr};
    pid_t pid = 0;
    ChildRun run;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without a child there is no valid pid, and waiting on 0 would wait for any child in the
    // process group.
    if (spawned != 0) return run;
    waitpid(pid, &run.status, 0);
    run.out = read_file(out_path).value_or("");
    run.err = read_file(err_path).value_or("");
    return run;
}

// Whole seconds, rounded down as in the report, so a crash between two calls lies within both
// values, ends included.
long long unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct Report {
    long long secs;
    std::string thread;
    std::string description;
    std::string backtrace;
};

// Splits a crash log that must hold exactly one report.
std::optional<Report> parse_single_report(const std::string& log) {
    // A header line, one line of description and a backtrace that may span many lines but may not
    // be empty, closed by a newline.
    static const std::regex shape(R"(--- crash at unix (\d+) \(thread ([^)\n]+)\)\n([^\n]+)\n([\s\S]+)\n)");
    std::smatch match;
    if (!std::regex_match(log, match, shape)) return std::nullopt;
    // The backtrace group takes any text, so a second report would be swallowed by it and has to
    // be looked for separately.
    if (match[4].str().find("--- crash at") != std::string::npos) return std::nullopt;
    return Report{std::stoll(match[1].str()), match[2].str(), match[3].str(), match[4].str()};
}

TEST(CrashLog, MainThreadPanicWritesOneReportThenTheDefaultMessage) {
    TempFolder temp;
    const auto crash_log = temp.path() / "config" / "tarnwick_quill" / "crash.log";  // folders made on demand
    const auto before = unix_now();
    const auto run = run_crash_child("main", temp.path(), crash_log);
    const auto after = unix_now();

    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGABRT);
    const auto log = read_file(crash_log);
    ASSERT_TRUE(log.ok()) << log.error();
    const auto report = parse_single_report(*log);
    ASSERT_TRUE(report) << *log;
    EXPECT_GE(report->secs, before);
    EXPECT_LE(report->secs, after);
    EXPECT_EQ(report->thread, "main");
    EXPECT_TRUE(std::regex_match(report->description, std::regex(R"(.*crash_child\.cpp:\d+:\d+: boom on the main thread)")))
        << report->description;
    EXPECT_NE(report->backtrace.find("quill::core::panic"), std::string::npos) << report->backtrace;

    // The whole of standard error must match, so the default message appears once and nothing else
    // is printed.
    EXPECT_TRUE(std::regex_match(run.err, std::regex(R"(thread 'main' panicked at .*crash_child\.cpp:\d+:\d+:\nboom on the main thread\n)")))
        << run.err;
}

TEST(CrashLog, WorkerPanicEndsOnlyThatThreadAndAppends) {
    TempFolder temp;
    const auto crash_log = temp.path() / "crash.log";
    // Text already in the log shows that reports are appended and do not replace what is there.
    ASSERT_TRUE(write_file_atomic(crash_log, "earlier report\n").ok());
    const auto run = run_crash_child("thread", temp.path(), crash_log);

    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    // This line is printed after the join, so the process went on once its worker had panicked.
    EXPECT_TRUE(run.out.ends_with("main thread goes on\n")) << run.out;
    // The name has 20 characters, more than the 15 that Linux keeps for a thread, yet it must
    // appear in full.
    EXPECT_NE(run.err.find("thread 'import-worker-stdout' panicked at "), std::string::npos) << run.err;

    const auto log = read_file(crash_log).value_or("");
    ASSERT_TRUE(log.starts_with("earlier report\n")) << log;
    // "earlier report" and its newline are 15 characters; the check above makes sure they are
    // there to cut off.
    const auto report = parse_single_report(log.substr(15));
    ASSERT_TRUE(report) << log;
    EXPECT_EQ(report->thread, "import-worker-stdout");
    EXPECT_TRUE(report->description.ends_with(": worker gave up")) << report->description;
}

TEST(CrashLog, UncaughtExceptionReachesTheHookOnceThroughTerminate) {
    TempFolder temp;
    const auto crash_log = temp.path() / "crash.log";
    const auto run = run_crash_child("throw", temp.path(), crash_log);

    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGABRT);
    // An unreadable log becomes empty text, which does not parse. Two reports do not parse either,
    // which is what proves the hook ran once.
    const auto report = parse_single_report(read_file(crash_log).value_or(""));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->thread, "main");
    EXPECT_TRUE(report->description.ends_with(": escaped exception")) << report->description;
    EXPECT_TRUE(run.err.starts_with("thread 'main' panicked at ")) << run.err;
    EXPECT_TRUE(run.err.ends_with(":\nescaped exception\n")) << run.err;
}

TEST(CrashLog, UnwritableLogStillRunsThePreviousHook) {
    TempFolder temp;
    // A folder where the file should be: the report is lost, the default message is not.
    const auto crash_log = temp.path() / "crash.log";
    // A folder cannot be opened for writing as a file, so the log fails whatever rights the user
    // has.
    fs::create_directories(crash_log);
    const auto run = run_crash_child("main", temp.path(), crash_log);
    EXPECT_TRUE(WIFSIGNALED(run.status));
    EXPECT_NE(run.err.find("boom on the main thread"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quill::core
