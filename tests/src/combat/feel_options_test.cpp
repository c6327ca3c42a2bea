/*
 * Checks that the feel launch option rows are well formed and that their shown defaults read back
 * as defaults.
 */
#include "combat/feel_options.hpp"

#include <gtest/gtest.h>

#include "support/launch_rows.hpp"

namespace feel {
namespace {

TEST(FeelOptionRows, AreWellFormedAndDefaultsReadAsDefaults) {
    support::expect_rows_well_formed(launch_option_rows());
    support::expect_shown_defaults_read_as_defaults(launch_option_rows());
}

}  // namespace
}  // namespace feel
