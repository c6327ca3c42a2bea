#pragma once
// Test helpers: environment variables restored on scope exit, a fresh per-user folder, and a
// working directory changed for one test.
#include <filesystem>
#include <optional>
#include <string>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>
#include <memory>

#include <stdlib.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "engine/core/env.hpp"
#include "engine/core/files.hpp"

namespace shell_test {

// Names table-driven cases after their `name` member.
struct CaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& param_info) const {
        return param_info.param.name;
    }
};

// Sets (or removes, given nullopt) a variable and restores the earlier state afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string_view> value)
        : name_(std::move(name)), saved_(quill::core::env().bytes(name_)) {
        if (value)
            quill::core::env().set(name_, *value);
        else
            quill::core::env().remove(name_);
    }
    ~ScopedEnv() {
        if (saved_)
            quill::core::env().set(name_, *saved_);
        else
            quill::core::env().remove(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-shell-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingDir() { std::filesystem::current_path(saved_); }
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

private:
    std::filesystem::path saved_;
};

// Collects the warnings (and worse) logged while it lives.
class WarningCapture {
public:
    WarningCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        sink_->set_pattern("%v");
        sink_->set_level(spdlog::level::warn);
        spdlog::default_logger()->sinks().push_back(sink_);
    }
    ~WarningCapture() {
        auto& sinks = spdlog::default_logger()->sinks();
        std::erase(sinks, sink_);
    }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    // Without their line ends.
    std::vector<std::string> lines() const {
        auto lines = sink_->last_formatted();
        for (auto& line : lines)
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return lines;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

// XDG_CONFIG_HOME at a fresh folder, so per-user files land in <folder>/tarnwick-quill.
struct UserFolder {
    TempFolder root;
    ScopedEnv xdg{"XDG_CONFIG_HOME", root.path.string()};
    std::filesystem::path dir() const { return root.path / "tarnwick-quill"; }
    std::filesystem::path file(std::string_view name) const { return dir() / name; }

    void write(std::string_view name, std::string_view text) const {
        std::filesystem::create_directories(dir());
        auto written = quill::core::write_file_atomic(file(name), text);
        if (!written) throw std::runtime_error(written.error());
    }
    std::optional<std::string> read(std::string_view name) const {
        auto text = quill::core::read_file(file(name));
        if (!text) return std::nullopt;
        return std::move(text).value();
    }
};

}  // namespace shell_test
