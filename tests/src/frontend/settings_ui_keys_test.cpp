/*
 * Tests the key tab of the settings window: the list of rows and its scrolling, the key pictures
 * and the change of a binding. A row click sets the waiting action in Rebinding; the next key
 * either goes straight into Controls or, when another action holds it, into a pending swap that
 * needs an apply or a cancel. A finished change updates the row's label, writes controls.json and
 * logs a line. Escape, hiding the screen or leaving the tab ends the operation with Controls
 * untouched.
 */
#include <gtest/gtest.h>

#include "frontend/settings_ui_options.hpp"
#include "shell/engine.hpp"
#include "src/frontend/settings_app.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace settings_ui {
namespace {

using controls::InputAction;
using controls::KeyCode;
using testing::SettingsApp;

// Row indexes count from 0. At scroll position 0 the list shows rows 0 to 8, so this row and
// VIEW_ROW are both out of sight and shown() is false for their parts.
constexpr std::size_t JUMP_ROW = 14;
// A row with a fixed binding: it has state_CantChange active, and a click on it starts no wait.
constexpr std::size_t VIEW_ROW = 10;

SettingsUiOptions key_tab(std::uint32_t first_row = 0) {
    SettingsUiOptions options;
    options.tab = "TabRebind";
    options.list_scroll = first_row;
    return options;
}

// Looks the rows up anew on each call, so an index stays usable after frames that change the
// screen.
std::size_t row_node(SettingsApp& app, std::size_t row) { return key_rows(app.screen()).at(row); }

std::size_t in_row(SettingsApp& app, std::size_t row, std::string_view name) {
    // The search starts at the row, since the rows repeat the same part names.
    return ngui::find_descendant(app.screen(), row_node(app, row), name).value();
}

controls::Binding binding(SettingsApp& app, InputAction action) { return controls::binding_of(app.bindings(), action); }

TEST(KeyList, EighteenRowsWithTheirLabelsAndBindings) {
    SettingsApp app(key_tab());
    ASSERT_EQ(key_rows(app.screen()).size(), KEY_ROW_COUNT);
    EXPECT_EQ(app.text(in_row(app, 0, "ActionLabel")), "Primary Category");
    EXPECT_EQ(app.text(in_row(app, 0, "ButtonLabel")), "1");
    EXPECT_EQ(app.text(in_row(app, JUMP_ROW, "ActionLabel")), "Jump");
    EXPECT_EQ(app.text(in_row(app, JUMP_ROW, "ButtonLabel")), "Space");
    EXPECT_EQ(app.text(in_row(app, 11, "ButtonLabel")), "Mouse 1");
    // Preparing the screen again makes no further rows.
    prepare_key_list(app.screen(), app.bindings(), 0);
    EXPECT_EQ(key_rows(app.screen()).size(), KEY_ROW_COUNT);
}

TEST(KeyList, AScrollPositionShowsNineRowsFromThere) {
    SettingsApp app(key_tab(5));
    const auto rows = key_rows(app.screen());
    const glm::vec2 top{app.screen().nodes[rows[0]].pos.x, app.screen().nodes[rows[0]].pos.y};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Nine rows from 5 on are rows 5 to 13. Hidden rows get offsets too: row 5 sits at the
        // top, row 13 is 8 * 40 = 320 below it and row 0 is 200 above it.
        EXPECT_EQ(app.screen().active_overrides.at(rows[i]), i >= 5 && i < 14) << i;
        EXPECT_EQ(app.screen().offset_overrides.at(rows[i]), top - glm::vec2(0.0f, (static_cast<float>(i) - 5.0f) * 40.0f)) << i;
    }
}

TEST(KeyList, AScrollBeyondTheRowsShowsNone) {
    // A start taken from the options is used as it is, not cut to 9, the last start the wheel can
    // reach.
    SettingsApp app(key_tab(20));
    for (const auto row : key_rows(app.screen())) EXPECT_FALSE(app.screen().active_overrides.at(row));
}

TEST(KeyList, TheWheelMovesOneRowPerFrameAndStopsAtBothEnds) {
    // Only the direction of the wheel counts: -3 moves one row down and 0.5 one row up. With 18
    // rows and nine in view the last start is 18 - 9 = 9; five rows fit at once, so their start
    // stays 0.
    EXPECT_EQ(scrolled_first_row(0, 1.0f, 18), 0u);
    EXPECT_EQ(scrolled_first_row(0, -3.0f, 18), 1u);
    EXPECT_EQ(scrolled_first_row(9, -1.0f, 18), 9u);
    EXPECT_EQ(scrolled_first_row(9, 0.5f, 18), 8u);
    EXPECT_EQ(scrolled_first_row(0, -1.0f, 5), 0u);

    SettingsApp app(key_tab());
    const auto last = row_node(app, 17);
    for (int i = 0; i < 12; ++i) {
        // Set again in each round, because frame() clears the wheel. Twelve steps are three more
        // than it takes to reach the last start, so the end has to hold.
        app.world().resource_mut<window::MouseWheel>().y = -1.0f;
        app.frame();
    }
    EXPECT_TRUE(app.screen().active_overrides.at(last));
    EXPECT_FALSE(app.screen().active_overrides.at(row_node(app, 8)));
    EXPECT_TRUE(app.screen().active_overrides.at(row_node(app, 9)));
}

