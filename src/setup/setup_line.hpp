#pragma once
// The exporter's output protocol: each line of an import's standard output becomes progress, a
// note, a failed step or the final summary in the shared import state. Lines it does not name
// are ignored, so the exporter may print anything else.
//   [3/10] Exporting maps    progress: Running with that label, done 3 of 10
//   [setup] Reading files    Running with that label, no count
//   done: 42 files           the summary (the whole line; the last one wins)
//   adjusted: / unsure: / unreadable: <text>    a note
//   FAILED ...               the current step's label joins the failures
#include <string>
#include <string_view>

#include "setup/import_job.hpp"

namespace setup {

// Applies one line (without its line ending) under the job's lock; summary is the import's own
// summary text.
void parse_setup_line(const ImportJob& job, std::string_view line, std::string& summary);

// The bar's fill in per cent for Running's counts: (done - 1) of total, so the step being worked
// on is not counted yet; 0 without a total, never beyond 100.
float progress_percent(std::uint64_t done, std::uint64_t total);

}  // namespace setup
