#pragma once
// Checks every module's table of launch options the same way: rows that the README can show, one
// field each, and defaults that read as themselves. Also a guard that leaves only one variable of
// a table set.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/launch_rows.hpp"
#include "support/env_guard.hpp"

namespace support {

// Every variable of the table removed, then the given one set, for the life of the guard.
class OnlyVariable {
public:
    template <class Options>
    OnlyVariable(std::span<const launch::Option<Options>> table, std::string_view name,
                 std::optional<std::string_view> value) {
        for (const auto& option : table)
            guards_.push_back(std::make_unique<EnvGuard>(std::string(option.row.name), std::nullopt));
        guards_.push_back(std::make_unique<EnvGuard>(std::string(name), value));
    }

private:
    std::vector<std::unique_ptr<EnvGuard>> guards_;
};

template <class Options>
Options read_only(std::span<const launch::Option<Options>> table, std::string_view name,
                  std::optional<std::string_view> value) {
    const OnlyVariable only(table, name, value);
    return launch::read_options(table);
}

// One value of one variable and the options it gives, a row of a table of cases.
template <class Options>
struct ValueCase {
    const char* name;
    const char* variable;
    std::optional<std::string_view> value;
    Options expected;
};

template <class Options>
void PrintTo(const ValueCase<Options>& value_case, std::ostream* out) {
    *out << value_case.name;
}

// The defaults with one change.
template <class Options>
Options with(void (*change)(Options&)) {
    Options options;
    change(options);
    return options;
}

template <class Options>
void expect_rows_well_formed(std::span<const launch::Option<Options>> table) {
    ASSERT_FALSE(table.empty());
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const launch::Row& row = table[i].row;
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.name.starts_with("TRWK_"));
        EXPECT_TRUE(names.insert(row.name).second);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(table[i].field, table[j].field) << table[j].row.name;
        for (const std::string_view text : {row.default_value, row.meaning, row.bad_value}) {
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find('|'), std::string_view::npos);  // it would break the README's table
        }
    }
}

// A default the README shows, given as the value, must read as the default itself.
template <class Options>
void expect_shown_defaults_read_as_defaults(std::span<const launch::Option<Options>> table) {
    for (const auto& option : table) {
        if (option.row.default_value == "unset") continue;
        EXPECT_EQ(read_only(table, option.row.name, option.row.default_value), Options{}) << option.row.name;
    }
}

}  // namespace support
