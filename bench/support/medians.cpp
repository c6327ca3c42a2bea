/*
 * Runs the registered benchmarks and keeps their median aggregates for later lookup.
 * run_interleaved drives Google Benchmark, which hands finished runs to ReportRuns; that fills the
 * map the time and counter getters read. The getters therefore give NaN until run_interleaved has
 * returned, and finish comes last because it shuts the library down.
 */
#include "support/medians.hpp"

#include "support/work_ledger.hpp"

#include <cstdio>
#include <limits>

#include <unistd.h>

namespace bench {

namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

// Leaves out suffixes such as "/repeats:9" that the full benchmark name carries, so callers look
// up plain "BM_PlaySound".
std::string run_key(const benchmark::BenchmarkReporter::Run& run) {
    return run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
}

}  // namespace

// Colours only on a terminal: elsewhere the table would leave escape codes in logs.
MedianReporter::MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

void MedianReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred) {
            any_error_ = true;
            std::fprintf(stderr, "benchmark %s failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
        }
        // The library computes aggregates only for repeated benchmarks, so one run a single time
        // gets no entry here and reads as NaN.
        if (run.aggregate_name == "median") medians_[run_key(run)] = run;
    }
    // Only the medians go to the table: means, deviations and single repetitions are noise here.
    std::vector<Run> shown;
    for (const Run& run : runs)
        if (run.aggregate_name == "median" || run.error_occurred) shown.push_back(run);
    // A batch with neither a median nor an error is printed whole rather than as an empty table.
    ConsoleReporter::ReportRuns(shown.empty() ? runs : shown);
}

double MedianReporter::median_in(const std::string& name, benchmark::TimeUnit unit, double (Run::*adjusted)() const) const {
    const auto found = medians_.find(name);
    if (found == medians_.end()) return missing;
    const Run& run = found->second;
    // The multiplier is the number of units in a second: a median of 2500000 ns becomes 2500000 /
    // 1e9 * 1e6 = 2500 us.
    return (run.*adjusted)() / benchmark::GetTimeUnitMultiplier(run.time_unit) * benchmark::GetTimeUnitMultiplier(unit);
}

double MedianReporter::time(const std::string& name, benchmark::TimeUnit unit) const {
    return median_in(name, unit, &Run::GetAdjustedRealTime);
}

double MedianReporter::cpu_time(const std::string& name, benchmark::TimeUnit unit) const {
    return median_in(name, unit, &Run::GetAdjustedCPUTime);
}

double MedianReporter::counter(const std::string& name, const std::string& counter) const {
    const auto found = medians_.find(name);
    if (found == medians_.end()) return missing;
    const auto value = found->second.counters.find(counter);
    return value == found->second.counters.end() ? missing : value->second.value;
}

void run_interleaved(int argc, char** argv, MedianReporter& reporter) {
    // Our flag goes first, so a flag given on the command line still wins.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave);
    int count = static_cast<int>(args.size());
    // The terminating null follows argv's convention and is added after count is taken, so it is
    // not parsed as an argument.
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

int finish(const MedianReporter& reporter, bool figures) {
    // Taken up front so that the ledger's check runs even when another failure already decides the
    // exit code.
    const bool same = work_ledger().all_same();
    if (reporter.any_error()) std::printf("FAILED: a benchmark reported an error\n");
    if (!figures) std::printf("FAILED: a goal line has no figures\n");
    benchmark::Shutdown();
    // A missed goal alone still exits with 0, since print_goal_line returns true whenever its
    // figures exist.
    return same && figures && !reporter.any_error() ? 0 : 1;
}

}  // namespace bench
