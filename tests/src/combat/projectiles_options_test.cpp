/*
 * Checks that the projectile launch option rows are well formed and that shown defaults read back
 * as defaults.
 */
#include "combat/projectiles_options.hpp"

#include <gtest/gtest.h>

#include "support/launch_rows.hpp"

namespace projectiles {
namespace {

TEST(ProjectileOptionRows, AreWellFormedAndDefaultsReadAsDefaults) {
    support::expect_rows_well_formed(launch_option_rows());
    support::expect_shown_defaults_read_as_defaults(launch_option_rows());
}

}  // namespace
}  // namespace projectiles
