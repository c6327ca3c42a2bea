/*
 * Runs the import and search workers against a fake exporter and checks the record they leave in
 * the shared ImportJob. Environment variables choose how the fake behaves, and the fake notes its
 * own runs, so a test can compare both the resulting status and the arguments, folder and
 * environment the child received. Tests call a worker directly when the result should be ready on
 * return, or start it on a thread and poll snapshots until a wanted state appears. Further tests
 * cover ending a running import at exit, the choice of a Python interpreter, and workers that
 * cannot start.
 */
#include "setup/exporter_runs.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/demo_text.hpp"
#include "support/env_guard.hpp"
#include "support/fake_exporter.hpp"
#include "support/process_state.hpp"
#include "support/temp_folder.hpp"
#include "support/working_dir.hpp"

namespace {

using support::EnvGuard;

// Waits for the state a worker thread moves to, up to a limit that only catches a hang.
template <class Done>
setup::ImportRecord wait_for(const setup::ImportJob& job, Done done) {
    // done sees a fresh snapshot at each poll. The returned record is a later snapshot, so it may
    // have moved on since the condition held; wait for a state that lasts if the exact status
    // matters.
    support::wait_until([&] { return done(setup::import_snapshot(job)); });
    return setup::import_snapshot(job);
}

// Waits for a finished run whether it succeeded or failed; the caller checks ok itself.
setup::ImportRecord wait_for_finish(const setup::ImportJob& job) {
    return wait_for(job, [](const auto& record) { return std::holds_alternative<setup::Finished>(record.status); });
}

// Reads the process id under the job's mutex, because a worker thread may be changing the record
// at that moment. No value means that no import child is recorded.
std::optional<std::uint32_t> import_child(const setup::ImportJob& job) {
    const std::lock_guard lock(job.shared->mutex);
    return job.shared->record.child_pid;
}

// Stands in for the thread starter: it drops the work without running it and reports that no
// thread was started.
bool never_starts(std::string, std::function<void()>) { return false; }

// A fake exporter run with its variables set for the test's length.
struct FakeRun {
    // Must stay the first member: the guards below are initialised in declaration order and take
    // their paths from it. Destruction runs in reverse, so the variables are put back before the
    // fake goes.
    support::FakeExporter fake;
    EnvGuard mode;
    EnvGuard game{"FAKE_EXPORTER_GAME", fake.game().string()};
    EnvGuard source{"FAKE_EXPORTER_SOURCE", support::DEMO_EXPORT.string()};
    EnvGuard record{"FAKE_EXPORTER_RECORD", fake.record().string()};
    // Set to something other than utf-8 on purpose, so a test can tell that the child gets its own
    // value and does not inherit this one.
    EnvGuard encoding{"PYTHONIOENCODING", "latin-1"};
    explicit FakeRun(std::string_view run_mode) : mode("FAKE_EXPORTER_MODE", run_mode) {}
};

TEST(ExporterRuns, AFullImportEndsWithItsSummaryNotesFailuresAndExport) {
    FakeRun run("full");
    const setup::ImportJob job;
    // Called directly, the search is over when it returns, so the status can be checked without
    // waiting.
    setup::search_worker(job, run.fake.exporter(), std::nullopt);
    ASSERT_EQ(setup::import_status_snapshot(job), setup::ImportStatus{setup::Found{run.fake.game()}});

    setup::start_import(job, run.fake.exporter(), run.fake.game());
    const auto record = wait_for_finish(job);
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(record.status, setup::ImportStatus{(setup::Finished{"done: 3 steps", true})});
    EXPECT_EQ(record.notes, (std::vector<std::string>{"Read anyway, adjusted to this game version: weapons.json",
                                                      "Might show a few wrong values: bots"}));
    EXPECT_EQ(record.failures, (std::vector<std::string>{"Reading the game files", "Sounds"}));
    EXPECT_EQ(import_child(job), std::nullopt);

    // One entry per launch of the fake, in order: the search first, then the import.
    const auto runs = run.fake.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]["args"], (nlohmann::json{"--find"}));
    EXPECT_EQ(runs[1]["argv0"], "scripts/setup.py");
    EXPECT_EQ(runs[1]["args"], (nlohmann::json{"--game", run.fake.game().string()}));
    for (const auto& entry : runs) {
        // The child reports its folder with links resolved, so the expected path is made canonical
        // before comparing.
        EXPECT_EQ(std::filesystem::path(entry["cwd"].get<std::string>()), std::filesystem::canonical(run.fake.exporter()));
        // The child's own encoding whatever the game's environment says; the rest passes through.
        EXPECT_EQ(entry["env"]["PYTHONIOENCODING"], "utf-8");
        EXPECT_EQ(entry["env"]["FAKE_EXPORTER_MODE"], "full");
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(run.fake.exporter() / "private/export/sounds/index.json"));
    EXPECT_EQ(support::read_text(run.fake.exporter() / "private/game_build.txt"), "fake build 123456\n");
}

