#pragma once
// A process-wide table of the export tree, parsed on first use and never reloaded: a file that an
// import writes later in the same run is seen only after a restart.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/json/json.hpp"

namespace json_table {

template <class Record>
class JsonTable {
public:
    using Rows = std::map<std::string, Record>;

    // The path is copied: the table outlives the text it was made from.
    explicit JsonTable(std::string_view relative_path) : relative_path_(relative_path) {}

    // The first call reads folder() / relative path, waited for by concurrent callers; later calls
    // neither call folder() nor lock. Empty when the file is missing or is not an object of records.
    template <class Folder>
    const Rows& get(Folder&& folder) {
        std::call_once(loaded_, [&] { rows_ = load(std::filesystem::path(folder()) / relative_path_); });
        return rows_;
    }

private:
    static Rows load(const std::filesystem::path& path) {
        auto rows = quill::json::read_file<Rows>(path);
        return rows ? std::move(rows).value() : Rows{};
    }

    std::filesystem::path relative_path_;
    std::once_flag loaded_;
    Rows rows_;
};

}  // namespace json_table
