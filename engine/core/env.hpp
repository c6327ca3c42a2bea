#pragma once
// The process environment behind one lock. Every read and write of an environment variable goes
// through here, so a thread never sees a half-written variable and child processes get a
// consistent snapshot.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill::core {

class Env {
public:
    // Set to any value, also one that is not valid UTF-8 or empty.
    bool present(std::string_view name) const;
    // The value when it is set and valid UTF-8 (the empty text included).
    std::optional<std::string> text(std::string_view name) const;
    // The value's bytes when it is set, valid text or not.
    std::optional<std::string> bytes(std::string_view name) const;
    void set(std::string_view name, std::string_view value);
    void remove(std::string_view name);
    // All variables as name/value pairs, for building a child process's environment.
    std::vector<std::pair<std::string, std::string>> snapshot() const;
};

Env& env();

}  // namespace quill::core
