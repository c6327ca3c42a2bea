#pragma once
// Runs of the exporter (Python 3 scripts in the exporter folder, entry scripts/setup.py) on
// worker threads that write what they find into the shared import state, so no frame waits for
// Python:
//   search   python scripts/setup.py --find [folder]   prints the game folder, exit 0
//   import   python scripts/setup.py --game <folder>   the output protocol (setup_line.hpp), exit 0
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/process/process.hpp"
#include "setup/import_job.hpp"
#include "shell/engine.hpp"

namespace setup {

using Environment = std::vector<std::pair<std::string, std::string>>;

// A Python interpreter that answered the version probe: the program and the arguments that go
// before the script.
struct PythonCommand {
    std::filesystem::path program;
    std::vector<std::string> args;
    friend bool operator==(const PythonCommand&, const PythonCommand&) = default;
};

// One interpreter to try: a path inside the exporter folder, or a name looked up on PATH.
struct PythonCandidate {
    std::string_view program;
    bool in_exporter_folder = false;
    std::string_view arg{};  // an argument before the script, when any
};

// In this order: the interpreter shipped beside the exporter, the launcher with -3, python, python3.
extern const std::vector<PythonCandidate> PYTHON_CANDIDATES;

// A probe that has not answered by then counts as failed (and is ended).
inline constexpr std::chrono::seconds PROBE_TIMEOUT{15};

// The candidate as a command when its program can be found (a name only on the absolute entries
// of the environment's PATH).
std::optional<PythonCommand> resolve_candidate(const PythonCandidate& candidate, const std::filesystem::path& exporter,
                                               const Environment& env);

// Passes when "<command> --version" could start, exited with 0 before the timeout and printed
// "Python 3" on either stream.
bool probe_python(const PythonCommand& command, const Environment& env,
                  std::chrono::milliseconds timeout = PROBE_TIMEOUT);

// The first candidate that passes the probe; tried anew on every call.
std::optional<PythonCommand> find_python(const std::filesystem::path& exporter, const Environment& env);

// The exporter's command line: the interpreter, scripts/setup.py, then the run's arguments; run
// in the exporter folder with the environment plus PYTHONIOENCODING=utf-8.
process::Command python_command(const PythonCommand& python, const std::filesystem::path& exporter,
                                       const Environment& env, std::vector<std::string> run_args);

// A folder as the exporter's argument: one whose text starts with "-" goes as an absolute path,
// so it cannot read as an option.
std::string folder_argument(const std::filesystem::path& folder);

// Starts a detached thread running body; false when the system could not create one.
using WorkerStarter = std::function<bool(std::string name, std::function<void()> body)>;
bool start_detached_worker(std::string name, std::function<void()> body);

// The status a worker that could not be started leaves.
inline constexpr std::string_view WORKER_NOT_STARTED = "could not start worker";

// Bodies of the workers, run on the calling thread (tests call them directly).
void search_worker(const ImportJob& job, const std::filesystem::path& exporter,
                   const std::optional<std::filesystem::path>& folder);
void import_worker(const ImportJob& job, const std::filesystem::path& exporter, const std::filesystem::path& game);
// The import after the probe: the exporter run with that interpreter, its lines into the state,
// then Finished.
void run_import(const ImportJob& job, const PythonCommand& python, const std::filesystem::path& exporter,
                const std::filesystem::path& game, const Environment& env);

// Searching, then a worker searching in the folder (automatically without one). Returns at once.
void start_search(const ImportJob& job, const std::filesystem::path& exporter,
                  std::optional<std::filesystem::path> folder, const WorkerStarter& start = start_detached_worker);
// Running "starting" 0/0 with the lists emptied, then a worker importing the game folder.
void start_import(const ImportJob& job, const std::filesystem::path& exporter, std::filesystem::path game,
                  const WorkerStarter& start = start_detached_worker);

// The folder dialog: a folder, or none when cancelled.
using FolderPicker = std::function<std::optional<std::filesystem::path>(std::string_view title)>;
inline constexpr std::string_view FOLDER_DIALOG_TITLE = "The Tarnwick folder";

// Searching at once, then a worker that asks the picker and searches in the chosen folder, or
// automatically when the dialog was cancelled.
void choose_folder(const ImportJob& job, const std::filesystem::path& exporter, FolderPicker picker,
                   const WorkerStarter& start = start_detached_worker);

}  // namespace setup
