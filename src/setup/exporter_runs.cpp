/*
 * Finds a working Python and runs the exporter's script with it, on detached workers that report
 * through the shared ImportJob. The start functions and choose_folder set a first status and
 * launch a worker; the worker takes one environment snapshot, probes the interpreters and runs the
 * script. Each script run is held by a TrackedChild, which keeps its process id in the shared
 * record so that quitting can end it. The record is guarded by its mutex, and a worker's last act
 * is to set a closing status.
 */
#include "setup/exporter_runs.hpp"

#include <algorithm>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/text.hpp"
#include "engine/core/thread.hpp"
#include "setup/setup_line.hpp"
#include "shell/engine.hpp"

namespace setup {
namespace {

#ifdef _WIN32
constexpr std::string_view SHIPPED_PYTHON = "python/python.exe";
#else
constexpr std::string_view SHIPPED_PYTHON = "python/bin/python3";
#endif

// Relative, so it resolves only because python_command makes the exporter folder the working
// folder.
constexpr std::string_view ENTRY_SCRIPT = "scripts/setup.py";

// A missing variable gives an empty view. The result points into env, which must outlive it.
std::string_view value_of(const Environment& env, std::string_view name) {
    const auto it = std::find_if(env.begin(), env.end(), [&](const auto& entry) { return entry.first == name; });
    return it == env.end() ? std::string_view{} : std::string_view(it->second);
}

// Works on its own copy and removes earlier entries first, so the name occurs exactly once in the
// result.
Environment with_variable(Environment env, std::string_view name, std::string_view value) {
    std::erase_if(env, [&](const auto& entry) { return entry.first == name; });
    env.emplace_back(name, value);
    return env;
}

// Keeps the child's id where the exit clean-up finds it from its start until just before it is
// collected; the clean-up ends groups under the same lock, so it never signals a collected id. A
// child started after the clean-up ran (the game is quitting) is ended at once.
class TrackedChild {
public:
    using Slot = void (*)(ImportRecord&, std::optional<std::uint32_t>, std::uint32_t);

    // The stopped check and the recording share one lock: the clean-up either finds the id in the
    // record, or has set stopped before this looks.
    TrackedChild(const ImportJob& job, process::Child child, Slot slot) : job_(job), child_(std::move(child)), slot_(slot) {
        const std::lock_guard lock(job_.shared->mutex);
        if (job_.shared->record.stopped)
            process::end_tree(child_.id());
        else
            slot_(job_.shared->record, id(), id());
    }

    // A child dropped without finish() is ended and collected by its own end: its id goes first.
    ~TrackedChild() {
        // With id 0 there is no process left to take out of the record.
        if (child_.id() == 0) return;
        const std::lock_guard lock(job_.shared->mutex);
        slot_(job_.shared->record, std::nullopt, id());
    }
    TrackedChild(const TrackedChild&) = delete;
    TrackedChild& operator=(const TrackedChild&) = delete;

    process::Child& child() { return child_; }

    // The order matters: wait without collecting, clear the id under the lock, then collect. Once
    // collected, the system may give the same id to an unrelated process.
    std::optional<process::Exit> finish() {
        const auto exit = process::wait_for_exit(child_);
        {
            const std::lock_guard lock(job_.shared->mutex);
            slot_(job_.shared->record, std::nullopt, id());
        }
        process::collect(child_);
        return exit;
    }

private:
    std::uint32_t id() const { return static_cast<std::uint32_t>(child_.id()); }

