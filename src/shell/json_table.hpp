#pragma once
// A process-wide table of the export tree, parsed on first use and kept until an import in this
// run writes a new export (export_changed), after which the next use reads the file again.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/files.hpp"
#include "engine/json/json.hpp"
#include "shell/engine.hpp"

namespace json_table {

// How many times an import of this run replaced the export tree.
std::atomic<std::uint64_t>& export_generation();
// Called once an import finished: every table reads its file again at its next use.
inline void export_changed() { export_generation().fetch_add(1, std::memory_order_acq_rel); }

template <class Record>
class JsonTable {
public:
    using Rows = std::map<std::string, Record>;

    // The path is copied: the table outlives the text it was made from.
    explicit JsonTable(std::string_view relative_path) : relative_path_(relative_path) {}

    // The first call after the table was made or the export changed reads folder() / relative
    // path, waited for by concurrent callers; other calls neither call folder() nor lock. Empty
    // when the file is missing or is not an object of records. Rows read earlier stay alive, so a
    // reference taken before an import stays valid.
    template <class Folder>
    const Rows& get(Folder&& folder) {
        const auto generation = export_generation().load(std::memory_order_acquire);
        if (loaded_.load(std::memory_order_acquire) == generation) return *current_.load(std::memory_order_acquire);
        const std::lock_guard lock(mutex_);
        if (loaded_.load(std::memory_order_relaxed) != generation) {
            const std::filesystem::path root(folder());
            readings_.push_back(std::make_unique<Rows>(load(root, root / relative_path_)));
            current_.store(readings_.back().get(), std::memory_order_release);
            loaded_.store(generation, std::memory_order_release);
        }
        return *current_.load(std::memory_order_acquire);
    }

private:
    static constexpr std::uint64_t NOT_READ = ~std::uint64_t{0};

    static Rows load(const std::filesystem::path& root, const std::filesystem::path& path) {
        const auto text = core::read_export_file(root, path);
        if (!text) return Rows{};
        auto rows = json::read_text<Rows>(*text);
        return rows ? std::move(rows).value() : Rows{};
    }

    std::filesystem::path relative_path_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Rows>> readings_;
    std::atomic<const Rows*> current_{nullptr};
    std::atomic<std::uint64_t> loaded_{NOT_READ};
};

}  // namespace json_table
