#pragma once
// Google Benchmark runs whose repetitions are shuffled together, so that our side and its floor
// take turns under whatever load the machine has, and whose medians the goal lines read.
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

// The console table of the medians, each benchmark's median aggregate also kept by name
// ("function" or "function/args").
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter();
    void ReportRuns(const std::vector<Run>& runs) override;
    // Median real time per iteration in `unit`; NaN when the benchmark did not run.
    double time(const std::string& name, benchmark::TimeUnit unit) const;
    // Median CPU time of the benchmark's thread per iteration, likewise: for work that runs on
    // that thread alone, what the machine's other processes take from it does not count.
    double cpu_time(const std::string& name, benchmark::TimeUnit unit) const;
    // Median of a counter as reported; NaN when absent.
    double counter(const std::string& name, const std::string& counter) const;
    bool any_error() const { return any_error_; }

private:
    // A median's time per iteration in `unit`, as one of Run's adjusted times gives it.
    double median_in(const std::string& name, benchmark::TimeUnit unit, double (Run::*adjusted)() const) const;

    std::map<std::string, Run> medians_;
    bool any_error_ = false;
};

// Initialises Google Benchmark with random interleaving of repetitions (unless the command line
// says otherwise) and runs every registered benchmark into `reporter`.
void run_interleaved(int argc, char** argv, MedianReporter& reporter);

// The program's exit code: 1, with the reason printed, when a benchmark failed, a goal line had no
// figures or the sides of a goal did different work.
int finish(const MedianReporter& reporter, bool figures);

}  // namespace bench