TEST(KeyList, TheWheelDoesNothingOnAnotherTab) {
    SettingsApp app;  // the general tab
    app.world().resource_mut<window::MouseWheel>().y = -1.0f;
    app.frame();
    // The row's own override is read here, because shown() would also depend on the panel around
    // the row.
    EXPECT_TRUE(app.screen().active_overrides.at(row_node(app, 0)));
}

TEST(KeyCaps, ThePictureSizeComesFromThePngHeader) {
    EXPECT_EQ(key_cap_size(support::DEMO_EXPORT / "ui/keys/kb_Space.png"), glm::vec2(96.0f, 32.0f));
    EXPECT_EQ(key_cap_size(support::DEMO_EXPORT / "ui/keys/kb_Tilde.png"), std::nullopt);
    support::TempFolder folder;
    // This text is long enough but lacks the PNG signature. The next file begins like one but ends
    // after 4 of its 8 bytes, and the last path is a folder. Each yields no size instead of an
    // error.
    EXPECT_EQ(key_cap_size(folder.write("kb_X.png", "not a picture, but long enough")), std::nullopt);
    EXPECT_EQ(key_cap_size(folder.write("kb_Y.png", "\x89PNG")), std::nullopt);
    EXPECT_EQ(key_cap_size(folder.path()), std::nullopt);
}

TEST(KeyCaps, RowsWithAPictureShowItAtItsSizeAndTheOthersTheirText) {
    SettingsApp app(key_tab());
    // Slot 1 on a key the export has no picture for, so row 0 shows its text.
    app.world().resource_mut<controls::Controls>().bindings[controls::index_of(controls::InputAction::Slot1)] =
        controls::key(controls::KeyCode::Backquote);
    // The binding was changed directly in Controls, so a frame has to run before the rows follow
    // it.
    app.frame();
    const auto jump_icon = in_row(app, JUMP_ROW, "ButtonIcon");
    EXPECT_EQ(app.screen().size_overrides.at(jump_icon), glm::vec2(96.0f, 32.0f));
    EXPECT_TRUE(app.screen().image_overrides.contains(jump_icon));
    // The Jump row lies below the nine shown rows: its own parts tell.
    EXPECT_TRUE(app.screen().active_overrides.at(in_row(app, JUMP_ROW, "ButtonIconScaler")));
    EXPECT_FALSE(app.screen().active_overrides.at(in_row(app, JUMP_ROW, "ButtonLabel")));
    EXPECT_FALSE(app.shown(in_row(app, 0, "ButtonIconScaler")));
    EXPECT_TRUE(app.shown(in_row(app, 0, "ButtonLabel")));
    // A fixed row gets its picture at its own size as well, but inside the other state node.
    EXPECT_TRUE(app.screen().active_overrides.at(in_row(app, VIEW_ROW, "state_CantChange")));
    EXPECT_FALSE(app.screen().active_overrides.at(in_row(app, VIEW_ROW, "state_CanChange")));
    EXPECT_EQ(app.screen().size_overrides.at(in_row(app, VIEW_ROW, "ButtonIcon")), glm::vec2(32.0f, 40.0f));
}

TEST(KeyCaps, AScreenBuiltAfterItsFirstCapsGetsThemAnew) {
    SettingsApp app(key_tab());
    const auto late = app.world().spawn(ecs::Name{"ngui late"}, testing::demo_settings_screen());
    // This frame runs while the late screen is not built yet. The caps must not count as done for
    // it, or the rows made by the build below would keep their text.
    app.frame();
    auto& screen = *app.world().get_mut<ngui::NguiScreen>(late);
    build_settings_window(screen, {}, {}, key_tab());
    app.frame();
    const auto& built = app.world().component<ngui::NguiScreen>(late);
    const auto jump = key_rows(built).at(JUMP_ROW);
    EXPECT_TRUE(built.active_overrides.at(ngui::find_descendant(built, jump, "ButtonIconScaler").value()));
    EXPECT_FALSE(built.active_overrides.at(ngui::find_descendant(built, jump, "ButtonLabel").value()));
}

