#pragma once
// Export files whose readers fall back to their defaults silently when a file is missing,
// unreadable or rejected.
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/files.hpp"
#include "engine/json/json.hpp"
#include "shell/engine.hpp"

namespace export_files {

// Whether the file (or folder) is there; an error reading its metadata counts as absent.
inline bool file_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

template <class T>
T read_or_default(const std::filesystem::path& data_dir, const std::filesystem::path& path) {
    const auto text = core::read_export_file(data_dir, path);
    if (!text) return T{};
    auto read = json::read_text<T>(*text);
    return read ? std::move(read).value() : T{};
}

}  // namespace export_files