TEST(ExporterRuns, AFailedImportTakesTheTracebacksLastLine) {
    FakeRun run("fail");
    const setup::ImportJob job;
    setup::start_import(job, run.fake.exporter(), run.fake.game());
    const auto record = wait_for_finish(job);
    // The summary is the final line of the error output, which names the exception, and ok is
    // false.
    EXPECT_EQ(record.status, setup::ImportStatus{(setup::Finished{"ValueError: the maps could not be read", false})});
    EXPECT_EQ(import_child(job), std::nullopt);
}

TEST(ExporterRuns, InvalidTextAndOverlongLinesAreReadThrough) {
    FakeRun run("garbage");
    const setup::ImportJob job;
    setup::start_import(job, run.fake.exporter(), run.fake.game());
    const auto record = wait_for_finish(job);
    EXPECT_EQ(record.status, setup::ImportStatus{(setup::Finished{"done: garbage read", true})});
    // Undecodable bytes become U+FFFD and the text around them survives: here one after caf and
    // two before maps. The run still counts as successful.
    EXPECT_EQ(record.failures, std::vector<std::string>{"caf\uFFFD \uFFFD\uFFFD maps"});
}

TEST(ExporterRuns, ASlowImportIsEndedWithItsChildrenAtExit) {
    FakeRun run("slow");
    const setup::ImportJob job;
    // Held by pointer so that the test decides when the destructor, which does the exit clean-up,
    // runs.
    auto stop = std::make_unique<setup::StopImportOnExit>(job);
    setup::start_import(job, run.fake.exporter(), run.fake.game());
    // The fake has to reach this step before its process ids are read from the file; reading
    // earlier could find no file or half of it.
    wait_for(job, [](const auto& record) { return record.status == setup::ImportStatus{setup::Running{"Waiting", 1, 2}}; });
    std::ifstream pids(run.fake.exporter() / "pids.txt");
    int child = 0;
    int grandchild = 0;
    pids >> child >> grandchild;
    // The record names the exporter's keeper, which started it.
    ASSERT_EQ(import_child(job), static_cast<std::uint32_t>(support::parent_of(child)));
    // Checked before the clean-up, or the later check that the grandchild ends could pass for a
    // process that was never there.
    ASSERT_TRUE(support::process_running(grandchild));

    // Runs the exit clean-up while the import is still waiting. Both the exporter and the process
    // it started must end, not just the direct child.
    stop.reset();
    EXPECT_TRUE(support::ends_soon(child));
    EXPECT_TRUE(support::ends_soon(grandchild));
    const auto record = wait_for_finish(job);
    // An import that was ended from outside still reaches Finished, as a failure, so a waiting
    // screen is not left in Running.
    EXPECT_EQ(std::get<setup::Finished>(record.status).ok, false);
    EXPECT_EQ(import_child(job), std::nullopt);
}

