#pragma once
// Child processes: started from an argument list (no shell) with an explicit working folder and
// environment, no input, standard output and error piped. Nothing a child starts outlives it or
// the game: each child runs under a keeper of its own (this program, started again in keeper
// mode) that follows every process of the child's tree, ones in a session of their own included,
// and ends them all when the child ends, when asked to, or when the game is gone however it ended
// (SIGKILL and crashes included). The platform calls live in process_posix.cpp and, where only
// Linux has them, process_linux.cpp (a Windows build would put a job object behind the same
// functions).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/result.hpp"

namespace quill::process {

struct Command {
    std::filesystem::path program;  // a path; the program is not looked up on PATH here
    std::vector<std::string> args;  // after the program's own name
    std::filesystem::path working_dir;  // the caller's when empty
    std::vector<std::pair<std::string, std::string>> env;  // the child's whole environment
};

// How a child ended: its exit code, or the signal that ended it.
struct Exit {
    int code = 0;
    std::optional<int> signal{};
    bool success() const { return !signal && code == 0; }
    friend bool operator==(const Exit&, const Exit&) = default;
};

enum class Stream : std::uint8_t { Out, Err };

// A started child. It owns the process: a child still running or not yet collected when this is
// dropped has its whole tree ended and is collected, so no child outlives its owner unnoticed.
class Child {
public:
    Child() = default;
    Child(int id, int out, int err, int life) : id_(id), out_(out), err_(err), life_(life) {}
    ~Child();
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The id of the child's keeper, which also leads the child's process group and ends as the
    // child ended; 0 once collected.
    int id() const { return id_; }
    // The read ends of the pipes; -1 once read to the end.
    int out() const { return out_; }
    int err() const { return err_; }

    // Used by the platform functions only.
    void close_pipe(Stream stream);
    void collected();

private:
    int id_ = 0;
    int out_ = -1;
    int err_ = -1;
    int life_ = -1;  // while open, the keeper knows its game is there
};

// Starts the command; the error is the system's reason ("No such file or directory").
core::Result<Child> spawn(const Command& command);

using Deadline = std::optional<std::chrono::steady_clock::time_point>;
inline Deadline after(std::chrono::milliseconds timeout) { return std::chrono::steady_clock::now() + timeout; }

// Reads both pipes as output arrives until both reach their end, handing over each chunk as it
// comes. Both are always read, so a child never blocks on a full pipe. False when the deadline
// passed first (the pipes are then left open).
bool drain(Child& child, const std::function<void(Stream, std::string_view)>& on_bytes, Deadline deadline = {});

// Splits a stream's bytes into lines at "\n" (a "\r" before it removed), each decoded from UTF-8
// with invalid bytes replaced by U+FFFD. A line longer than max_bytes keeps its first max_bytes
// bytes; the rest up to its end is skipped.
class LineSplitter {
public:
    explicit LineSplitter(std::size_t max_bytes) : max_bytes_(max_bytes) {}
    void feed(std::string_view bytes, const std::function<void(std::string_view)>& on_line);
    // The last line when the stream ended without a line break.
    void finish(const std::function<void(std::string_view)>& on_line);

private:
    void emit(const std::function<void(std::string_view)>& on_line);

    std::size_t max_bytes_;
    std::string line_;
    bool overlong_ = false;
};

inline constexpr std::size_t LINE_LIMIT = 64 * 1024;

// drain, with each stream split into lines (see LineSplitter).
bool read_lines(Child& child, const std::function<void(Stream, std::string_view)>& on_line,
                std::size_t max_line = LINE_LIMIT, Deadline deadline = {});

// Waits until the child has ended, or the deadline passed (none then), without collecting it: its
// id and group stay taken, so they can still be signalled safely, until collect().
std::optional<Exit> wait_for_exit(const Child& child, Deadline deadline = {});
// Collects an ended child; its id may be given to another process from then on.
void collect(Child& child);

// A run read to its end: both outputs whole (each bounded by max_bytes, the rest read and
// dropped) and how it ended; no exit when the deadline passed, in which case the whole tree was
// ended and collected.
struct Finished {
    std::optional<Exit> exit{};
    std::string out;
    std::string err;
};
core::Result<Finished> run_to_end(const Command& command, Deadline deadline = {}, std::size_t max_bytes = LINE_LIMIT);

// Asks the keeper of the child with this id to end, by force, every process of the child's tree;
// returns at once (the child's exit follows). Only ever pass the id of a child not collected yet
// (it cannot belong to anyone else then).
void end_tree(int id);

// The first entry of a PATH value holding an executable file of that name; relative entries
// (the empty one included) are skipped, so the working folder can never supply the program.
std::optional<std::filesystem::path> find_on_path(std::string_view name, std::string_view path_value);

}  // namespace quill::process
