#include "engine/core/platform.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <memory>
#include <utility>

#include <fmt/format.h>

extern char** environ;

namespace quill::core::platform {
namespace {

// The whole name given to this thread, which the system would cut to 15 bytes.
std::string& given_thread_name() {
    thread_local std::string name;
    return name;
}

std::string system_reason(int error) { return std::error_code(error, std::generic_category()).message(); }

constexpr const char* not_a_regular_file = "not a regular file";

std::string too_large(std::uint64_t max_bytes) {
    constexpr std::pair<std::uint64_t, const char*> units[] = {{std::uint64_t{1} << 30, "GiB"}, {std::uint64_t{1} << 20, "MiB"}};
    for (const auto& [size, unit] : units)
        if (max_bytes >= size && max_bytes % size == 0)
            return fmt::format("larger than the {} {} allowed for this kind of file", max_bytes / size, unit);
    return fmt::format("larger than the {} bytes allowed for this kind of file", max_bytes);
}

// Closes on every path out; the result of close is checked only where it matters.
struct FileDescriptor {
    int fd;
    explicit FileDescriptor(int value) : fd(value) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

// Writes every byte, resuming after short writes and interruptions; errno tells a failure.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// "module(mangled+0x1f) [0x...]" -> "module(demangled+0x1f) [0x...]"; unchanged when it cannot.
std::string demangle_frame(const char* frame) {
    std::string text(frame);
    const auto open = text.find('(');
    const auto plus = text.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
    const std::string mangled = text.substr(open + 1, plus - open - 1);
    return text.substr(0, open + 1) + demangle(mangled.c_str()) + text.substr(plus);
}

}  // namespace

void set_env(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }

void unset_env(const std::string& name) { ::unsetenv(name.c_str()); }

char** environ_block() { return environ; }

std::optional<std::filesystem::path> executable_path() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return path;
}

std::optional<std::string> thread_name() {
    if (!given_thread_name().empty()) return given_thread_name();
    // The main thread carries the program's name on Linux; it counts as named "main".
    if (::getpid() == static_cast<pid_t>(::gettid())) return std::string("main");
    std::array<char, 64> name{};
    if (pthread_getname_np(pthread_self(), name.data(), name.size()) != 0 || name[0] == '\0') return std::nullopt;
    return std::string(name.data());
}

void set_thread_name(const std::string& name) {
    given_thread_name() = name;
    // Linux keeps at most 15 bytes of a thread's name; the full name stays in given_thread_name.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

int process_id() { return static_cast<int>(::getpid()); }

bool process_alive(int pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

Result<std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    // Looked at before opening, so no device is opened at all; the opened file is checked again
    // below since the name may change in between.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return fail(system_reason(errno));
    if (!S_ISREG(info.st_mode)) return fail(not_a_regular_file);
    // O_NONBLOCK: should a FIFO take the file's place after the check, the open still returns.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) return fail(system_reason(errno));
    if (::fstat(file.fd, &info) != 0) return fail(system_reason(errno));
    if (!S_ISREG(info.st_mode)) return fail(not_a_regular_file);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > max_bytes) return fail(too_large(max_bytes));

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    std::array<char, 65536> chunk;
    // Reads to the end rather than by the size alone: a file may grow, and some report size 0.
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(system_reason(errno));
        if (got == 0) return bytes;
        if (bytes.size() + static_cast<std::uint64_t>(got) > max_bytes) return fail(too_large(max_bytes));
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

NewFileResult write_new_file_synced(const std::filesystem::path& path, std::string_view bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (file.fd < 0) return {errno == EEXIST ? NewFile::NameTaken : NewFile::NotCreated, system_reason(errno)};
    const auto failed = [] { return NewFileResult{NewFile::WriteFailed, system_reason(errno)}; };
    if (!write_all(file.fd, bytes)) return failed();
    if (::fsync(file.fd) != 0) return failed();
    // A failed close can be a deferred write error.
    if (::close(file.release()) != 0) return failed();
    return {NewFile::Written, {}};
}

void sync_folder(const std::filesystem::path& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) ::fsync(dir.fd);
}

void append_to_file(const std::filesystem::path& path, std::string_view bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (file.fd >= 0) write_all(file.fd, bytes);
}

std::vector<std::string> backtrace_frames(const void* start) {
    std::array<void*, 128> addresses;
    const int count = ::backtrace(addresses.data(), static_cast<int>(addresses.size()));
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(addresses.data(), count), &std::free);
    const auto first = std::find(addresses.begin(), addresses.begin() + count, start);
    const int skip = first == addresses.begin() + count ? 0 : static_cast<int>(first - addresses.begin());
    std::vector<std::string> frames;
    for (int i = skip; i < count; ++i)
        frames.push_back(symbols ? demangle_frame(symbols.get()[i]) : fmt::format("[{}]", addresses[static_cast<std::size_t>(i)]));
    return frames;
}

}  // namespace quill::core::platform
