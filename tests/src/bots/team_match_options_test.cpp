/*
 * Checks that the launch option rows are well formed and that their displayed defaults read back
 * as defaults.
 */
#include "bots/team_match_options.hpp"

#include <gtest/gtest.h>

#include "support/launch_rows.hpp"

namespace team_match {
namespace {

TEST(TeamMatchOptionRows, AreWellFormedAndDefaultsReadAsDefaults) {
    support::expect_rows_well_formed(launch_option_rows());
    support::expect_shown_defaults_read_as_defaults(launch_option_rows());
}

}  // namespace
}  // namespace team_match
