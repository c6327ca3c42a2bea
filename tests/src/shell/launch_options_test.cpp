/*
 * Checks how environment variables become LaunchOptions. Each case sets one variable, reads the
 * options and compares the whole structure with the expected one, so a variable that also changed
 * another field would fail. Values that cannot be used give the default instead of an error. The
 * groups follow the kinds of value: flags, free text, a frame number, a time and a log level. A
 * last test checks the option table itself.
 */
#include "shell/launch_options.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.hpp"
#include "support/launch_rows.hpp"

namespace launch {
namespace {

namespace fs = std::filesystem;

using ValueCase = support::ValueCase<LaunchOptions>;
// Builds the expected options from a lambda that changes a single field, which leaves the rest at
// their defaults.
constexpr auto with = &support::with<LaunchOptions>;
const LaunchOptions defaults{};

class LaunchValue : public testing::TestWithParam<ValueCase> {};

TEST_P(LaunchValue, ReadsOrFallsBack) {
    // Must be a named object: a temporary would be destroyed at the end of this statement, before
    // the options are read.
    const support::OnlyVariable only(launch_option_table(), GetParam().variable, GetParam().value);
    EXPECT_EQ(read_launch_options(), GetParam().expected);
}

// A flag is on as soon as its variable is set, whatever the text, so "" and even "0" switch it on.
// Only bytes that are not valid UTF-8 count as unset: \xff never occurs in it, and \xc3 needs a
// second byte.
INSTANTIATE_TEST_SUITE_P(
    Flag, LaunchValue,
    testing::Values(ValueCase{"unset", "TRWK_TRACE", std::nullopt, defaults},
                    ValueCase{"empty_counts", "TRWK_TRACE", "", with([](LaunchOptions& o) { o.trace = true; })},
                    ValueCase{"zero_counts", "TRWK_NOBOTS", "0", with([](LaunchOptions& o) { o.nobots = true; })},
                    ValueCase{"text_counts", "TRWK_PHYSDEBUG", "1", with([](LaunchOptions& o) { o.physics_debug = true; })},
                    ValueCase{"invalid_text_is_unset", "TRWK_TRACE", "\xff", defaults},
                    ValueCase{"invalid_physdebug_is_unset", "TRWK_PHYSDEBUG", "\xc3", defaults}),
    support::CaseName{});

// Text is taken as it stands: a leading space stays and an empty value is still a value. The
// exporter is a path, and file names on Linux may hold any bytes, so "ex\xff" is accepted there
// but would be dropped for the other text options.
INSTANTIATE_TEST_SUITE_P(
    Text, LaunchValue,
    testing::Values(ValueCase{"kept", "TRWK_MODE", "arena", with([](LaunchOptions& o) { o.mode = "arena"; })},
                    ValueCase{"empty_kept", "TRWK_DATA", "", with([](LaunchOptions& o) { o.data = ""; })},
                    ValueCase{"spaces_kept", "TRWK_RES", " 800x600", with([](LaunchOptions& o) { o.resolution = " 800x600"; })},
                    ValueCase{"invalid_text_is_unset", "TRWK_AUTOSHOT", "\xc3", defaults},
                    ValueCase{"exporter_takes_any_bytes", "TRWK_RE", "ex\xff",
                              with([](LaunchOptions& o) { o.exporter = fs::path("ex\xff"); })},
                    ValueCase{"exporter_empty", "TRWK_RE", "", with([](LaunchOptions& o) { o.exporter = fs::path(); })}),
    support::CaseName{});

// The number must fill the whole text and fit 32 unsigned bits: 4294967295 is accepted, while
// 4294967296 gives the default and is neither wrapped nor clamped. A plus sign is allowed, but a
// minus is refused even in "-0", whose value would fit.
INSTANTIATE_TEST_SUITE_P(
    Frame, LaunchValue,
    testing::Values(ValueCase{"digits", "TRWK_AUTOSHOT_FRAME", "12", with([](LaunchOptions& o) { o.autoshot_frame = 12; })},
                    ValueCase{"plus", "TRWK_AUTOSHOT_FRAME", "+12", with([](LaunchOptions& o) { o.autoshot_frame = 12; })},
                    ValueCase{"largest", "TRWK_AUTOSHOT_FRAME", "4294967295",
                              with([](LaunchOptions& o) { o.autoshot_frame = 4294967295u; })},
                    ValueCase{"overflow", "TRWK_AUTOSHOT_FRAME", "4294967296", defaults},
                    ValueCase{"minus", "TRWK_AUTOSHOT_FRAME", "-5", defaults},
                    ValueCase{"minus_zero", "TRWK_AUTOSHOT_FRAME", "-0", defaults},
                    ValueCase{"empty", "TRWK_AUTOSHOT_FRAME", "", defaults},
                    ValueCase{"text", "TRWK_AUTOSHOT_FRAME", "soon", defaults},
                    ValueCase{"space", "TRWK_AUTOSHOT_FRAME", " 12", defaults},
                    ValueCase{"fraction", "TRWK_AUTOSHOT_FRAME", "12.0", defaults},
                    ValueCase{"exponent", "TRWK_AUTOSHOT_FRAME", "1e2", defaults},
                    ValueCase{"invalid_text", "TRWK_AUTOSHOT_FRAME", "1\xff", defaults}),
    support::CaseName{});

// Unlike the frame, the time may have an exponent and may be negative. It has to be finite as a
// float: the largest float is about 3.4e38, so 1e39 is refused along with nan and inf. In "2.5s"
// the number is followed by a unit, which refuses the whole value.
INSTANTIATE_TEST_SUITE_P(
    ShotTime, LaunchValue,
    testing::Values(ValueCase{"seconds", "TRWK_AUTOSHOT_TIME", "1.5e0", with([](LaunchOptions& o) { o.autoshot_time = 1.5f; })},
                    ValueCase{"negative", "TRWK_AUTOSHOT_TIME", "-1", with([](LaunchOptions& o) { o.autoshot_time = -1.0f; })},
                    ValueCase{"nan", "TRWK_AUTOSHOT_TIME", "nan", defaults},
                    ValueCase{"inf", "TRWK_AUTOSHOT_TIME", "inf", defaults},
                    ValueCase{"too_large", "TRWK_AUTOSHOT_TIME", "1e39", defaults},
                    ValueCase{"unit", "TRWK_AUTOSHOT_TIME", "2.5s", defaults},
                    ValueCase{"text", "TRWK_AUTOSHOT_TIME", "soon", defaults},
                    ValueCase{"empty", "TRWK_AUTOSHOT_TIME", "", defaults},
                    ValueCase{"point_only", "TRWK_AUTOSHOT_TIME", ".", defaults}),
    support::CaseName{});

// Level names must match exactly in lower case. A number is refused too, although spdlog's levels
// have numeric values.
INSTANTIATE_TEST_SUITE_P(
    LogLevel, LaunchValue,
    testing::Values(ValueCase{"debug", "TRWK_LOG", "debug", with([](LaunchOptions& o) { o.log_level = spdlog::level::debug; })},
                    ValueCase{"warn", "TRWK_LOG", "warn", with([](LaunchOptions& o) { o.log_level = spdlog::level::warn; })},
                    ValueCase{"error", "TRWK_LOG", "error", with([](LaunchOptions& o) { o.log_level = spdlog::level::err; })},
                    ValueCase{"off", "TRWK_LOG", "off", with([](LaunchOptions& o) { o.log_level = spdlog::level::off; })},
                    ValueCase{"upper_case", "TRWK_LOG", "DEBUG", defaults},
                    ValueCase{"unknown", "TRWK_LOG", "verbose", defaults},
                    ValueCase{"empty", "TRWK_LOG", "", defaults},
                    ValueCase{"number", "TRWK_LOG", "1", defaults}),
    support::CaseName{});

// Works on the table instead of single variables, so its rows are checked without a case for each.
// The defaults shown to the user must agree with what the reader falls back to.
TEST(LaunchTable, RowsAreWellFormedAndDefaultsReadAsDefaults) {
    support::expect_rows_well_formed(launch_option_table());
    support::expect_shown_defaults_read_as_defaults(launch_option_table());
}

}  // namespace
}  // namespace launch
