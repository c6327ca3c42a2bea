#pragma once
// The import state that the import screen shares with the exporter's worker threads: one record
// behind one mutex, held through a shared handle so a worker keeps it alive after the screen is
// gone. Holders only copy or replace values under the lock; nothing is started or waited for
// while it is held.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace setup {

struct Searching {
    friend bool operator==(const Searching&, const Searching&) = default;
};
struct NoPython {
    friend bool operator==(const NoPython&, const NoPython&) = default;
};
struct NotFound {
    std::string reason;  // may be empty
    friend bool operator==(const NotFound&, const NotFound&) = default;
};
struct Found {
    std::filesystem::path folder;
    friend bool operator==(const Found&, const Found&) = default;
};
// The installed game changed since the last import.
struct Updated {
    std::filesystem::path folder;
    friend bool operator==(const Updated&, const Updated&) = default;
};
struct Running {
    std::string label;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    friend bool operator==(const Running&, const Running&) = default;
};
struct Finished {
    std::string summary;
    bool ok = false;
    friend bool operator==(const Finished&, const Finished&) = default;
};

using ImportStatus = std::variant<Searching, NoPython, NotFound, Found, Updated, Running, Finished>;

// The latest notes and skipped steps are kept, the earlier ones only counted, so the state and
// the screen stay small whatever an exporter prints.
inline constexpr std::size_t KEPT_NOTES = 12;
inline constexpr std::size_t KEPT_FAILURES = 12;

struct ImportRecord {
    ImportStatus status = Searching{};
    std::vector<std::string> notes{};     // the latest remarks of the running import, in arrival order
    std::vector<std::string> failures{};  // the latest labels of the steps that reported a failure
    // The running import's child and the running searches' children: set from their start until
    // just before they are collected, so their ids are still theirs whenever one is read here.
    std::optional<std::uint32_t> child_pid{};
    std::vector<std::uint32_t> search_pids{};
    // Set by stop_import_on_exit: a child that a worker starts later is ended at once.
    bool stopped = false;
    std::uint64_t earlier_notes = 0;     // notes that came before the kept ones
    std::uint64_t earlier_failures = 0;  // likewise for the failures
};

// Appends the entry, dropping the oldest beyond `kept` into the count of earlier ones.
void keep_latest(std::vector<std::string>& list, std::uint64_t& earlier, std::string entry, std::size_t kept);

struct ImportShared {
    std::mutex mutex;
    ImportRecord record;
};

// The resource: a fresh job is Searching with empty lists and no child.
struct ImportJob {
    std::shared_ptr<ImportShared> shared = std::make_shared<ImportShared>();
};

void set_import_status(const ImportJob& job, ImportStatus status);
ImportStatus import_status_snapshot(const ImportJob& job);
// Status, notes and failures as one consistent copy.
ImportRecord import_snapshot(const ImportJob& job);

// Ends, by force, the process trees of every exporter child the record names, taking the ids
// out, and marks the record stopped. The signals go out under the lock: a worker clears an id under the same lock before it
// collects the child, so an id read here is never one the system gave to another process.
void stop_import_on_exit(ImportShared& shared);

// The resource whose end runs stop_import_on_exit for the job it was made from: replacing it, and
// the world's end at exit, end an import still running.
class StopImportOnExit {
public:
    explicit StopImportOnExit(const ImportJob& job) : shared_(job.shared) {}
    ~StopImportOnExit();
    StopImportOnExit(StopImportOnExit&&) noexcept = default;
    StopImportOnExit& operator=(StopImportOnExit&& other) noexcept;
    StopImportOnExit(const StopImportOnExit&) = delete;
    StopImportOnExit& operator=(const StopImportOnExit&) = delete;

private:
    std::shared_ptr<ImportShared> shared_;
};

}  // namespace setup
