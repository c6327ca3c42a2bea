/*
 * Turns the chunks drained from a child's two pipes into lines or into two bounded texts.
 * read_lines gives each stream its own LineSplitter, so output and errors arriving interleaved
 * never mix within a line. run_to_end covers a child's whole life, from spawn through drain and
 * wait_for_exit to collect.
 */
#include "engine/process/process.hpp"

#include <algorithm>

#include "engine/core/text.hpp"

namespace quill::process {

void LineSplitter::feed(std::string_view bytes, const std::function<void(std::string_view)>& on_line) {
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        const auto piece = bytes.substr(0, end);
        if (!overlong_) {
            // The min keeps the unsigned subtraction from wrapping. With a limit of 5 and "abc"
            // held, room is 2: a piece "defg" adds "de" and marks the line overlong.
            const auto room = max_bytes_ - std::min(max_bytes_, line_.size());
            line_.append(piece.substr(0, room));
            overlong_ = piece.size() > room;
        }
        // An unfinished line stays in line_ for the next chunk to continue.
        if (end == std::string_view::npos) return;
        emit(on_line);
        bytes.remove_prefix(end + 1);
    }
}

void LineSplitter::finish(const std::function<void(std::string_view)>& on_line) {
    // With a limit of 0 an overlong line holds no bytes, so the flag has to be tested too.
    if (!line_.empty() || overlong_) emit(on_line);
}

void LineSplitter::emit(const std::function<void(std::string_view)>& on_line) {
    // A "\r" cut off with the tail of an overlong line is no line ending.
    if (!overlong_ && !line_.empty() && line_.back() == '\r') line_.pop_back();
    // Decoding waits for the whole line, so a character split between two chunks is put together
    // first.
    on_line(core::decode_utf8_lossy(line_));
    line_.clear();
    overlong_ = false;
}

bool read_lines(Child& child, const std::function<void(Stream, std::string_view)>& on_line, std::size_t max_line,
                Deadline deadline) {
    LineSplitter out(max_line);
    LineSplitter err(max_line);
    const auto out_line = [&](std::string_view line) { on_line(Stream::Out, line); };
    const auto err_line = [&](std::string_view line) { on_line(Stream::Err, line); };
    const bool ended = drain(
        child,
        [&](Stream stream, std::string_view bytes) {
            if (stream == Stream::Out)
                out.feed(bytes, out_line);
            else
                err.feed(bytes, err_line);
        },
        deadline);
    // On a passed deadline the partial lines are not handed over, as their ends may still be in
    // the pipes.
    if (!ended) return false;
    out.finish(out_line);
    err.finish(err_line);
    return true;
}

core::Result<Finished> run_to_end(const Command& command, Deadline deadline, std::size_t max_bytes) {
    auto child = spawn(command);
    if (!child) return core::fail(child.error());
    Finished finished;
    const auto keep = [&](Stream stream, std::string_view bytes) {
        auto& text = stream == Stream::Out ? finished.out : finished.err;
        // Bytes over the limit are dropped here but still read, so the child does not stall on a
        // full pipe.
        text.append(bytes.substr(0, max_bytes - std::min(max_bytes, text.size())));
    };
    if (drain(*child, keep, deadline)) finished.exit = wait_for_exit(*child, deadline);
    // Covers a deadline passed in either step. It has to come before collect, after which the id
    // may belong to another process.
    if (!finished.exit) end_tree(child->id());
    collect(*child);
    return finished;
}

}  // namespace quill::process
