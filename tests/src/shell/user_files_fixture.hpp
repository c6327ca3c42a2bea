#pragma once
// The shell tests' first names for the shared helpers of tests/support, kept while tests still
// use them; new tests include the support headers directly.
#include <filesystem>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/env_guard.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"
#include "support/user_folder.hpp"
#include "support/working_dir.hpp"

namespace shell_test {

using support::CaseName;
using support::UserFolder;
using ScopedEnv = support::EnvGuard;
using ScopedWorkingDir = support::WorkingDirGuard;

struct TempFolder {
    support::TempFolder folder;
    const std::filesystem::path path = folder.path();
};

// The warnings (and worse) logged while it lives, without their level word.
class WarningCapture {
public:
    std::vector<std::string> lines() const {
        auto lines = log_.lines();
        for (auto& line : lines) line.erase(0, line.find(' ') + 1);
        return lines;
    }

private:
    support::LogCapture log_{spdlog::level::warn};
};

}  // namespace shell_test
