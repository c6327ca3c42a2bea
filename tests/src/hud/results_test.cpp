/*
 * Checks the screen after a match: the number of waves it credits, the nodes its preparation
 * hides, shows and moves, and the numbers written into its labels. The screen tests each parse a
 * new demo screen and read the outcome back through node visibility, offset overrides and label
 * texts.
 */
#include "hud/results.hpp"

#include <gtest/gtest.h>

#include "hud_screen.hpp"
#include "ngui/node_methods.hpp"

namespace results {
namespace {

using hud_testing::demo_screen;
using hud_testing::node_named;
using hud_testing::shown;

TEST(Results, WavesSurvivedLeaveOutTheWaveThatKilled) {
    // The current wave does not count, so wave 3 gives 2. Wave 0 needs care, since taking one from
    // an unsigned 0 would wrap round to a huge number.
    EXPECT_EQ(waves_survived({.wave = 0}), 0u);
    EXPECT_EQ(waves_survived({.wave = 1}), 0u);
    EXPECT_EQ(waves_survived({.wave = 3}), 2u);
}

TEST(Results, TheFirstFrameHidesTheShareButtonsAndMovesTheBankButton) {
    ngui::NguiScreen screen = demo_screen("results");
    prepare_results_screen(screen);
    for (const std::string_view name : {"Twitter", "ShareButton", "GameOverSprite", "RetryImageButton", "MenuImageButton",
                                        "NextImageButton", "ShopButton", "ArenaFinishNGUI"})
        EXPECT_FALSE(shown(screen, name)) << name;
    for (const std::string_view name : {"MiniGameButton", "BackgroundSurvivalTexture", "BankButton", "QuitButton"})
        EXPECT_TRUE(shown(screen, name)) << name;
    EXPECT_EQ(screen.offset_overrides.at(node_named(screen, "ObjectForCenter")), glm::vec2(-80.0f, 0.0f));
}

TEST(Results, TheLabelsShowTheMatchWithDigitsGrouped) {
    ngui::NguiScreen screen = demo_screen("results");
    // The groups are switched off by hand first, so that the last loop proves fill_results
    // switches them on and does not just find them on.
    for (const std::string_view group : {"BottomLine", "ArenaResults", "BottomLeftCorner"})
        screen.active_overrides[node_named(screen, group)] = false;
    fill_results(screen, 2, -3, 1234567, 2000000);
    const auto text = [&](std::string_view name) { return ngui::label_text(screen, node_named(screen, name)); };
    EXPECT_EQ(text("WavesVal"), "2");
    // The monster count is signed, and a negative one is shown as it is.
    EXPECT_EQ(text("MonstersVal"), "-3");
    EXPECT_EQ(text("ScoreVal"), "1 234 567");
    EXPECT_EQ(text("BEST SCORE VAL"), "2 000 000");
    for (const std::string_view group : {"BottomLine", "ArenaResults", "BottomLeftCorner"})
        EXPECT_TRUE(shown(screen, group)) << group;
}

}  // namespace
}  // namespace results
