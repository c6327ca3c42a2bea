#pragma once
// XDG_CONFIG_HOME at a fresh folder for one test, so the per-user files land in
// <folder>/tarnwick-quill; the variable is put back afterwards.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/env_guard.hpp"
#include "support/temp_folder.hpp"

namespace support {

class UserFolder {
public:
    std::filesystem::path dir() const { return root_.path() / "tarnwick-quill"; }
    std::filesystem::path file(std::string_view name) const { return dir() / name; }

    void write(std::string_view name, std::string_view text) const { write_text(file(name), text); }
    std::optional<std::string> read(std::string_view name) const { return read_text(file(name)); }

    // Makes every later save fail: the per-user folder would have to be made inside a regular file.
    // Returns the folder the program then tries to write to.
    std::filesystem::path block_saves() const {
        const auto blocker = root_.write("blocker", "not a folder");
        xdg_.set(blocker.string());
        return blocker / "tarnwick-quill";
    }

private:
    TempFolder root_;
    EnvGuard xdg_{"XDG_CONFIG_HOME", root_.path().string()};
};

}  // namespace support
