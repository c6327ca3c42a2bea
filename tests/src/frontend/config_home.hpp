#pragma once
// Points XDG_CONFIG_HOME at a fresh folder for one test and restores the variable afterwards, and
// captures the log lines written meanwhile.
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "engine/core/env.hpp"
#include "engine/core/files.hpp"
#include "src/combat/data_folder.hpp"

namespace test_files {

class ConfigHome {
public:
    ConfigHome() { point_at(folder_.path); }
    ~ConfigHome() {
        auto& env = quill::core::env();
        if (saved_)
            env.set("XDG_CONFIG_HOME", *saved_);
        else
            env.remove("XDG_CONFIG_HOME");
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

    // A per-user file as the program names it.
    std::filesystem::path file(std::string_view name) const { return folder_.path / "tarnwick-quill" / name; }
    void write(std::string_view name, std::string_view text) const { write_text(file(name), text); }
    // The file's bytes; empty when it is missing.
    std::string read(std::string_view name) const { return quill::core::read_file(file(name)).value_or(""); }

    // Makes every save fail: the per-user folder would have to be created inside a regular file.
    void block_saves() const {
        const auto blocker = folder_.path / "blocker";
        write_text(blocker, "not a folder");
        point_at(blocker);
    }

private:
    static void point_at(const std::filesystem::path& home) {
        quill::core::env().set("XDG_CONFIG_HOME", home.string());
    }

    quill::core::TempFolder folder_;
    std::optional<std::string> saved_ = quill::core::env().bytes("XDG_CONFIG_HOME");
};

// Sends the default logger's lines to a string for the life of the object.
class LogCapture {
public:
    LogCapture() {
        auto logger =
            std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(out_));
        logger->set_pattern("%l %v");
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return out_.str(); }

private:
    std::shared_ptr<spdlog::logger> previous_ = spdlog::default_logger();
    std::ostringstream out_;
};

}  // namespace test_files