TEST(Rebinding, ARowClickWaitsAndTheNextKeyRebindsAndSaves) {
    support::LogCapture log;
    SettingsApp app(key_tab());
    app.click(row_node(app, JUMP_ROW));
    ASSERT_EQ(app.rebinding().waiting, InputAction::Jump);
    EXPECT_TRUE(app.shown(app.node("ChangeButtonWindow_Normal")));
    // No other action holds KeyJ, so it is bound at once and no swap is offered.
    app.press(window::KeyCode::KeyJ);
    EXPECT_EQ(binding(app, InputAction::Jump), controls::key(KeyCode::KeyJ));
    EXPECT_FALSE(app.rebinding().busy());
    EXPECT_FALSE(app.shown(app.node("ChangeButtonWindow_Normal")));
    EXPECT_EQ(app.text(in_row(app, JUMP_ROW, "ButtonLabel")), "J");
    // The file is there after the single frame of the key press, so binding and saving happen in
    // the same update.
    const auto saved = app.user.read("controls.json");
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("\"jump\": \"KeyJ\""), std::string::npos) << *saved;
    EXPECT_NE(log.text().find("info key binding: waiting for a key for Jump\n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("info key binding: Jump = Key(KeyJ)\n"), std::string::npos) << log.text();
}

TEST(Rebinding, AKeyPressedInTheFrameOfTheClickIsIgnored) {
    SettingsApp app(key_tab());
    // KeyK and the click fall into the one frame that click() runs. If the new wait took keys at
    // once, Jump would be bound to KeyK here.
    app.world().resource_mut<window::KeyboardInput>().just_pressed.push_back(window::KeyCode::KeyK);
    app.click(row_node(app, JUMP_ROW));
    EXPECT_EQ(app.rebinding().waiting, InputAction::Jump);
    app.press(window::KeyCode::KeyL);
    EXPECT_EQ(binding(app, InputAction::Jump), controls::key(KeyCode::KeyL));
}

TEST(Rebinding, FixedRowsCannotBeRebound) {
    SettingsApp app(key_tab());
    app.click(row_node(app, VIEW_ROW));
    EXPECT_FALSE(app.rebinding().busy());
}

TEST(Rebinding, AKeyInUseOffersASwap) {
    support::LogCapture log;
    SettingsApp app(key_tab());
    app.click(row_node(app, JUMP_ROW));
    // Reload holds KeyR by default, so the key is not bound yet and the clash is kept in pending.
    app.press(window::KeyCode::KeyR);
    ASSERT_TRUE(app.rebinding().pending);
    EXPECT_EQ(app.rebinding().pending->other, InputAction::Reload);
    EXPECT_TRUE(app.shown(app.node("ChangeButtonWindow_Used")));
    EXPECT_EQ(app.text(app.node("ChangeButtonWindow_Used/Label_category")), "R:");
    EXPECT_EQ(app.text(app.node("ChangeButtonWindow_Used/Label_action")), "Reload");
    EXPECT_EQ(binding(app, InputAction::Jump), controls::key(KeyCode::Space)) << "nothing changes before the answer";

    app.click("ChangeButtonWindow_Used/btn_apply");
    EXPECT_EQ(binding(app, InputAction::Jump), controls::key(KeyCode::KeyR));
    // Reload takes over the old key of Jump, so neither action is left without a key.
    EXPECT_EQ(binding(app, InputAction::Reload), controls::key(KeyCode::Space));
    EXPECT_FALSE(app.rebinding().busy());
    // The frame in which the rebinding ended is recorded, and the counter has moved on by one
    // since then.
    EXPECT_EQ(app.rebinding().closed, app.frame_number() - 1) << "the frame just run";
    EXPECT_FALSE(app.shown(app.node("ChangeButtonWindow_Used")));
    EXPECT_EQ(app.text(in_row(app, JUMP_ROW, "ButtonLabel")), "R");
    const auto saved = app.user.read("controls.json");
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("\"reload\": \"Space\""), std::string::npos) << *saved;
    EXPECT_NE(log.text().find("info key binding: Jump = Key(KeyR), Reload = Key(Space)\n"), std::string::npos)
        << log.text();
}

TEST(Rebinding, CancellingTheSwapChangesNothing) {
    SettingsApp app(key_tab());
    app.click(row_node(app, JUMP_ROW));
    app.press(window::KeyCode::KeyR);
    app.click("ChangeButtonWindow_Used/btn_cancel");
    EXPECT_EQ(app.bindings(), controls::default_controls());
    EXPECT_FALSE(app.rebinding().busy());
    // There is no file at all: a cancelled swap does not cause a save.
    EXPECT_FALSE(app.user.read("controls.json"));
}

