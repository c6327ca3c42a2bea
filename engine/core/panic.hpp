#pragma once
// Panics: a fatal fault of the running thread. panic() runs the installed hook (which may write a
// crash report) and then throws Panic, so the stack unwinds and a worker thread ends alone.
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/source_location.hpp"

namespace quill::core {

struct PanicInfo {
    std::string message;
    SourceLocation location;
};

using PanicHook = std::function<void(const PanicInfo&)>;

class Panic : public std::exception {
public:
    explicit Panic(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

[[noreturn]] void panic(std::string_view message, SourceLocation where = SourceLocation::current());

// Returns the installed hook and puts the default one back in its place, so a new hook can wrap
// the previous one. The default prints "thread '{name}' panicked at {file}:{line}:{column}:" and
// the message to standard error.
PanicHook take_panic_hook();
void set_panic_hook(PanicHook hook);
// Runs the installed hook, for failures that reach it without panic() (an escaped exception).
void run_panic_hook(const PanicInfo& info);

// Makes std::terminate report an uncaught exception through the panic hook (a Panic has already
// been reported) before the process aborts.
void install_terminate_handler();

// The calling thread's stack, one frame per line, innermost first; best effort.
std::string format_backtrace();

// One crash-log entry: header line, "{file}:{line}:{column}: {message}" line, backtrace, line feed.
std::string crash_report(long long unix_secs, std::string_view thread_name, const PanicInfo& info,
                         std::string_view backtrace);
// Appends a report, creating the file and its folders; every failure is ignored.
void append_crash_log(const std::filesystem::path& file, std::string_view report);
// Wraps the installed hook: each panic first appends a report to crash_log_path(), then runs the
// previous hook.
void install_crash_log(std::function<std::filesystem::path()> crash_log_path);

}  // namespace quill::core