TEST(ExporterRuns, AnImportStartedAfterTheExitCleanUpIsEndedAtOnce) {
    FakeRun run("full");
    const setup::ImportJob job;
    // The clean-up comes first here, with nothing to end yet. The job must remember it, so that a
    // worker arriving late does not leave an exporter running after the game.
    setup::stop_import_on_exit(*job.shared);
    setup::import_worker(job, run.fake.exporter(), run.fake.game());
    EXPECT_EQ(std::get<setup::Finished>(setup::import_status_snapshot(job)).ok, false);
    EXPECT_EQ(import_child(job), std::nullopt);
    // The full mode writes this note when it completes, so its absence shows that the import did
    // not get to its end.
    EXPECT_FALSE(std::filesystem::exists(run.fake.exporter() / "private/game_build.txt"));
}

TEST(ExporterRuns, AFinishedImportLeavesNothingToEnd) {
    FakeRun run("full");
    const setup::ImportJob job;
    setup::StopImportOnExit stop(job);
    setup::import_worker(job, run.fake.exporter(), run.fake.game());
    EXPECT_EQ(import_child(job), std::nullopt);
    // import_child has already released the mutex when it returned, so taking it again here does
    // not deadlock.
    const std::lock_guard lock(job.shared->mutex);
    EXPECT_TRUE(job.shared->record.search_pids.empty());
}

struct SearchCase {
    const char* name;
    const char* folder;  // "@" is the fake game, "" an automatic search
    bool game_known;     // whether the automatic search finds the game
    bool found;
    const char* reason;  // of NotFound; "@" stands for the folder
};

class Search : public testing::TestWithParam<SearchCase> {};

TEST_P(Search, ReportsTheFolderOrWhyNot) {
    FakeRun run("full");
    // Without this variable the fake's automatic search has no game to report.
    if (!GetParam().game_known) run.game.set(std::nullopt);
    const setup::ImportJob job;
    std::optional<std::filesystem::path> folder;
    // An empty folder text matches neither branch and leaves folder unset, which asks for the
    // automatic search.
    if (std::string_view(GetParam().folder) == "@") folder = run.fake.game();
    else if (*GetParam().folder) folder = run.fake.root() / GetParam().folder;
    setup::search_worker(job, run.fake.exporter(), folder);
    if (GetParam().found) {
        EXPECT_EQ(setup::import_status_snapshot(job), setup::ImportStatus{setup::Found{run.fake.game()}});
        return;
    }
    // The folder is dereferenced only for a case with a reason, so such a case must also name a
    // folder. An automatic search that finds nothing gives an empty reason.
    const std::string reason = *GetParam().reason ? folder->string() + " is not a Tarnwick install." : "";
    EXPECT_EQ(setup::import_status_snapshot(job), setup::ImportStatus{setup::NotFound{reason}});
}

// GivenGame hides the game from the automatic search, so finding it proves that the given folder
// was used. GivenOtherFolder does the reverse: the game could be found automatically, yet the
// wrong folder must be reported and not silently replaced.
INSTANTIATE_TEST_SUITE_P(Cases, Search,
                         testing::Values(SearchCase{"Automatic", "", true, true, ""},
                                         SearchCase{"AutomaticNothing", "", false, false, ""},
                                         SearchCase{"GivenGame", "@", false, true, ""},
                                         SearchCase{"GivenOtherFolder", "elsewhere", true, false, "@"}),
                         support::CaseName{});

TEST(ExporterRuns, AFolderThatLooksLikeAnOptionGoesAsAnAbsolutePath) {
    FakeRun run("full");
    const support::WorkingDirGuard here(run.fake.root());
    const setup::ImportJob job;
    // Passed on as it is, -x would read as an option of the script. Made absolute it starts with a
    // slash, so it can only be a path.
    setup::search_worker(job, run.fake.exporter(), std::filesystem::path("-x"));
    const auto runs = run.fake.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["args"], (nlohmann::json{"--find", (std::filesystem::current_path() / "-x").string()}));
}

struct ArgumentCase {
    const char* name;
    const char* folder;
    bool absolute;
};

