#pragma once
// Export files whose readers fall back to their defaults silently when a file is missing,
// unreadable or rejected.
#include <filesystem>
#include <utility>

#include "engine/json/json.hpp"

namespace export_files {

template <class T>
T read_or_default(const std::filesystem::path& path) {
    auto read = quill::json::read_file<T>(path);
    return read ? std::move(read).value() : T{};
}

}  // namespace export_files
