#pragma once
// Files of the demo export tree that the build writes, for the tests that read it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/files.hpp"

namespace support {

inline const std::filesystem::path DEMO_EXPORT = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";

// The file's text; a failed test and "" when it cannot be read.
inline std::string demo_text(const std::filesystem::path& relative) {
    auto text = quill::core::read_file(DEMO_EXPORT / relative);
    EXPECT_TRUE(text) << relative << ": " << (text ? "" : text.error());
    return text ? *text : std::string();
}

}  // namespace support