TEST(Rebinding, TheResetWindowRestoresTheDefaults) {
    support::LogCapture log;
    SettingsApp app(key_tab());
    app.world().resource_mut<controls::Controls>().bindings[controls::index_of(InputAction::Jump)] =
        controls::key(KeyCode::KeyJ);
    // The first click only opens the confirmation; its btn_apply does the reset and the save.
    app.click("btn_Default_Settings_active");
    EXPECT_TRUE(app.shown(app.node("Default_Settings_window (OFF)")));
    app.click("Default_Settings_window (OFF)/btn_apply");
    EXPECT_EQ(app.bindings(), controls::default_controls());
    EXPECT_FALSE(app.shown(app.node("Default_Settings_window (OFF)")));
    EXPECT_EQ(app.text(in_row(app, JUMP_ROW, "ButtonLabel")), "Space");
    EXPECT_TRUE(app.user.read("controls.json"));
    EXPECT_NE(log.text().find("info key bindings reset to defaults\n"), std::string::npos) << log.text();
}

TEST(Rebinding, EscapeWhileWaitingCancels) {
    SettingsApp app(key_tab());
    app.click(row_node(app, JUMP_ROW));
    app.press(window::KeyCode::Escape);
    EXPECT_FALSE(app.rebinding().busy());
    EXPECT_EQ(app.rebinding().closed, app.frame_number() - 1) << "the frame just run";
    EXPECT_FALSE(app.shown(app.node("ChangeButtonWindow_Normal")));
    // A key pressed after the cancel must not find a wait still open.
    app.press(window::KeyCode::KeyJ);
    EXPECT_EQ(app.bindings(), controls::default_controls());
}

TEST(Rebinding, HidingTheScreenWhileWaitingCancels) {
    SettingsApp app(key_tab());
    app.click(row_node(app, JUMP_ROW));
    // Inserting the component again replaces the old visibility. The wait has to end, not pause:
    // once the screen is back, KeyJ must not be taken for Jump.
    app.world().insert(app.screen_entity, ecs::Visibility::Hidden);
    app.frames(2);
    EXPECT_FALSE(app.rebinding().busy());
    app.world().insert(app.screen_entity, ecs::Visibility::Inherited);
    app.frames(2);
    app.press(window::KeyCode::KeyJ);
    EXPECT_EQ(app.bindings(), controls::default_controls());
    EXPECT_FALSE(app.shown(app.node("ChangeButtonWindow_Normal")));
}

TEST(Rebinding, LeavingTheKeyTabWhileASwapIsOfferedCancelsIt) {
    SettingsApp app(key_tab());
    app.click(row_node(app, JUMP_ROW));
    app.press(window::KeyCode::KeyR);
    ASSERT_TRUE(app.rebinding().pending);
    // A change of tab counts as a cancel, so neither of the two actions in the swap gets a new
    // key.
    app.click("TabsTable/TabSetting");
    app.frame();
    EXPECT_FALSE(app.rebinding().busy());
    EXPECT_EQ(app.bindings(), controls::default_controls());
}

TEST(Rebinding, TheRebindVariableEndsAWaitAfterSixtyFrames) {
    SettingsUiOptions options = key_tab();
    options.rebind_key = "KeyJ";
    SettingsApp app(options);
    // The click itself runs one frame, so 60 have run after the next 59 and Jump still waits. Two
    // more are enough for KeyJ to be bound, though no key was pressed.
    app.click(row_node(app, JUMP_ROW));
    app.frames(59);
    EXPECT_TRUE(app.rebinding().waiting);
    app.frames(2);
    EXPECT_EQ(binding(app, InputAction::Jump), controls::key(KeyCode::KeyJ));
}

TEST(Rebinding, ARebindVariableThatNamesNoBindingNeverEndsTheWait) {
    SettingsUiOptions options = key_tab();
    // Jay names no key, and 80 frames go well past the sixty after which a valid name would have
    // ended the wait.
    options.rebind_key = "Jay";
    SettingsApp app(options);
    app.click(row_node(app, JUMP_ROW));
    app.frames(80);
    EXPECT_TRUE(app.rebinding().waiting);
}

TEST(Rebinding, LogFormsOfBindings) {
    EXPECT_EQ(binding_log_form(controls::key(KeyCode::Space)), "Key(Space)");
    EXPECT_EQ(binding_log_form(controls::mouse(controls::MouseButton::Right)), "Mouse(Right)");
    // The log uses the action's name from the code, while the list shows a label that can differ
    // from it, as for Slot6 below.
    EXPECT_EQ(action_log_name(InputAction::FreeCamera), "FreeCamera");
    EXPECT_EQ(action_label(InputAction::Slot6), "Premium Category");
}

}  // namespace
}  // namespace settings_ui
