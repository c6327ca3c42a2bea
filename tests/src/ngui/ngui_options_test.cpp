/*
 * Checks the rows that describe the launch options, first as a set and then by reading single
 * values.
 */
#include "ngui/ngui_options.hpp"

#include <gtest/gtest.h>

#include "support/launch_rows.hpp"

namespace ngui {
namespace {

TEST(NguiOptionRows, AreWellFormedAndDefaultsReadAsDefaults) {
    support::expect_rows_well_formed(launch_option_rows());
    support::expect_shown_defaults_read_as_defaults(launch_option_rows());
}

TEST(NguiOptionRows, ReadTheNodeFilterAsText) {
    EXPECT_EQ(support::read_only(launch_option_rows(), "TRWK_TRACE_NGUI", "Panel/Bar").trace_ngui, "Panel/Bar");
    // The byte fe never occurs in valid UTF-8; the options then equal their defaults.
    EXPECT_EQ(support::read_only(launch_option_rows(), "TRWK_TRACE_NGUI", "\xfe"), NguiOptions{});
}

}  // namespace
}  // namespace ngui
