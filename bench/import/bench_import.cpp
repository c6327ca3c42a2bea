// An import of 100,000 protocol lines through the import job (the exporter run with both pipes
// read, every line parsed into the shared state) against the same fake exporter started by the
// same interpreter writing the same lines into the same pipe, which a plain loop reads and drops:
// the floor is what Python needs to produce them and the pipe to carry them. The version probe before an import is a fixed cost of its own (one interpreter
// start), timed beside them.
// Goal: at most 1.1 times the floor; both sides must have seen the exporter end well after all
// 100,000 lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/core/env.hpp"
#include "engine/process/process.hpp"
#include "setup/exporter_runs.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"

namespace {

using namespace quill;

constexpr int line_count = 100'000;
constexpr const char* goal_name = "an import of 100,000 lines";

// The fake exporter in a folder of its own, in lines mode.
struct FakeExporter {
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("quill-bench-import-" + std::to_string(::getpid()));
    FakeExporter() {
        std::filesystem::create_directories(root / "exporter/scripts");
        std::filesystem::copy_file(std::filesystem::path(QUILL_SOURCE_DIR) / "tests/fixtures/fake_exporter/scripts/setup.py",
                                   root / "exporter/scripts/setup.py", std::filesystem::copy_options::overwrite_existing);
        core::env().set("FAKE_EXPORTER_MODE", "lines");
        core::env().set("FAKE_EXPORTER_LINES", std::to_string(line_count));
    }
    ~FakeExporter() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path exporter() const { return root / "exporter"; }
};

FakeExporter& fake() {
    static FakeExporter folder;
    return folder;
}

std::string work(bool ok, std::uint64_t lines) { return (ok ? "ended well after " : "failed after ") + std::to_string(lines) + " lines"; }

// Reads the pipe to its end in plain blocking reads; the lines it carried, counted. After a short
// read it pauses a moment, as the import does, so that an exporter flushing every line is not
// woken for each one.
std::uint64_t read_and_drop(int pipe) {
    char chunk[65536];
    std::uint64_t lines = 0;
    for (ssize_t got; (got = ::read(pipe, chunk, sizeof chunk)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        lines += static_cast<std::uint64_t>(std::count(chunk, chunk + got, '\n'));
        if (static_cast<std::size_t>(got) < sizeof chunk) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return lines;
}

void BM_ExporterIntoAPipe(benchmark::State& state) {
    const auto env = core::env().snapshot();
    const auto python = setup::find_python(fake().exporter(), env);
    if (!python) return state.SkipWithError("no Python 3");
    const auto command = setup::python_command(*python, fake().exporter(), env, {"--game", fake().root.string()});
    bool ok = false;
    std::uint64_t protocol_lines = 0;
    for (auto _ : state) {
        auto child = process::spawn(command);
        if (!child) return state.SkipWithError(child.error().c_str());
        // The last line is the exporter's summary, not one of the protocol lines.
        protocol_lines = read_and_drop(child->out()) - 1;
        read_and_drop(child->err());
        const auto exit = process::wait_for_exit(*child);
        process::collect(*child);
        ok = exit && exit->success();
    }
    bench::work_ledger().record(goal_name, "floor", work(ok, protocol_lines));
}
BENCHMARK(BM_ExporterIntoAPipe)->Iterations(1)->Repetitions(9)->UseRealTime()->ReportAggregatesOnly(true);

void BM_ImportThroughTheJob(benchmark::State& state) {
    const auto env = core::env().snapshot();
    const auto python = setup::find_python(fake().exporter(), env);
    if (!python) return state.SkipWithError("no Python 3");
    setup::ImportRecord record;
    for (auto _ : state) {
        const setup::ImportJob job;
        setup::run_import(job, *python, fake().exporter(), fake().root, env);
        record = setup::import_snapshot(job);
    }
    const auto* finished = std::get_if<setup::Finished>(&record.status);
    const bool ok = finished && finished->ok && finished->summary == "done: " + std::to_string(line_count) + " lines";
    bench::work_ledger().record(goal_name, "ours", work(ok, ok ? line_count : 0));
}
BENCHMARK(BM_ImportThroughTheJob)->Iterations(1)->Repetitions(9)->UseRealTime()->ReportAggregatesOnly(true);

void BM_PythonProbe(benchmark::State& state) {
    const auto env = core::env().snapshot();
    for (auto _ : state) benchmark::DoNotOptimize(setup::find_python(fake().exporter(), env));
}
BENCHMARK(BM_PythonProbe)->Iterations(1)->Repetitions(9)->UseRealTime()->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    bench::MedianReporter reporter;
    fake();  // before any run takes its snapshot of the environment, which must hold the exporter's mode
    bench::run_interleaved(argc, argv, reporter);
    const bool figures = bench::print_goal_line({.name = goal_name,
                                                 .unit = "ms",
                                                 .ours = reporter.time("BM_ImportThroughTheJob", benchmark::kMillisecond),
                                                 .floor_name = "the fake exporter writing them into a pipe read and dropped",
                                                 .floor = reporter.time("BM_ExporterIntoAPipe", benchmark::kMillisecond),
                                                 .target = bench::Target::RatioAtMost,
                                                 .limit = 1.1});
    return bench::finish(reporter, figures);
}
