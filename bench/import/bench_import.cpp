// An import of 100,000 protocol lines through the import job (the exporter run with both pipes
// read, every line parsed into the shared state) against the same fake exporter started by the
// same interpreter writing the same lines to /dev/null: the floor is what Python alone needs to
// produce them. The version probe before an import is a fixed cost of its own (one interpreter
// start), timed beside them.
// Goal: at most 1.1 times the floor; both sides must have seen the exporter end well after all
// 100,000 lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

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

void BM_ExporterToDevNull(benchmark::State& state) {
    const auto env = core::env().snapshot();
    const auto python = setup::find_python(fake().exporter(), env);
    if (!python) return state.SkipWithError("no Python 3");
    auto sink_env = env;
    sink_env.emplace_back("FAKE_EXPORTER_SINK", "/dev/null");
    const auto command = setup::python_command(*python, fake().exporter(), sink_env, {"--game", fake().root.string()});
    bool ok = false;
    for (auto _ : state) {
        const auto run = process::run_to_end(command);
        ok = run && run->exit && run->exit->success();
    }
    bench::work_ledger().record(goal_name, "floor", work(ok, line_count));
}
BENCHMARK(BM_ExporterToDevNull)->Iterations(1)->Repetitions(9)->UseRealTime()->ReportAggregatesOnly(true);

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
                                                 .floor_name = "the fake exporter writing them to /dev/null",
                                                 .floor = reporter.time("BM_ExporterToDevNull", benchmark::kMillisecond),
                                                 .target = bench::Target::RatioAtMost,
                                                 .limit = 1.1});
    return bench::finish(reporter, figures);
}
