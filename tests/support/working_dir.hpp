#pragma once
// The working directory changed for one test and put back afterwards.
#include <filesystem>

namespace support {

class WorkingDirGuard {
public:
    explicit WorkingDirGuard(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirGuard() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }
    WorkingDirGuard(const WorkingDirGuard&) = delete;
    WorkingDirGuard& operator=(const WorkingDirGuard&) = delete;

private:
    std::filesystem::path saved_;
};

}  // namespace support
