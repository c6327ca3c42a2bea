#include "bots/tdm_bots_options.hpp"

#include <gtest/gtest.h>

#include "support/launch_rows.hpp"

namespace tdm_bots {
namespace {

TEST(TdmBotOptionRows, AreWellFormedAndDefaultsReadAsDefaults) {
    support::expect_rows_well_formed(launch_option_rows());
    support::expect_shown_defaults_read_as_defaults(launch_option_rows());
}

// Any valid text picks the one skin, the empty one included; other bytes leave the list alone.
TEST(TdmBotOptionRows, TheSkinIsAnyValidText) {
    EXPECT_EQ(support::read_only(launch_option_rows(), "TRWK_BOT_SKIN", "").bot_skin, "");
    EXPECT_EQ(support::read_only(launch_option_rows(), "TRWK_BOT_SKIN", "\xfe"), TdmBotOptions{});
}

// The bodies' glow takes finite numbers only; anything else keeps the default.
TEST(TdmBotOptionRows, TheBodyGlowIsAFiniteNumber) {
    EXPECT_EQ(support::read_only(launch_option_rows(), "TRWK_BOT_GLOW", "0.5").bot_glow, 0.5f);
    EXPECT_EQ(support::read_only(launch_option_rows(), "TRWK_BOT_GLOW", "inf"), TdmBotOptions{});
    EXPECT_EQ(support::read_only(launch_option_rows(), "TRWK_BOT_GLOW", "bright"), TdmBotOptions{});
}

}  // namespace
}  // namespace tdm_bots
