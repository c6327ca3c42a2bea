#pragma once
// The few calls that differ between Linux and Windows, each behind one function.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.hpp"

namespace quill::core::platform {

void set_env(const std::string& name, const std::string& value);
void unset_env(const std::string& name);
char** environ_block();

// The running program's own path, when the system can tell.
std::optional<std::filesystem::path> executable_path();

// The calling thread's name, when it has one.
std::optional<std::string> thread_name();
void set_thread_name(const std::string& name);

int process_id();
// True while a process of that id exists (also one we may not signal).
bool process_alive(int pid);

// The whole file, after following links, when it is a regular file of at most max_bytes; a FIFO
// or device is refused without opening it for a blocking read. The error text is the reason
// ("No such file or directory", "not a regular file", "larger than ...") without the path.
Result<std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes);

enum class NewFile : std::uint8_t {
    Written,
    NameTaken,    // something of that name exists; it was not touched
    NotCreated,   // nothing was created (a missing folder, no permission)
    WriteFailed,  // this call created the file, which holds an unknown part of the bytes
};
struct NewFileResult {
    NewFile outcome = NewFile::NotCreated;
    std::string error;  // the system's reason unless Written
};
// Creates the file (it must not exist), writes all bytes and syncs them to the disk.
NewFileResult write_new_file_synced(const std::filesystem::path& path, std::string_view bytes);
// Syncs a folder's entries (after a rename into it); failures are ignored.
void sync_folder(const std::filesystem::path& folder);
// Appends all bytes to the file, creating it; failures are ignored.
void append_to_file(const std::filesystem::path& path, std::string_view bytes);

// The calling thread's stack, innermost first, one symbolised frame per entry, starting at the
// frame whose return address is start (all frames when none is).
std::vector<std::string> backtrace_frames(const void* start);

// A mangled type name in source form; unchanged when it does not demangle.
std::string demangle(const char* mangled);

}  // namespace quill::core::platform
