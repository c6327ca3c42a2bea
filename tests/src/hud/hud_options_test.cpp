// The in-match interface modules' launch-option tables.
#include <gtest/gtest.h>

#include "hud/cursor_icon_options.hpp"
#include "hud/ingame_ui_options.hpp"
#include "hud/pause_screen_options.hpp"
#include "hud/results_options.hpp"
#include "support/launch_rows.hpp"

namespace hud_options_test {
namespace {

// Options is deduced from the argument, so each launch_option_rows() has to return exactly a span
// of const rows; an array or a vector would not convert during deduction.
template <class Options>
void expect_table_sound(std::span<const launch::Option<Options>> table) {
    support::expect_rows_well_formed(table);
    support::expect_shown_defaults_read_as_defaults(table);
}

TEST(HudOptionRows, AreWellFormedAndDefaultsReadAsDefaults) {
    expect_table_sound(ingame_ui::launch_option_rows());
    expect_table_sound(cursor::launch_option_rows());
    expect_table_sound(pause_screen::launch_option_rows());
    expect_table_sound(results::launch_option_rows());
}

TEST(HudOptionRows, EachModuleReadsItsOwnVariables) {
    EXPECT_TRUE(support::read_only(ingame_ui::launch_option_rows(), "TRWK_NOHUD", "").no_hud);
    // The value is kept whole, with its bar still in it: this row does no splitting.
    EXPECT_EQ(support::read_only(ingame_ui::launch_option_rows(), "TRWK_HUD_TEXT", "1|2").hud_text, "1|2");
    EXPECT_TRUE(support::read_only(cursor::launch_option_rows(), "TRWK_FPS", "1").fps);
    EXPECT_EQ(support::read_only(pause_screen::launch_option_rows(), "TRWK_PAUSE", "settings").pause, "settings");
    EXPECT_EQ(support::read_only(results::launch_option_rows(), "TRWK_DIE", "5").die, 5.0f);
    // Text that is no number is dropped instead of being read as 0. Comparing with a fresh
    // ResultsOptions covers the whole record, so a bad value may not disturb another field either.
    EXPECT_EQ(support::read_only(results::launch_option_rows(), "TRWK_DIE", "soon"), results::ResultsOptions{});
}

}  // namespace
}  // namespace hud_options_test
