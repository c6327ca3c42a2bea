/*
 * Turns the exporter's text lines into changes of the import record that the screen reads. Each
 * line is trimmed and goes to the first form it matches: progress, summary, note or failure.
 * Failures depend on earlier lines, since a failed step is named by the label of the last progress
 * line.
 */
#include "setup/setup_line.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "engine/core/numbers.hpp"
#include "engine/core/text.hpp"
#include "shell/engine.hpp"

namespace setup {
namespace {

struct NotePrefix {
    std::string_view prefix;
    std::string_view note;  // the note's text with the rest of the line in place of {}
};

constexpr std::array NOTE_PREFIXES{
    NotePrefix{"adjusted: ", "Read anyway, adjusted to this game version: {}"},
    NotePrefix{"unsure: ", "Might show a few wrong values: {}"},
    NotePrefix{"unreadable: ", "Not readable in this game version: {}"},
};

// "[a/b] label" or "[setup] label" as the Running status it sets.
std::optional<Running> progress_line(std::string_view line) {
    if (!line.starts_with('[')) return std::nullopt;
    const auto inner = line.substr(1);
    // For "[3/10] Exporting maps" the inner text is "3/10] Exporting maps", so close is 4, the
    // bracket "3/10" and the label starts at 6.
    const auto close = inner.find("] ");
    if (close == std::string_view::npos) return std::nullopt;
    const auto bracket = inner.substr(0, close);
    std::string label(inner.substr(close + 2));
    if (const auto slash = bracket.find('/'); slash != std::string_view::npos) {
        const auto done = core::parse_u64(bracket.substr(0, slash));
        const auto total = core::parse_u64(bracket.substr(slash + 1));
        // If either count does not parse, the bracket still holds a slash, cannot equal "setup",
        // and the line gives nothing.
        if (done && total) return Running{std::move(label), *done, *total};
    }
    if (bracket == "setup") return Running{std::move(label), 0, 0};
    return std::nullopt;
}

}  // namespace

void parse_setup_line(const ImportJob& job, std::string_view line, std::string& summary) {
    const std::lock_guard lock(job.shared->mutex);
    auto& record = job.shared->record;
    const auto text = core::trim(line);
    if (text.empty()) return;
    // A bracketed line ends here even when it is not valid progress; the status then stays as it
    // was.
    if (text.starts_with('[')) {
        if (auto running = progress_line(text)) record.status = std::move(*running);
        return;
    }
    if (text.starts_with("done:")) {
        summary = text;
        return;
    }
    for (const auto& [prefix, note] : NOTE_PREFIXES) {
        if (!text.starts_with(prefix)) continue;
        // The note text is a loop variable, not a compile-time constant, so fmt needs it marked as
        // a runtime format.
        keep_latest(record.notes, record.earlier_notes, fmt::format(fmt::runtime(note), text.substr(prefix.size())), KEPT_NOTES);
        return;
    }
    if (text.starts_with("FAILED")) {
        if (const auto* running = std::get_if<Running>(&record.status))
            keep_latest(record.failures, record.earlier_failures, running->label, KEPT_FAILURES);
    }
}

float progress_percent(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return 0.0f;
    // Raising done to 1 first keeps 0 - 1 from wrapping around in unsigned arithmetic. Step 3 of
    // 10 gives 20; 12 of 10 would give 110 and is capped.
    const auto finished = static_cast<float>(std::max<std::uint64_t>(done, 1) - 1);
    return std::min(finished / static_cast<float>(total) * 100.0f, 100.0f);
}

}  // namespace setup
