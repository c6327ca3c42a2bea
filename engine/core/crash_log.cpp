/*
 * Writes a report to a log file when the program panics, then hands over to the hook that was
 * there before. install_crash_log() wraps the earlier hook in a new one, which formats the report
 * with crash_report() and stores it through append_crash_log(). Both can be called on their own,
 * as the time, thread name and backtrace are passed in.
 */
#include <chrono>

#include <fmt/format.h>

#include "engine/core/panic.hpp"
#include "engine/core/platform.hpp"

namespace quill::core {
namespace {

long long unix_seconds_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    return secs < 0 ? 0 : secs;
}

}  // namespace

std::string crash_report(long long unix_secs, std::string_view thread_name, const PanicInfo& info,
                         std::string_view backtrace) {
    return fmt::format("--- crash at unix {} (thread {})\n{}:{}:{}: {}\n{}\n", unix_secs, thread_name,
                       info.location.file_name(), info.location.line(), info.location.column(), info.message,
                       backtrace);
}

void append_crash_log(const std::filesystem::path& file, std::string_view report) {
    std::error_code ignored;
    // An error here is ignored: the folder may exist already, and the append is tried regardless.
    std::filesystem::create_directories(file.parent_path(), ignored);
    platform::append_to_file(file, report);
}

void install_crash_log(std::function<std::filesystem::path()> crash_log_path) {
    // Taken out before the new hook is set, so the closure can own it and call it last.
    auto previous = take_panic_hook();
    set_panic_hook([crash_log_path = std::move(crash_log_path), previous = std::move(previous)](const PanicInfo& info) {
        // A failing crash log loses the report but never keeps the previous hook from running.
        try {
            const auto backtrace = format_backtrace();
            const auto report = crash_report(unix_seconds_now(), platform::thread_name().value_or("?"), info, backtrace);
            // The path is asked for at the time of the panic, inside the try, so a throwing
            // callback only costs the report.
            append_crash_log(crash_log_path(), report);
        } catch (...) {
        }
        if (previous) previous(info);
    });
}

}  // namespace quill::core