    // Held by reference, so the job must outlive this object.
    const ImportJob& job_;
    process::Child child_;
    Slot slot_;
};

// Clears the id only when it is still this run's own. If the record already holds 200, the end of
// run 100 leaves 200 in place.
void import_slot(ImportRecord& record, std::optional<std::uint32_t> value, std::uint32_t id) {
    if (value || record.child_pid == id) record.child_pid = value;
}

// Searches can overlap, so their ids are kept in a list and each run removes just its own.
void search_slot(ImportRecord& record, std::optional<std::uint32_t> value, std::uint32_t id) {
    std::erase(record.search_pids, id);
    if (value) record.search_pids.push_back(*value);
}

// Gives the trimmed standard output of a search run, or nothing when the run could not start,
// failed or printed only blanks.
std::optional<std::string> found_folder(const ImportJob& job, process::Command command) {
    auto child = process::spawn(command);
    if (!child) return std::nullopt;
    TrackedChild tracked(job, std::move(*child), search_slot);
    std::string out;
    process::drain(tracked.child(), [&](process::Stream stream, std::string_view bytes) {
        // Past the limit the bytes are dropped but reading goes on, so the child does not block on
        // a full pipe. The size is tested before appending, so the last piece may go over the
        // limit.
        if (stream == process::Stream::Out && out.size() < process::LINE_LIMIT) out.append(bytes);
    });
    const auto exit = tracked.finish();
    auto folder = std::string(core::trim(core::decode_utf8_lossy(out)));
    if (!exit || !exit->success() || folder.empty()) return std::nullopt;
    return folder;
}

}  // namespace

const std::vector<PythonCandidate> PYTHON_CANDIDATES{
    {SHIPPED_PYTHON, true},
    {"py", false, "-3"},
    {"python"},
    {"python3"},
};

std::optional<PythonCommand> resolve_candidate(const PythonCandidate& candidate, const std::filesystem::path& exporter,
                                               const Environment& env) {
    std::vector<std::string> args;
    if (!candidate.arg.empty()) args.emplace_back(candidate.arg);
    // Not checked for existence here; a missing file shows up when the probe fails to start it.
    if (candidate.in_exporter_folder) return PythonCommand{exporter / candidate.program, std::move(args)};
    const auto found = process::find_on_path(candidate.program, value_of(env, "PATH"));
    if (!found) return std::nullopt;
    return PythonCommand{*found, std::move(args)};
}

bool probe_python(const PythonCommand& command, const Environment& env, std::chrono::milliseconds timeout) {
    auto args = command.args;
    args.emplace_back("--version");
    const auto run = process::run_to_end({command.program, std::move(args), {}, env}, process::after(timeout));
    if (!run || !run->exit || !run->exit->success()) return false;
    // Both streams are searched because older interpreters print their version on the error
    // stream. "Python 2.7.18" exits with 0 too, but is turned down here.
    return core::decode_utf8_lossy(run->out + run->err).find("Python 3") != std::string::npos;
}

// Four candidates at up to 15 seconds each can take about a minute, which is why this belongs on a
// worker.
std::optional<PythonCommand> find_python(const std::filesystem::path& exporter, const Environment& env) {
    for (const auto& candidate : PYTHON_CANDIDATES) {
        const auto command = resolve_candidate(candidate, exporter, env);
        if (command && probe_python(*command, env)) return command;
    }
    return std::nullopt;
}

// The interpreter's own arguments must come before the script: the launcher gives "-3
// scripts/setup.py --find". The encoding variable makes the script's output match the UTF-8
// decoding on this side.
process::Command python_command(const PythonCommand& python, const std::filesystem::path& exporter,
                                const Environment& env, std::vector<std::string> run_args) {
    auto args = python.args;
    args.emplace_back(ENTRY_SCRIPT);
    args.insert(args.end(), std::make_move_iterator(run_args.begin()), std::make_move_iterator(run_args.end()));
    return process::Command{python.program, std::move(args), exporter, with_variable(env, "PYTHONIOENCODING", "utf-8")};
}

std::string folder_argument(const std::filesystem::path& folder) {
    if (!folder.native().starts_with('-')) return folder.string();
    std::error_code ignored;
    return std::filesystem::absolute(folder, ignored).string();
}

// The thread is detached and nobody joins it, so the body must own everything it uses.
bool start_detached_worker(std::string name, std::function<void()> body) {
    try {
        core::spawn_thread(std::move(name), std::move(body)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Ends in NoPython, Found or NotFound. A run that fails counts as NotFound, whose text is empty
// when no folder was given.
void search_worker(const ImportJob& job, const std::filesystem::path& exporter,
                   const std::optional<std::filesystem::path>& folder) {
    const auto env = core::env().snapshot();
    const auto python = find_python(exporter, env);
    if (!python) return set_import_status(job, NoPython{});
    std::vector<std::string> args{"--find"};
    if (folder) args.push_back(folder_argument(*folder));
    if (auto found = found_folder(job, python_command(*python, exporter, env, std::move(args))))
        return set_import_status(job, Found{std::move(*found)});
    set_import_status(job, NotFound{folder ? fmt::format("{} is not a Tarnwick install.", folder->string()) : std::string{}});
}

void import_worker(const ImportJob& job, const std::filesystem::path& exporter, const std::filesystem::path& game) {
    const auto env = core::env().snapshot();
    const auto python = find_python(exporter, env);
    if (!python) return set_import_status(job, NoPython{});
    run_import(job, *python, exporter, game, env);
}

// Takes an interpreter that has already been probed and blocks until the exporter ends.
void run_import(const ImportJob& job, const PythonCommand& python, const std::filesystem::path& exporter,
                const std::filesystem::path& game, const Environment& env) {
    auto child = process::spawn(python_command(python, exporter, env, {"--game", folder_argument(game)}));
    if (!child) return set_import_status(job, Finished{fmt::format("could not start Python: {}", child.error()), false});
    TrackedChild tracked(job, std::move(*child), import_slot);
    std::string summary;
    std::string last_error_line;
    process::read_lines(tracked.child(), [&](process::Stream stream, std::string_view line) {
        if (stream == process::Stream::Out) return parse_setup_line(job, line, summary);
        // Only the last non-blank error line is kept; for a Python traceback that is the line
        // naming the exception.
        if (const auto trimmed = core::trim(line); !trimmed.empty()) last_error_line = trimmed;
    });
    const auto exit = tracked.finish();
    const bool ok = exit && exit->success();
    // A failed run shows its last error line when there is one; otherwise the summary stands, even
    // if empty.
    set_import_status(job, Finished{!ok && !last_error_line.empty() ? last_error_line : summary, ok});
}

void start_search(const ImportJob& job, const std::filesystem::path& exporter, std::optional<std::filesystem::path> folder,
                  const WorkerStarter& start) {
    // Set before the worker starts, or a quick worker's result could be overwritten by Searching.
    set_import_status(job, Searching{});
    if (!start("exporter search", [job, exporter, folder = std::move(folder)] { search_worker(job, exporter, folder); }))
        set_import_status(job, Finished{std::string(WORKER_NOT_STARTED), false});
}

void start_import(const ImportJob& job, const std::filesystem::path& exporter, std::filesystem::path game,
                  const WorkerStarter& start) {
    {
        // One lock covers the whole reset, so a reader holding it never sees the new status beside
        // the old run's notes.
        const std::lock_guard lock(job.shared->mutex);
        auto& record = job.shared->record;
        record.status = Running{"starting", 0, 0};
        record.notes.clear();
        record.failures.clear();
        record.earlier_notes = 0;
        record.earlier_failures = 0;
    }
    if (!start("exporter import", [job, exporter, game = std::move(game)] { import_worker(job, exporter, game); }))
        set_import_status(job, Finished{std::string(WORKER_NOT_STARTED), false});
}

void choose_folder(const ImportJob& job, const std::filesystem::path& exporter, FolderPicker picker,
                   const WorkerStarter& start) {
    set_import_status(job, Searching{});
    // The picker runs on the worker, so an open dialog does not hold up the caller.
    const auto ask = [job, exporter, picker = std::move(picker)] {
        search_worker(job, exporter, picker(FOLDER_DIALOG_TITLE));
    };
    if (!start("folder dialog", ask)) set_import_status(job, Finished{std::string(WORKER_NOT_STARTED), false});
}

}  // namespace setup
