#pragma once
// How a module declares the TRWK_ environment variables it reads: a table of rows, each naming the
// field of the module's own options resource that it fills (the field's type picks the reader),
// with its default, meaning and bad-value rule as the README shows them. The program reads every
// module's table once at start-up and assembles the rows into the one list the README mirrors.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <spdlog/common.h>

#include "shell/engine.hpp"

namespace quill::app {
class App;
}

namespace launch {

// Who the variable is for: the README lists the two apart.
enum class Use { Player, Hook };  // a player's option; a test and debug hook

// One variable as the README shows it.
struct Row {
    std::string_view name;
    std::string_view default_value;
    std::string_view meaning;    // one line
    std::string_view bad_value;  // what a value that does not read gives
    Use use;
};

// Comma-separated finite numbers: `set` whenever the variable holds valid text, `numbers` only
// when there are exactly N of them.
template <std::size_t N>
struct NumberList {
    bool set = false;
    std::optional<std::array<float, N>> numbers;
    bool operator==(const NumberList&) const = default;
};

// Decimal digits (an optional "+" first) as a count; more than 32 bits hold saturates at the
// largest count instead of counting as a bad value.
struct Count {
    std::uint32_t value = 0;
    bool operator==(const Count&) const = default;
};

// The field a row fills. "Set" for every kind but the path means set to valid UTF-8 text; anything
// else counts as unset. Flag; text; text with a default; path of any bytes; digits; finite number
// with a default; optional finite number; N finite numbers; saturating count; log level.
template <class Options>
using Field = std::variant<bool Options::*, std::optional<std::string> Options::*, std::string Options::*,
                           std::optional<std::filesystem::path> Options::*, std::uint32_t Options::*,
                           float Options::*, std::optional<float> Options::*, NumberList<3> Options::*,
                           NumberList<6> Options::*, Count Options::*, spdlog::level::level_enum Options::*>;

template <class Options>
struct Option {
    Row row;
    Field<Options> field;
};

// The readers behind the field kinds; a value that does not read leaves `out` as it was.
void read_value(const std::optional<std::string>& bytes, bool& out);
void read_value(const std::optional<std::string>& bytes, std::optional<std::string>& out);
void read_value(const std::optional<std::string>& bytes, std::string& out);
void read_value(const std::optional<std::string>& bytes, std::optional<std::filesystem::path>& out);
void read_value(const std::optional<std::string>& bytes, std::uint32_t& out);
void read_value(const std::optional<std::string>& bytes, float& out);
void read_value(const std::optional<std::string>& bytes, std::optional<float>& out);
void read_value(const std::optional<std::string>& bytes, NumberList<3>& out);
void read_value(const std::optional<std::string>& bytes, NumberList<6>& out);
void read_value(const std::optional<std::string>& bytes, Count& out);
void read_value(const std::optional<std::string>& bytes, spdlog::level::level_enum& out);

// The variable's bytes when it is set.
std::optional<std::string> environment_bytes(std::string_view name);

// Every row of a table read from the process environment. Never fails: a bad value gives what
// its row says.
template <class Options, std::size_t Extent>
Options read_options(std::span<const Option<Options>, Extent> table) {
    Options options;
    for (const Option<Options>& option : table) {
        const auto bytes = environment_bytes(option.row.name);
        std::visit([&](auto field) { read_value(bytes, options.*field); }, option.field);
    }
    return options;
}

// What a module hands the program: its rows, and the start-up step that reads them into its
// options resource.
struct ModuleOptions {
    std::span<const Row> (*rows)();
    void (*insert)(app::App&);
};

}  // namespace launch