class FolderArgument : public testing::TestWithParam<ArgumentCase> {};

TEST_P(FolderArgument, KeepsFoldersThatCannotReadAsOptions) {
    // The expected text is built from the current folder: -games becomes that folder followed by
    // /-games, while my-games stays unchanged because its dash is not in front.
    const auto expected = GetParam().absolute ? (std::filesystem::current_path() / GetParam().folder).string() : GetParam().folder;
    EXPECT_EQ(setup::folder_argument(GetParam().folder), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderArgument,
                         testing::Values(ArgumentCase{"Absolute", "/games/Tarnwick", false},
                                         ArgumentCase{"Relative", "games/Tarnwick", false},
                                         ArgumentCase{"Dash", "-games", true},
                                         ArgumentCase{"DoubleDash", "--game", true},
                                         ArgumentCase{"DashInside", "my-games", false}),
                         support::CaseName{});

// A folder of fake interpreters for the probe: shell scripts that print a version.
struct FakePythons {
    support::TempFolder folder;
    void add(const std::string& name, const std::string& script) const {
        const auto path = folder.write("bin/" + name, "#!/bin/sh\n" + script + "\n");
        // The probe starts the script as a program, so it needs the execute permission, which a
        // newly written file lacks.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::filesystem::path bin() const { return folder.path() / "bin"; }
};

struct ProbeCase {
    const char* name;
    const char* script;
    bool passes;
};

class Probe : public testing::TestWithParam<ProbeCase> {};

TEST_P(Probe, PassesOnlyAWorkingPython3) {
    FakePythons pythons;
    pythons.add("python3", GetParam().script);
    const setup::Environment env{{"PATH", pythons.bin().string()}};
    // The time limit is what ends the NeverAnswers case, whose script would sleep for 300 seconds.
    EXPECT_EQ(setup::probe_python({pythons.bin() / "python3", {}}, env, std::chrono::milliseconds(500)),
              GetParam().passes);
}

// The version may come on either output stream, but the exit code must be zero and the major
// version 3. NeverAnswers uses exec so that the sleep takes over the shell's process and no second
// one is left behind; its full path is needed because PATH holds just the fake folder.
INSTANTIATE_TEST_SUITE_P(Cases, Probe,
                         testing::Values(ProbeCase{"OnOutput", "echo 'Python 3.11.2'", true},
                                         ProbeCase{"OnErrorOnly", "echo 'Python 3.11.2' >&2", true},
                                         ProbeCase{"Python2", "echo 'Python 2.7.18'", false},
                                         ProbeCase{"FailingExit", "echo 'Python 3.11.2'; exit 1", false},
                                         ProbeCase{"Silent", "exit 0", false},
                                         ProbeCase{"AsksForTheVersion", "[ \"$1\" = --version ] && echo 'Python 3.9'", true},
                                         ProbeCase{"NeverAnswers", "exec /bin/sleep 300", false}),
                         support::CaseName{});

TEST(ExporterRuns, NoPython3OnThePathGivesNoPythonForSearchAndImport) {
    FakeRun run("full");
    FakePythons pythons;
    // Two ways to fail: python answers with version 2, and python3 exists but exits with 127, as a
    // shell does for a command it cannot find.
    pythons.add("python", "echo 'Python 2.7.18'");
    pythons.add("python3", "exit 127");
    const EnvGuard path("PATH", pythons.bin().string());
    const setup::ImportJob job;
    setup::search_worker(job, run.fake.exporter(), std::nullopt);
    EXPECT_EQ(setup::import_status_snapshot(job), setup::ImportStatus{setup::NoPython{}});
    setup::start_import(job, run.fake.exporter(), run.fake.game());
    const auto record = wait_for(job, [](const auto& r) { return std::holds_alternative<setup::NoPython>(r.status); });
    EXPECT_EQ(record.status, setup::ImportStatus{setup::NoPython{}});
    // The exporter must not have been launched at all, neither for the search nor for the import.
    EXPECT_TRUE(run.fake.runs().empty());
}

TEST(ExporterRuns, APythonInARelativePathEntryIsNeverTaken) {
    FakePythons pythons;
    pythons.add("python3", "echo 'Python 3.11.2'");
    const support::WorkingDirGuard here(pythons.folder.path());
    // Three entries that depend on the current folder: bin, an empty one, which means the current
    // folder, and a dot. Seen from here bin does hold a working python3, so finding nothing shows
    // that the entry was skipped and not merely empty.
    const setup::Environment env{{"PATH", "bin::."}};
    EXPECT_EQ(setup::find_python(pythons.folder.path(), env), std::nullopt);
}

TEST(ExporterRuns, TheInterpreterBesideTheExporterComesFirst) {
    FakePythons pythons;
    pythons.add("python3", "echo 'Python 3.11.2'");
    const support::TempFolder exporter;
    // This one is not on PATH; it is found by its place under the exporter's folder. Both
    // interpreters work, so the order of the search alone decides.
    const auto shipped = exporter.write("python/bin/python3", "#!/bin/sh\necho 'Python 3.12.0'\n");
    std::filesystem::permissions(shipped, std::filesystem::perms::owner_all);
    const setup::Environment env{{"PATH", pythons.bin().string()}};
    EXPECT_EQ(setup::find_python(exporter.path(), env), (setup::PythonCommand{shipped, {}}));
    // With the shipped interpreter gone, the same call has to fall back to the one on PATH.
    std::filesystem::remove(shipped);
    EXPECT_EQ(setup::find_python(exporter.path(), env), (setup::PythonCommand{pythons.bin() / "python3", {}}));
}

TEST(ExporterRuns, AWorkerThatCannotStartFinishesTheRunAsFailed) {
    const setup::ImportJob job;
    const setup::Finished failed{"could not start worker", false};
    setup::start_import(job, "/nonexistent", "/games", never_starts);
    EXPECT_EQ(setup::import_status_snapshot(job), setup::ImportStatus{failed});
    setup::start_search(job, "/nonexistent", std::nullopt, never_starts);
    EXPECT_EQ(setup::import_status_snapshot(job), setup::ImportStatus{failed});
    // The dialog is cancelled, which leads to a search, and that search cannot start either. The
    // failure must show in the status, as it does for the two direct starts.
    setup::choose_folder(job, "/nonexistent", [](std::string_view) { return std::nullopt; }, never_starts);
    EXPECT_EQ(setup::import_status_snapshot(job), setup::ImportStatus{failed});
}

TEST(ExporterRuns, ACancelledFolderDialogSearchesAutomatically) {
    FakeRun run("full");
    const setup::ImportJob job;
    std::string asked;
    setup::choose_folder(job, run.fake.exporter(), [&](std::string_view title) {
        // Copied into a string, because the view may not outlive the call.
        asked = title;
        return std::optional<std::filesystem::path>{};
    });
    const auto record = wait_for(job, [](const auto& r) { return std::holds_alternative<setup::Found>(r.status); });
    EXPECT_EQ(record.status, setup::ImportStatus{setup::Found{run.fake.game()}});
    EXPECT_EQ(asked, "The Tarnwick folder");
    // No folder follows --find, so the cancelled dialog was not turned into an empty path.
    EXPECT_EQ(run.fake.runs().at(0)["args"], (nlohmann::json{"--find"}));
}

TEST(ExporterRuns, ANewStartClearsTheListsOfTheLastImport) {
    const setup::ImportJob job;
    {
        // The inner block releases the lock before the calls below use the same record.
        const std::lock_guard lock(job.shared->mutex);
        job.shared->record.notes = {"old"};
        job.shared->record.failures = {"old"};
    }
    // The worker does not start, so the lists can only have been emptied by the start itself.
    setup::start_import(job, "/nonexistent", "/games", never_starts);
    const auto record = setup::import_snapshot(job);
    EXPECT_TRUE(record.notes.empty());
    EXPECT_TRUE(record.failures.empty());
}

}  // namespace
