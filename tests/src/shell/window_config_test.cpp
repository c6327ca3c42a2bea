/*
 * Checks how a resolution text is parsed and how it shapes the main window's settings. The text
 * acts in three separate ways: its presence removes the decorations, a successful parse sets the
 * size and the fixed scale, and the full HD spelling picks a monitor for fullscreen. The autoshot
 * flag changes focus and stacking level instead.
 */
#include <gtest/gtest.h>

#include "shell/engine.hpp"
#include "shell/window_config.hpp"
#include "support/case_name.hpp"

namespace startup {
namespace {

struct ResolutionCase {
    std::string name;
    std::string text;
    std::optional<Resolution> expected;
};

class ResolutionParse : public testing::TestWithParam<ResolutionCase> {};

TEST_P(ResolutionParse, Parses) { EXPECT_EQ(parse_resolution(GetParam().text), GetParam().expected); }

// The text is split at the first lower-case x, and both sides must be whole unsigned 32-bit
// numbers with an optional plus. So 800x600x2 fails because its height would be "600x2", and
// 4294967295 fits where 4294967296 overflows.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolutionParse,
    testing::Values(ResolutionCase{"Plain", "800x600", Resolution{800, 600}},
                    ResolutionCase{"UpperCaseX", "800X600", std::nullopt},
                    ResolutionCase{"LeadingPlus", "+800x600", Resolution{800, 600}},
                    ResolutionCase{"PlusOnHeight", "800x+600", Resolution{800, 600}},
                    ResolutionCase{"FullHd", "1920x1080", Resolution{1920, 1080}},
                    ResolutionCase{"Junk", "big", std::nullopt},
                    ResolutionCase{"Empty", "", std::nullopt},
                    ResolutionCase{"NoWidth", "x600", std::nullopt},
                    ResolutionCase{"NoHeight", "800x", std::nullopt},
                    ResolutionCase{"Spaces", "800 x 600", std::nullopt},
                    ResolutionCase{"Minus", "-800x600", std::nullopt},
                    ResolutionCase{"SecondXInHeight", "800x600x2", std::nullopt},
                    ResolutionCase{"Overflow", "4294967296x600", std::nullopt},
                    ResolutionCase{"MaxU32", "4294967295x1", Resolution{4294967295u, 1}}),
    support::CaseName{});

// No text at all is the one case here that keeps the decorations.
TEST(PrimaryWindow, DefaultsWithoutTrwkRes) {
    const auto w = primary_window_settings(std::nullopt, false);
    EXPECT_EQ(w.title, "Tarnwick (Quill)");
    EXPECT_EQ(w.width, 1280u);
    EXPECT_EQ(w.height, 720u);
    EXPECT_TRUE(w.decorations);
    EXPECT_FALSE(w.fixed_scale_one);
    EXPECT_EQ(w.fullscreen_monitor, std::nullopt);
    EXPECT_TRUE(w.focused);
    EXPECT_EQ(w.level, window::WindowLevel::Normal);
}

TEST(PrimaryWindow, ParsedSizeDropsDecorationsAndFixesTheScale) {
    const auto w = primary_window_settings("800x600", false);
    EXPECT_EQ(w.width, 800u);
    EXPECT_EQ(w.height, 600u);
    EXPECT_FALSE(w.decorations);
    EXPECT_TRUE(w.fixed_scale_one);
    EXPECT_EQ(w.fullscreen_monitor, std::nullopt);
}

// The capital X does not parse, so size and scale stay at their defaults, yet the mere presence of
// a text still drops the decorations.
TEST(PrimaryWindow, UnparsedValueStillDropsDecorations) {
    const auto w = primary_window_settings("800X600", false);
    EXPECT_EQ(w.width, 1280u);
    EXPECT_EQ(w.height, 720u);
    EXPECT_FALSE(w.decorations);
    EXPECT_FALSE(w.fixed_scale_one);
}

TEST(PrimaryWindow, FullHdIsBorderlessFullscreenOnTheSecondMonitor) {
    EXPECT_EQ(primary_window_settings("1920x1080", false).fullscreen_monitor, 1);
    // The plus form parses to the same 1920 by 1080 but does not go fullscreen, so the choice
    // depends on the spelling and not on the parsed size.
    EXPECT_EQ(primary_window_settings("+1920x1080", false).fullscreen_monitor, std::nullopt);
}

// An automatic screenshot run must not take the focus or cover the user's other windows.
TEST(PrimaryWindow, AutoshotOpensUnfocusedAtTheBottom) {
    const auto w = primary_window_settings(std::nullopt, true);
    EXPECT_FALSE(w.focused);
    EXPECT_EQ(w.level, window::WindowLevel::AlwaysOnBottom);
}

}  // namespace
}  // namespace startup
