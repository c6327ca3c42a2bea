/*
 * Checks that the menu's launch option rows are well formed, that their shown defaults read back
 * as defaults, and that an invalid UTF-8 byte leaves the default lobby.
 */
#include "frontend/menu_options.hpp"

#include <gtest/gtest.h>

#include "support/launch_rows.hpp"

namespace menu {
namespace {

TEST(MenuOptionRows, AreWellFormedAndDefaultsReadAsDefaults) {
    support::expect_rows_well_formed(launch_option_rows());
    support::expect_shown_defaults_read_as_defaults(launch_option_rows());
}

TEST(MenuOptionRows, ReadTheLobbyMapOrKeepTheDefault) {
    EXPECT_EQ(support::read_only(launch_option_rows(), "TRWK_LOBBY", "lobby_night").lobby, "lobby_night");
    EXPECT_EQ(support::read_only(launch_option_rows(), "TRWK_LOBBY", "\xfe"), MenuOptions{});
}

}  // namespace
}  // namespace menu
