// The screens' input driven by scripted mouse state: clicks, slider drags, press effects,
// highlights and the scripted presses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngui/input.hpp"
#include "ngui/node_methods.hpp"
#include "input_app.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"

namespace ngui {
namespace {

using testing::InputApp;
using testing::Seen;
using testing::root;
using testing::widget;
using testing::with_button;
using testing::with_panel;

// Scripts a mouse against small screens and checks what the input systems send and show: click and
// slider messages, thumb and mover offsets, button colours and overlays. Each test hands its nodes
// to InputApp, which runs two frames before any input, and then steps frame by frame. A press is
// picked late in one frame and handled in the next, hence the extra empty steps before
// expectations. Node numbers are indices into the list given to show, the root being 0. Layout
// positions count from the centre with y up, mouse positions are window pixels with y down, so (0,
// 0) is pixel (32, 32).
TEST(NguiClick, OnePressGivesOneClickWithTheNodesName) {
    support::LogCapture log;
    InputApp app;
    const auto screen = app.show({root(), with_button(widget("BtnPlay", 0, {0, 0, 20, 20}))});
    app.press_at(32, 32);
    ASSERT_EQ(app.clicked(), std::vector<std::string>{"BtnPlay"});
    const NguiClick& click = app.world().resource<Seen<NguiClick>>().messages[0];
    EXPECT_EQ(click.screen, screen);
    EXPECT_EQ(click.node, 1u);
    EXPECT_NE(log.text().find("info ngui click: Root/BtnPlay\n"), std::string::npos);
    for (int i = 0; i < 5; ++i) app.step();
    EXPECT_EQ(app.clicked().size(), 1u) << "holding the button sends nothing more";
    // Both calls run a frame of their own, so the button is seen up before it goes down again;
    // without the release the second press would be the same hold.
    app.release();
    app.press();
    app.step();
    app.step();
    EXPECT_EQ(app.clicked().size(), 2u);
}

// The button covers pixels 22 to 42, so (2, 2) meets just the plain UI box and (60, 60) meets
// nothing.
TEST(NguiClick, NoneOnEmptySpaceOrOnOtherNodes) {
    InputApp app;
    app.show({root(), with_button(widget("BtnPlay", 0, {0, 0, 20, 20}))});
    app.ui.node(ui::testing::box(0, 0, 10, 10));  // a UI node that is no hit area
    app.press_at(2, 2);
    app.release();
    app.press_at(60, 60);
    EXPECT_TRUE(app.clicked().empty());
}

TEST(NguiClick, NoneWhileTheCursorIsLocked) {
    InputApp app;
    app.show({root(), with_button(widget("BtnPlay", 0, {0, 0, 20, 20}))});
    // The lock is set before the cursor moves, so the same press that clicks in the first test
    // reaches a button whose input is already blocked.
    app.lock_cursor(true);
    app.press_at(32, 32);
    app.step();
    EXPECT_TRUE(app.clicked().empty());
}

TEST(NguiClick, OnlyTheTopmostOfTwoOverlappingButtons) {
    InputApp app;
    // Top spans pixels 26 to 46 and Below 18 to 38, so x = 32 lies in both. The panel of depth 1
    // lifts Top to z 1000 against 0 for Below.
    app.show({root(), with_panel(with_button(widget("Top", 0, {4, 0, 20, 20})), 1), with_button(widget("Below", 0, {-4, 0, 20, 20}))});
    app.press_at(32, 32);
    app.step();
    EXPECT_EQ(app.clicked(), std::vector<std::string>{"Top"});
}

// A slider 40 units wide (pixels 12 to 52) with its thumb.
std::vector<NodeDef> slider_screen(float value = 0.0f) {
    NodeDef slider = widget("Volume", 0, {0, 0, 40, 8});
    // The thumb is named by its index in the list returned below, so the order of these three
    // nodes matters.
    slider.slider = SliderDef{.value = value, .thumb = 2};
    return {root(), slider, widget("Thumb", 1, {0, 0, 4, 8})};
}

TEST(NguiSliderDrag, APressSetsTheValueAndTheThumb) {
    InputApp app;
    const auto screen = app.show(slider_screen());
    // The value is the cursor's share of the width: (22 - 12) / 40 = 0.25. The thumb's offset
    // counts from the slider's centre, so it becomes -20 + 0.25 * 40 = -10.
    app.press_at(22, 32);
    app.step();
    ASSERT_EQ(app.slid().size(), 1u);
    EXPECT_FLOAT_EQ(app.slid()[0].value, 0.25f);
    EXPECT_EQ(app.slid()[0].node, 1u);
    EXPECT_EQ(app.slid()[0].screen, screen);
    EXPECT_FLOAT_EQ(app.screen(screen).slider_values.at(1), 0.25f);
    EXPECT_EQ(app.screen(screen).offset_overrides.at(2), glm::vec2(-10.0f, 0.0f));
    app.step();
    EXPECT_EQ(app.slid().size(), 1u) << "a still slider sends nothing";
    // A shift of 0.02 pixels over 40 changes the value by 0.0005, which is under the threshold for
    // a message.
    app.move(22.02f, 32);
    app.step();
    EXPECT_EQ(app.slid().size(), 1u) << "a move of 0.001 or less sends nothing";
    // This point is right of the slider's end at 52 and above its band of 28 to 36. The drag
    // started inside goes on anyway, and the value is clamped to 1.
    app.move(63, 10);
    app.step();
    ASSERT_EQ(app.slid().size(), 2u);
    EXPECT_FLOAT_EQ(app.slid()[1].value, 1.0f);
    // The lock blocks new presses on buttons, but the drag under way still follows the cursor to
    // the left end, where the value is 0.
    app.lock_cursor(true);
    app.move(12, 32);
    app.step();
    ASSERT_EQ(app.slid().size(), 3u) << "drags ignore the blocking";
    EXPECT_FLOAT_EQ(app.slid()[2].value, 0.0f);
}

TEST(NguiSliderDrag, PressingAtTheExportedValueSendsNothing) {
    InputApp app;
    app.show(slider_screen(0.5f));
    // Pixel 32 is the middle of the slider, so the press gives 0.5 again; with no change from the
    // starting value there is nothing to report.
    app.press_at(32, 32);
    app.step();
    EXPECT_TRUE(app.slid().empty());
}

TEST(NguiPress, MoversFollowHoverPressAndRelease) {
    InputApp app;
    NodeDef pushed = with_button(widget("Btn", 0, {0, 0, 20, 20}));
    // A mover holds its target node, the offset at rest and the offset while pressed. Targets 99
    // and 77 lie past the six nodes and must be skipped without stopping the entries after them.
    // At rest the on_press nodes are off and the on_release nodes on; a press swaps them.
    pushed.press = PressDef{.move = {MoverDef{2, {0, 1}, {0, -1}}, MoverDef{99, {}, {}}, MoverDef{3, {1, 1}, {2, 2}}},
                            .on_press = {4},
                            .on_release = {5, 77}};
    const auto screen = app.show({root(), pushed, widget("Label", 1, {0, 0, 4, 4}), widget("Icon", 1, {0, 0, 4, 4}),
                                  widget("Down", 1, {0, 0, 4, 4}), widget("Up", 1, {0, 0, 4, 4})});
    NguiScreen& s = app.screen(screen);
    EXPECT_EQ(s.offset_overrides.at(2), glm::vec2(0, 1)) << "a new hit area puts its movers up";
    EXPECT_FALSE(s.active_overrides.at(4));
    EXPECT_TRUE(s.active_overrides.at(5));
    app.move(32, 32);
    app.step();
    EXPECT_EQ(app.screen(screen).offset_overrides.at(2), glm::vec2(0, 1));
    app.press();
    app.step();
    EXPECT_EQ(app.screen(screen).offset_overrides.at(2), glm::vec2(0, -1));
    EXPECT_EQ(app.screen(screen).offset_overrides.at(3), glm::vec2(2, 2)) << "a target beyond the nodes is skipped";
    EXPECT_TRUE(app.screen(screen).active_overrides.at(4));
    EXPECT_FALSE(app.screen(screen).active_overrides.at(5));
    app.release();
    app.step();
    EXPECT_EQ(app.screen(screen).offset_overrides.at(2), glm::vec2(0, 1));
    EXPECT_FALSE(app.screen(screen).active_overrides.at(4));
}

TEST(NguiPress, ColourTweensRestoreTheRememberedColour) {
    InputApp app;
    NodeDef tweened = with_button(widget("Btn", 0, {0, 0, 20, 20}));
    // The tween target is a node index: hovering and pressing recolour node 2, the face, and not
    // the button itself.
    tweened.button->tween = 2;
    tweened.button->hover_color = Colour{0, 1, 0, 1};
    tweened.button->pressed_color = Colour{1, 0, 0, 1};
    NodeDef face = widget("Face", 1, {0, 0, 4, 4});
    face.widget->color = Colour{0.5f, 0.5f, 0.5f, 1};
    const auto screen = app.show({root(), tweened, face});
    app.move(32, 32);
    app.step();
    EXPECT_EQ(app.screen(screen).nodes[2].widget->color, (Colour{0, 1, 0, 1}));
    app.press();
    app.step();
    EXPECT_EQ(app.screen(screen).nodes[2].widget->color, (Colour{1, 0, 0, 1}));
    // Blue is set in the middle of the press to show that the colour restored later is the grey
    // remembered from before the hover, not the one the face had last.
    set_color(app.screen(screen), 2, Colour{0, 0, 1, 1});
    app.release();
    app.move(2, 2);
    app.step();
    EXPECT_EQ(app.screen(screen).nodes[2].widget->color, (Colour{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(app.overlay(screen, 1), glm::vec4(0.0f)) << "a tweened button shows no overlay";
}

TEST(NguiButtonHighlight, PlainButtonsShowOverlaysUntilTheCursorIsLocked) {
    InputApp app;
    // With y up in the layout, (-20, -20) lands at pixel (12, 52) and (20, -20) at (52, 52), the
    // points used further down.
    NodeDef backdrop = with_button(widget("Backdrop", 0, {-20, -20, 8, 8}));
    backdrop.button->backdrop = true;
    NodeDef hover_only = with_button(widget("HoverOnly", 0, {20, -20, 8, 8}));
    hover_only.button->hover_color = Colour{0, 1, 0, 1};
    const auto screen = app.show({root(), with_button(widget("Btn", 0, {0, 0, 20, 20})), backdrop, hover_only});
    app.move(32, 32);
    app.step();
    EXPECT_EQ(app.overlay(screen, 1), HOVERED_OVERLAY);
    app.press();
    app.step();
    EXPECT_EQ(app.overlay(screen, 1), PRESSED_OVERLAY);
    app.release();
    app.step();
    // The cursor stays over the button during the lock, so the overlay goes because of the lock
    // alone and returns once it is lifted, without a mouse move.
    app.lock_cursor(true);
    app.step();
    EXPECT_EQ(app.overlay(screen, 1), glm::vec4(0.0f));
    app.lock_cursor(false);
    app.step();
    EXPECT_EQ(app.overlay(screen, 1), HOVERED_OVERLAY);
    app.press_at(12, 52);
    EXPECT_EQ(app.state(screen, 2), ui::Interaction::Pressed);
    EXPECT_EQ(app.overlay(screen, 2), glm::vec4(0.0f)) << "backdrops show nothing";
    app.release();
    app.move(52, 52);
    app.step();
    EXPECT_EQ(app.overlay(screen, 3), HOVERED_OVERLAY) << "a hover colour alone keeps the overlay";
}

// One value of the press option, with whether BtnExit is expected to be held; BtnBattle is
// expected to be held in each case.
struct ScriptedCase {
    std::string name;
    std::string press;
    bool exit_held;
};

class NguiPressFromEnv : public ::testing::TestWithParam<ScriptedCase> {};

TEST_P(NguiPressFromEnv, HoldsTheNamedButtonsFromThreeSeconds) {
    InputApp app;
    app.world().resource_mut<NguiOptions>().press = GetParam().press;
    const auto screen = app.show({root(), with_button(widget("BtnBattle", 0, {-16, 0, 8, 8})),
                                  with_button(widget("BtnExit", 0, {16, 0, 8, 8})), with_button(widget("BtnOther", 0, {0, 16, 8, 8}))});
    app.step();
    EXPECT_EQ(app.state(screen, 1), ui::Interaction::None) << "not before three seconds";
    // Setting the clock straight to the start time avoids stepping through three seconds of
    // frames.
    app.world().resource_mut<app::GameTime>().elapsed = SCRIPTED_PRESS_START;
    app.step();
    app.step();
    EXPECT_EQ(app.state(screen, 1), ui::Interaction::Pressed);
    EXPECT_EQ(app.state(screen, 2) == ui::Interaction::Pressed, GetParam().exit_held);
    EXPECT_EQ(app.state(screen, 3), ui::Interaction::None);
    EXPECT_EQ(app.overlay(screen, 1), PRESSED_OVERLAY);
    // Pixel (32, 16) is the centre of BtnOther. A real press and release there must neither end
    // the scripted hold nor be mistaken for it, and it alone sends a click.
    app.move(32, 16);
    app.press();
    app.release();
    app.step();
    EXPECT_EQ(app.state(screen, 1), ui::Interaction::Pressed) << "pressed again after a release";
    EXPECT_EQ(app.clicked(), std::vector<std::string>{"BtnOther"}) << "scripted presses send no clicks";
}

// Names are split at the comma and not trimmed: the second case yields a name with a leading
// blank, which matches no node, so BtnExit stays up.
INSTANTIATE_TEST_SUITE_P(NguiInput, NguiPressFromEnv,
                         ::testing::Values(ScriptedCase{"TwoNames", "BtnBattle,BtnExit", true},
                                           ScriptedCase{"BlankAfterTheComma", "BtnBattle, BtnExit", false}), support::CaseName{});

}  // namespace
}  // namespace ngui
