/*
 * Checks how the touch layout is turned into a desktop HUD, and which texts, fills, frames and
 * messages follow from the state of the player and the arena. The layout tests parse the demo
 * screen and let resolve_hud_screen hide, move and find its nodes. The HudNodes it returns holds
 * indices into that same screen, so the two belong together when they go on to anchor_corners or
 * ancestor_chain. The other tests call functions on plain values, several of them through tables
 * of cases.
 */
#include "hud/ingame_ui.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hud_screen.hpp"
#include "ngui/node_methods.hpp"

namespace ingame_ui {
namespace {

using hud_testing::demo_screen;
using hud_testing::node_named;
using hud_testing::shown;

// The order of the members matters: they are initialised as declared, and resolve_hud_screen reads
// and changes screen, so screen has to come first. If resolving fails, nodes is a default
// HudNodes.
struct ResolvedHud {
    ngui::NguiScreen screen = demo_screen("ingame");
    HudNodes nodes = resolve_hud_screen(screen).value_or(HudNodes{});
};

// Two of the hidden names differ only by a trailing space; trimming it would check the first name
// twice and lose the second.
TEST(ResolveHud, TheTouchLayoutBecomesTheDesktopHud) {
    ResolvedHud hud;
    const auto& s = hud.screen;
    // Kept: the path down to the tips, the six groups of the container and what they show.
    for (const std::string_view name : {"TipsPanel", "ProgressBarHealth", "Pause Button", "Immortality", "ObjectForCenter",
                                        "PrimaryToggle", "PremiumToggle"})
        EXPECT_TRUE(shown(s, name)) << name;
    // Hidden: touch controls, the extras beside the groups, and everything the systems show later.
    for (const std::string_view name : {"NetworkChat", "TutorialOverlay", "Minimap", "Joystick", "JumpButton", "FireButton",
                                        "ChatButton", "JetpackSFX", "ScopeFrame", "ReloadBar", "WaveDone", "KillStreakLabel",
                                        "Panel_Tap_Dater", "TutorTargetAnchor", "ModulesIcons", "EndlessAmmo_Layout",
                                        "EndlessAmmo_Layout "})
        EXPECT_FALSE(shown(s, name)) << name;
    EXPECT_EQ(hud.nodes.toggles.size(), 6u);
    // The toggles keep a fixed order, with MelleToggle third. The test with a missing toggle below
    // relies on that place.
    EXPECT_EQ(s.nodes[hud.nodes.toggles[2].toggle].name, "MelleToggle");
    EXPECT_EQ(s.offset_overrides.at(node_named(s, "ObjectForCenter")), glm::vec2(0.0f, -40.0f));
    EXPECT_EQ(s.size_overrides.at(node_named(s, "AnchorPanel")), glm::vec2(598.4f, 213.4f));
}

TEST(ResolveHud, TheTipsTakeTheTableThenTheSlotsInToggleOrder) {
    ResolvedHud hud;
    std::vector<controls::InputAction> actions;
    for (const KeyTip& tip : hud.nodes.key_tips) actions.push_back(tip.action);
    using A = controls::InputAction;
    // Three tips come from the table and one from each of the six toggles, nine in all, so
    // key_tips[3] below is the tip of the first slot.
    EXPECT_EQ(actions, (std::vector<A>{A::Reload, A::Fire, A::Aim, A::Slot1, A::Slot2, A::Slot3, A::Slot4, A::Slot5, A::Slot6}));
    EXPECT_EQ(hud.screen.size_overrides.at(hud.nodes.key_tips[3].node), glm::vec2(64.0f, 64.0f));
}

TEST(ResolveHud, AMissingToggleMovesTheLaterTipsOneSlotDown) {
    ngui::NguiScreen screen = demo_screen("ingame");
    // Renaming takes the node out of reach of a lookup by name while the other nodes keep their
    // indices and parents.
    screen.nodes[node_named(screen, "BackupToggle")].name = "Gone";
    const auto nodes = resolve_hud_screen(screen).value();
    ASSERT_EQ(nodes.toggles.size(), 5u);
    EXPECT_EQ(screen.nodes[nodes.toggles[1].toggle].name, "MelleToggle");
    // After the three tips of the table, index 4 belongs to toggles[1]. That is now MelleToggle,
    // so it gets Slot2, where the full layout gives it Slot3.
    EXPECT_EQ(nodes.key_tips[4].action, controls::InputAction::Slot2);
}

TEST(ResolveHud, OtherRootsAndAFrameWithoutItsParentAreLeftAlone) {
    ngui::NguiScreen other = demo_screen("results");
    EXPECT_FALSE(resolve_hud_screen(other));
    // A refused screen must come back unchanged: resolving has to find out that it cannot go on
    // before it writes the first override.
    EXPECT_TRUE(other.active_overrides.empty());
    ngui::NguiScreen orphan = demo_screen("ingame");
    orphan.nodes[node_named(orphan, "InGameInterface")].parent.reset();
    EXPECT_FALSE(resolve_hud_screen(orphan));
    EXPECT_TRUE(orphan.active_overrides.empty());
}

TEST(AnchorHud, TheCornersFollowTheCanvasWidth) {
    ResolvedHud hud;
    // The canvas is 768 units high whatever the window, so its width is 1280 * 768 / 720, about
    // 1365.3. A window height of 0 counts as 1, which avoids a division by zero and gives 1000 *
    // 768 = 768000.
    EXPECT_FLOAT_EQ(canvas_width(1280.0f, 720.0f), 1280.0f * 768.0f / 720.0f);
    EXPECT_FLOAT_EQ(canvas_width(1000.0f, 0.0f), 768000.0f);
    anchor_corners(hud.screen, hud.nodes, 1000.0f);
    // Offsets are measured from the canvas centre with y upwards: half of the width 1000 to each
    // side, and 768 / 2 = 384 up or down.
    EXPECT_EQ(hud.screen.offset_overrides.at(*hud.nodes.top_left_anchor), glm::vec2(-500.0f, 384.0f));
    EXPECT_EQ(hud.screen.offset_overrides.at(*hud.nodes.top_right_anchor), glm::vec2(500.0f, 384.0f));
    EXPECT_EQ(hud.screen.offset_overrides.at(*hud.nodes.bottom_right_anchor), glm::vec2(500.0f, -384.0f));
}

TEST(PlayerStatus, HealthEasesAtMostItsRateAndShowsItsPercent) {
    struct Case {
        std::optional<float> shown;
        float health;
        float seconds;
        float expected;
        std::string text;
    };
    // Full health is 9, so 4.5 aims at 0.5. In 0.1 s the bar falls from 1.0 to 0.87, a rate of 1.3
    // per second. The step stops at the target: 0.5 + 1.3 would overshoot, but ends at 1.0, and
    // 0.1 on its way down ends at 0.
    const Case cases[] = {
        {1.0f, 4.5f, 0.1f, 0.87f, "87%"},
        {std::nullopt, 4.5f, 0.1f, 0.5f, "50%"},  // the first frame starts at the target
        {0.5f, 20.0f, 1.0f, 1.0f, "100%"},       // above full health counts as full
        {0.2f, 0.0f, 0.0f, 0.2f, "20%"},         // a paused clock stands still
        {0.1f, -3.0f, 1.0f, 0.0f, "0%"},
    };
    for (const Case& c : cases) {
        const float shown = eased_health(c.shown, c.health, c.seconds);
        EXPECT_NEAR(shown, c.expected, 1e-6f) << c.health;
        EXPECT_EQ(health_percent(shown), c.text) << c.health;
    }
    EXPECT_EQ(health_percent(0.125f), "12%");  // a tie goes to the even neighbour
}

TEST(PlayerStatus, AmmoTextsLeaveMeleeEmpty) {
    std::vector<weapons::WeaponSlot> slots(3);
    slots[0].clip = 12;
    slots[0].reserve = 36;
    slots[1].def.isMelee = true;
    slots[1].clip = 5;
    // The melee slot ignores its clip of 5 but still takes up an entry, so each text stays at the
    // index of its slot. The untouched third slot shows its zero counts.
    EXPECT_EQ(ammo_texts(slots), (std::vector<std::string>{"12/36", "", "0/0"}));
}

TEST(PlayerStatus, ProtectionFillsFromFullAndCountsPastTheInt32RangeClamp) {
    EXPECT_FLOAT_EQ(protection_fill(2.3f), 1.0f);
    EXPECT_FLOAT_EQ(protection_fill(0.4f), 0.37f);
    // The count is larger than the greatest int32, 2147483647, and is held there; a plain
    // conversion would turn it negative.
    EXPECT_EQ(hud_count(3000000000u), "2 147 483 647");
    EXPECT_EQ(hud_count(1234567u), "1 234 567");
    EXPECT_EQ(hud_count(0u), "0");
}

TEST(Spinner, FramesFollowTheReloadAndAShortTimeCountsAsTheFloor) {
    // The frame is the elapsed share of 48 steps, rounded down: with 1.5 s of 2 s left, 0.25 * 48
    // = 12. The result is held between 0 and 48, which the cases with 3.0 and -1.0 seconds left
    // reach.
    EXPECT_EQ(spinner_frame(1.5f, 2.0f), 12u);
    EXPECT_EQ(spinner_frame(0.001f, 2.0f), 47u);
    EXPECT_EQ(spinner_frame(3.0f, 2.0f), 0u);  // more left than the whole reload
    // A whole time of 0 counts as 0.01, so nothing is divided by zero: 1 - 0.005 / 0.01 is half,
    // frame 24.
    EXPECT_EQ(spinner_frame(0.005f, 0.0f), 24u);
    EXPECT_EQ(spinner_frame(-1.0f, 2.0f), 48u);
}

TEST(Spinner, AFrameKeepsTheWedgeCounterClockwiseFromTwelve) {
    constexpr std::uint32_t side = 8;
    const std::vector<std::uint8_t> opaque(side * side * 4, 255);
    const auto alpha = [&](const std::vector<std::uint8_t>& texels, std::uint32_t x, std::uint32_t y) {
        return texels[(y * side + x) * 4 + 3];
    };
    // Frame 12 of 48 keeps a quarter turn. Row 0 is the top of the image, so the texel at (1, 2)
    // lies in the upper left.
    const auto quarter = spinner_texels(opaque, side, side, 12).value();
    EXPECT_EQ(alpha(quarter, 1, 2), 255);  // upper left: the first quarter turn counter-clockwise
    EXPECT_EQ(alpha(quarter, 6, 2), 0);    // upper right: the last quarter
    EXPECT_EQ(alpha(quarter, 1, 6), 0);
    const auto full = spinner_texels(opaque, side, side, 48).value();
    EXPECT_EQ(full, opaque);
    const auto empty = spinner_texels(opaque, side, side, 0).value();
    EXPECT_EQ(alpha(empty, 6, 6), 0);
}

TEST(Spinner, ATextureShorterThanItsSizeMakesNoFrames) {
    const std::vector<std::uint8_t> short_texels(8 * 8 * 4 - 1, 255);
    EXPECT_FALSE(spinner_texels(short_texels, 8, 8, 10));
    // 65536 * 65536 * 4 is 2^34, which wraps to 0 in 32 bits. The size check has to be made in
    // wider arithmetic, or this buffer would seem long enough.
    EXPECT_FALSE(spinner_texels(short_texels, 0x10000u, 0x10000u, 10));
}

TEST(WaveMessages, FollowTheArenaTimersAtTheSampleTimes) {
    struct Case {
        bots::Wave wave;
        float health;
        WaveMessages expected;
    };
    // With no zombies left, a timer of 7.0 still shows the done message, and later samples count
    // down. The count is rounded up and at most 5: 5.25 shows 5, 3.2 shows 4 and 0.3 shows 1. The
    // fresh-wave message is there at 1.0 s elapsed and gone at 1.25 s; wave 1 does not show it.
    // With health at 0 the first message stays away.
    const Case cases[] = {
        {{.wave = 0, .timer = 2.0f}, 9.0f, {.first = true}},
        {{.wave = 0, .timer = 2.0f}, 0.0f, {}},
        {{.wave = 2, .timer = 7.0f, .zombies = 0}, 9.0f, {.done = true}},
        {{.wave = 2, .timer = 5.25f, .zombies = 0}, 9.0f, {.count = 5}},
        {{.wave = 2, .timer = 3.2f, .zombies = 0}, 9.0f, {.count = 4}},
        {{.wave = 2, .timer = 0.3f, .zombies = 0}, 9.0f, {.count = 1}},
        {{.wave = 3, .timer = 0.0f, .zombies = 9, .elapsed = 1.0f}, 9.0f, {.fresh_wave = true}},
        {{.wave = 3, .timer = 0.0f, .zombies = 9, .elapsed = 1.25f}, 9.0f, {}},
        {{.wave = 1, .timer = 0.0f, .zombies = 9, .elapsed = 0.5f}, 9.0f, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wave_messages(c.wave, c.health, true), c.expected) << c.wave.wave << " " << c.wave.timer;
    EXPECT_EQ(wave_messages({.wave = 0}, 9.0f, false), WaveMessages{});
}

TEST(ArenaLabels, ShowScoreWaveAndZombiesAndTakeTheSwitchsPieces) {
    // Before the first wave the labels announce wave 1 and 45 zombies, and the stored count of 3
    // is not used.
    const bots::Wave before{.wave = 0, .zombies = 3};
    EXPECT_EQ(arena_texts(12345, before), (ArenaTexts{"12 345", "Wave 1", "45"}));
    EXPECT_EQ(arena_texts(0, {.wave = 4, .zombies = 7}), (ArenaTexts{"0", "Wave 4", "7"}));
    struct Case {
        std::string_view pieces;
        ArenaTexts expected;
    };
    // The pieces between bars replace score, wave and zombies in that order. In "a|b" the third
    // label has no piece and keeps its 45. In "a||c|d" the empty middle piece does replace the
    // wave text, and the fourth piece is dropped.
    const Case cases[] = {
        {"a|b", {"a", "b", "45"}},
        {"a||c|d", {"a", "", "c"}},
        {"", {"", "Wave 1", "45"}},
    };
    for (const Case& c : cases) {
        ArenaTexts texts = arena_texts(12345, before);
        override_arena_texts(texts, c.pieces);
        EXPECT_EQ(texts, c.expected) << c.pieces;
    }
}

TEST(AncestorChain, WalksUpToTheTopNode) {
    ResolvedHud hud;
    // The chain starts with the given node itself and ends at node 0, the root; without a node it
    // is empty.
    const auto chain = ancestor_chain(hud.screen, hud.nodes.bottom_right_anchor);
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front(), *hud.nodes.bottom_right_anchor);
    EXPECT_EQ(chain.back(), 0u);
    EXPECT_TRUE(ancestor_chain(hud.screen, std::nullopt).empty());
}

}  // namespace
}  // namespace ingame_ui
