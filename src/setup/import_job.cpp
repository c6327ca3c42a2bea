/*
 * Guards the import record that worker threads and the screen share: status changes go in and
 * copies come out, so no reference to the record outlives the lock. keep_latest takes no lock
 * itself. The destructor and move assignment of StopImportOnExit both end up in
 * stop_import_on_exit.
 */
#include "setup/import_job.hpp"

#include <utility>

#include "engine/process/process.hpp"
#include "shell/engine.hpp"

namespace setup {

void set_import_status(const ImportJob& job, ImportStatus status) {
    const std::lock_guard lock(job.shared->mutex);
    job.shared->record.status = std::move(status);
}

ImportStatus import_status_snapshot(const ImportJob& job) {
    const std::lock_guard lock(job.shared->mutex);
    return job.shared->record.status;
}

ImportRecord import_snapshot(const ImportJob& job) {
    const std::lock_guard lock(job.shared->mutex);
    const auto& record = job.shared->record;
    // The process ids stay out of the copy, since they can be relied on only under the lock.
    return ImportRecord{record.status,  record.notes,         record.failures,         std::nullopt, {},
                        record.stopped, record.earlier_notes, record.earlier_failures};
}

void keep_latest(std::vector<std::string>& list, std::uint64_t& earlier, std::string entry, std::size_t kept) {
    if (list.size() >= kept) {
        // With 12 entries and kept at 12 this drops 1, making room for the new entry; kept must be
        // at least 1.
        const auto dropped = list.size() - kept + 1;
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(dropped));
        earlier += dropped;
    }
    list.push_back(std::move(entry));
}

void stop_import_on_exit(ImportShared& shared) {
    const std::lock_guard lock(shared.mutex);
    auto& record = shared.record;
    record.stopped = true;
    // Taking the id out means a second call ends nothing twice.
    if (const auto id = std::exchange(record.child_pid, std::nullopt)) process::end_tree(static_cast<int>(*id));
    for (const auto id : std::exchange(record.search_pids, {})) process::end_tree(static_cast<int>(id));
}

StopImportOnExit::~StopImportOnExit() {
    if (shared_) stop_import_on_exit(*shared_);
}

StopImportOnExit& StopImportOnExit::operator=(StopImportOnExit&& other) noexcept {
    if (this != &other) {
        // The old handle moves into a local, whose destructor stops the old import.
        StopImportOnExit ended(std::move(*this));
        shared_ = std::move(other.shared_);
    }
    return *this;
}

}  // namespace setup
