#pragma once
// A throw-away export tree for one test: files are written relative to it.
#include <filesystem>
#include <fstream>
#include <string_view>

#include "engine/core/temp_folder.hpp"

namespace test_files {

inline void write_text(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct DataFolder {
    quill::core::TempFolder folder;
    const std::filesystem::path& path() const { return folder.path; }
    void write(std::string_view relative, std::string_view text) const { write_text(folder.path / relative, text); }
};

}  // namespace test_files
