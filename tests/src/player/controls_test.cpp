/*
 * Checks how key bindings are named, stored, compared, captured and shown. A binding is a key or a
 * mouse button, and Controls holds one for each action, at the action's index. Names link the
 * parts: the file is written and read by name, so a binding without a name can be neither saved
 * nor captured. The file tests each create a UserFolder first, and load_controls and save_controls
 * then work on the controls.json in it. The suites with tables take one row per case, and most
 * rows carry a name for the test report.
 */
#include "player/controls.hpp"

#include <set>

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/user_folder.hpp"

namespace {

using controls::Binding;
using controls::Controls;
using controls::InputAction;
using controls::KeyCode;
using controls::MouseButtonCode;
using controls::key;
using controls::MouseButton;
using controls::mouse;
using support::CaseName;
using support::UserFolder;

// The defaults with one binding replaced, the expected value for files that change a single
// action.
Controls with(InputAction action, Binding binding) {
    Controls c = controls::default_controls();
    c.bindings[controls::index_of(action)] = binding;
    return c;
}

TEST(Controls, DefaultsAreTheUsualKeys) {
    const Controls c = controls::default_controls();
    // The position in this list is the action's index, so the order matters: slots 0 to 5, the
    // four directions 6 to 9, jump 10, fire 11, aim 12, reload 13, free camera 14. The conflict
    // cases below use these numbers.
    const std::array<Binding, controls::ACTION_COUNT> expected{
        key(KeyCode::Digit1),     key(KeyCode::Digit2),      key(KeyCode::Digit3), key(KeyCode::Digit4),
        key(KeyCode::Digit5),     key(KeyCode::Digit6),      key(KeyCode::KeyW),   key(KeyCode::KeyS),
        key(KeyCode::KeyA),       key(KeyCode::KeyD),        key(KeyCode::Space),  mouse(MouseButton::Left),
        mouse(MouseButton::Right), key(KeyCode::KeyR),       key(KeyCode::KeyV),
    };
    EXPECT_EQ(c.bindings, expected);
    EXPECT_EQ(controls::binding_of(c, InputAction::Jump), key(KeyCode::Space));
}

// Every row of the table has to work in both directions, since a name that is written but not read
// back would lose the binding at the next load. The two sets catch duplicates, which would make
// their size fall below 91; a key added to the table changes both numbers.
TEST(KeyNames, EveryNameRoundTripsAndNamesAreUnique) {
    std::set<std::string_view> names;
    std::set<KeyCode> keys;
    for (const auto& row : controls::KEY_NAMES) {
        EXPECT_EQ(controls::binding_name(key(row.key)), row.name);
        EXPECT_EQ(controls::parse_binding(row.name), key(row.key)) << row.name;
        names.insert(row.name);
        keys.insert(row.key);
    }
    EXPECT_EQ(names.size(), 91u);
    EXPECT_EQ(keys.size(), 91u);
    for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle, MouseButton::Back,
                               MouseButton::Forward}) {
        auto name = controls::binding_name(mouse(button));
        // The name is dereferenced on the next line, so a missing one has to end the test here.
        ASSERT_TRUE(name);
        EXPECT_EQ(controls::parse_binding(*name), mouse(button));
    }
}

// Without a name these keys cannot be bound through the file or by capture.
TEST(KeyNames, KeysOutsideTheTableAndOtherButtonsHaveNoName) {
    for (KeyCode code : {KeyCode::Escape, KeyCode::F10, KeyCode::F12})
        EXPECT_FALSE(controls::binding_name(key(code)));
    EXPECT_FALSE(controls::binding_name(mouse(MouseButtonCode{MouseButton::Other, 7})));
}

// Case and surrounding spaces count, and there is no trimming. "Mouse1" fails too, because the
// labels shown to the player are not the names used in the file.
TEST(KeyNames, ParsingIsExact) {
    for (std::string_view text : {"keyf", "KeyF ", " KeyF", "Escape", "F10", "F12", "mouseleft", "", "Mouse1"})
        EXPECT_FALSE(controls::parse_binding(text)) << text;
    EXPECT_EQ(controls::parse_binding("MouseForward"), mouse(MouseButton::Forward));
}

// The number matters for Other buttons, or two different extra buttons would count as the same
// binding.
TEST(Bindings, OtherButtonsAreEqualOnlyWithTheSameNumber) {
    EXPECT_EQ(mouse(MouseButtonCode{MouseButton::Other, 8}), mouse(MouseButtonCode{MouseButton::Other, 8}));
    EXPECT_NE(mouse(MouseButtonCode{MouseButton::Other, 8}), mouse(MouseButtonCode{MouseButton::Other, 9}));
    EXPECT_NE(mouse(MouseButton::Left), key(KeyCode::KeyA));
}

// One file content and the controls it should load as. The name is used by CaseName for the test's
// name.
struct LoadCase {
    const char* name;
    std::string_view file;
    Controls expected;
};

class ControlsLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(ControlsLoad, TakesTheUsablePairs) {
    // The folder has to exist before the file is written and live until the load is done.
    UserFolder user;
    user.write("controls.json", GetParam().file);
    EXPECT_EQ(controls::load_controls(), GetParam().expected);
}

// There are two levels of failure. A pair with an unknown action or key name is skipped alone, so
// "aim" still counts beside "slot7". A value that is not a string, a top level that is not an
// object, trailing text or invalid UTF-8 rejects the whole file, so the valid "jump" beside
// "fire": 1 is dropped too. A repeated action takes its last value, and two actions may share a
// key. The UTF-8 row is no raw string, because \xff has to become a real byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlsLoad,
    testing::Values(
        LoadCase{"jump_on_f", R"({"jump": "KeyF"})", with(InputAction::Jump, key(KeyCode::KeyF))},
        LoadCase{"wrong_case_ignored", R"({"jump": "keyf"})", Controls{}},
        LoadCase{"escape_ignored", R"({"jump": "Escape"})", Controls{}},
        LoadCase{"f12_ignored", R"({"jump": "F12"})", Controls{}},
        LoadCase{"number_value_rejects_file", R"({"jump": "KeyF", "fire": 1})", Controls{}},
        LoadCase{"unknown_action_ignored", R"({"slot7": "KeyF", "aim": "MouseMiddle"})",
                 with(InputAction::Aim, mouse(MouseButton::Middle))},
        LoadCase{"later_key_wins", R"({"jump": "KeyF", "jump": "KeyG"})", with(InputAction::Jump, key(KeyCode::KeyG))},
        LoadCase{"action_name_is_exact", R"({"Jump": "KeyF"})", Controls{}},
        LoadCase{"array_rejected", R"(["KeyF"])", Controls{}},
        LoadCase{"trailing_text_rejects_file", R"({"jump": "KeyF"} x)", Controls{}},
        LoadCase{"invalid_utf8_rejects_file", "{\"jump\": \"KeyF\", \"x\": \"\xff\"}", Controls{}},
        LoadCase{"shared_key_accepted", R"({"jump": "KeyW"})", with(InputAction::Jump, key(KeyCode::KeyW))}),
    CaseName{});

TEST(Controls, MissingFileGivesDefaults) {
    UserFolder user;
    EXPECT_EQ(controls::load_controls(), Controls{});
}

// The rejected content is kept unchanged under a second name, so a player can still repair it by
// hand after the defaults have been loaded.
TEST(Controls, CorruptFileIsKeptAsBad) {
    UserFolder user;
    user.write("controls.json", R"({"fire": 1})");
    EXPECT_EQ(controls::load_controls(), Controls{});
    EXPECT_EQ(user.read("controls.json.bad"), R"({"fire": 1})");
}

// The exact text is compared: sorted by action name and not by index, indented by two spaces, and
// with no line break at the end.
TEST(Controls, SavingTheDefaultsWritesFifteenPairsInByteOrder) {
    UserFolder user;
    controls::save_controls(controls::default_controls());
    EXPECT_EQ(user.read("controls.json"), "{\n"
                                          "  \"aim\": \"MouseRight\",\n"
                                          "  \"back\": \"KeyS\",\n"
                                          "  \"fire\": \"MouseLeft\",\n"
                                          "  \"forward\": \"KeyW\",\n"
                                          "  \"free_camera\": \"KeyV\",\n"
                                          "  \"jump\": \"Space\",\n"
                                          "  \"left\": \"KeyA\",\n"
                                          "  \"reload\": \"KeyR\",\n"
                                          "  \"right\": \"KeyD\",\n"
                                          "  \"slot1\": \"Digit1\",\n"
                                          "  \"slot2\": \"Digit2\",\n"
                                          "  \"slot3\": \"Digit3\",\n"
                                          "  \"slot4\": \"Digit4\",\n"
                                          "  \"slot5\": \"Digit5\",\n"
                                          "  \"slot6\": \"Digit6\"\n"
                                          "}");
}

// Button 9 has no name, so its pair is left out of the file. On loading, aim therefore falls back
// to the default right button, which is why the expected controls change only jump.
TEST(Controls, UnnamedBindingsAreLeftOutAndTheRestRoundTrips) {
    UserFolder user;
    Controls c = with(InputAction::Aim, mouse(MouseButtonCode{MouseButton::Other, 9}));
    c.bindings[controls::index_of(InputAction::Jump)] = key(KeyCode::NumpadEnter);
    controls::save_controls(c);
    const auto text = user.read("controls.json");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("\"aim\""), std::string::npos);
    Controls expected = with(InputAction::Jump, key(KeyCode::NumpadEnter));
    EXPECT_EQ(controls::load_controls(), expected);
}

TEST(Controls, FailedSaveWarnsWithThePath) {
    UserFolder user;
    const auto blocked = user.block_saves();
    // The capture has to be in place before the save, or the warning would be missed.
    support::LogCapture warnings(spdlog::level::warn);
    controls::save_controls(Controls{});
    const auto lines = warnings.lines();
    ASSERT_EQ(lines.size(), 1u);
    // Only the start of the line is compared. What follows the path is the reason for the failure,
    // which may differ between systems.
    EXPECT_TRUE(lines[0].starts_with("warning could not save key bindings to " + (blocked / "controls.json").string() +
                                     ": "))
        << lines[0];
}

// The expected value is the index of the other action that holds the binding, or NO_CONFLICT.
struct ConflictCase {
    const char* name;
    Controls controls;
    Binding binding;
    InputAction action;
    std::uint8_t expected;
};

class BindingConflict : public testing::TestWithParam<ConflictCase> {};

// The action being rebound is left out of the search, so pressing its present key again is no
// conflict.
TEST_P(BindingConflict, NamesTheFirstOtherActionOnTheBinding) {
    const auto& c = GetParam();
    EXPECT_EQ(controls::binding_conflict(c.controls, c.binding, c.action), c.expected);
}

// With jump moved to KeyW, two actions share that key and each sees the other: asked for Jump the
// answer is 6, Forward, and asked for Forward it is 10, Jump. A mouse button is searched for in
// the same way and finds aim at 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindingConflict,
    testing::Values(
        ConflictCase{"own_binding", Controls{}, key(KeyCode::Digit1), InputAction::Slot1, controls::NO_CONFLICT},
        ConflictCase{"jump_sees_forward", with(InputAction::Jump, key(KeyCode::KeyW)), key(KeyCode::KeyW),
                     InputAction::Jump, 6},
        ConflictCase{"forward_sees_jump", with(InputAction::Jump, key(KeyCode::KeyW)), key(KeyCode::KeyW),
                     InputAction::Forward, 10},
        ConflictCase{"mouse_button", Controls{}, mouse(MouseButton::Right), InputAction::Reload, 12},
        ConflictCase{"unbound_key", Controls{}, key(KeyCode::KeyQ), InputAction::Jump, controls::NO_CONFLICT}),
    CaseName{});

// The keys and buttons pressed in one frame, and the binding to take from them, if there is one.
struct CaptureCase {
    const char* name;
    std::vector<KeyCode> keys;
    std::vector<MouseButtonCode> buttons;
    std::optional<Binding> expected;
};

class CaptureBinding : public testing::TestWithParam<CaptureCase> {};

// The keys are searched before the buttons, whichever was pressed first.
TEST_P(CaptureBinding, TakesABindableKeyThenANamedButton) {
    const auto& c = GetParam();
    EXPECT_EQ(controls::capture_binding(c.keys, c.buttons), c.expected);
}

// An input that cannot be bound is skipped and does not end the search: F12 together with the left
// button gives the button, F10 followed by KeyE gives KeyE, and an Other button followed by Back
// gives Back. If nothing usable is left, the result is empty and the caller can go on waiting.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureBinding,
    testing::Values(
        CaptureCase{"nothing", {}, {}, std::nullopt},
        CaptureCase{"key", {KeyCode::KeyQ}, {}, key(KeyCode::KeyQ)},
        CaptureCase{"key_beats_button", {KeyCode::KeyQ}, {{MouseButton::Left, 0}}, key(KeyCode::KeyQ)},
        CaptureCase{"escape_captures_nothing", {KeyCode::Escape}, {}, std::nullopt},
        CaptureCase{"f12_with_left_button", {KeyCode::F12}, {{MouseButton::Left, 0}}, mouse(MouseButton::Left)},
        CaptureCase{"unbindable_then_bindable", {KeyCode::F10, KeyCode::KeyE}, {}, key(KeyCode::KeyE)},
        CaptureCase{"other_button_ignored", {}, {{MouseButton::Other, 4}}, std::nullopt},
        CaptureCase{"other_then_named", {}, {{MouseButton::Other, 4}, {MouseButton::Back, 0}},
                    mouse(MouseButton::Back)}),
    CaseName{});

// The same binding in its two spellings: the label is text to read, and the key cap is an
// identifier without spaces.
struct ShowCase {
    Binding binding;
    const char* label;
    const char* key_cap;
};

class BindingShown : public testing::TestWithParam<ShowCase> {};

TEST_P(BindingShown, AsLabelAndKeyCap) {
    EXPECT_EQ(controls::binding_label(GetParam().binding), GetParam().label);
    EXPECT_EQ(controls::key_cap_name(GetParam().binding), GetParam().key_cap);
}

// The two spellings follow different rules, so neither can be derived from the other by removing
// spaces: Digit0 is "0" but "Alpha0", and Numpad7 is "Num 7" but "Keypad7". Other keys, such as
// Enter and F11, read the same in both. Bindings without a name have the key cap "None", and
// Escape is labelled "?".
INSTANTIATE_TEST_SUITE_P(
    Cases, BindingShown,
    testing::Values(ShowCase{key(KeyCode::KeyQ), "Q", "Q"}, ShowCase{key(KeyCode::Digit0), "0", "Alpha0"},
                    ShowCase{key(KeyCode::ShiftLeft), "Left Shift", "LeftShift"},
                    ShowCase{key(KeyCode::ControlRight), "Right Ctrl", "RightControl"},
                    ShowCase{key(KeyCode::AltLeft), "Left Alt", "LeftAlt"},
                    ShowCase{key(KeyCode::BracketRight), "Right Bracket", "RightBracket"},
                    ShowCase{key(KeyCode::ArrowUp), "Up arrow", "UpArrow"},
                    ShowCase{key(KeyCode::ArrowLeft), "Left arrow", "LeftArrow"},
                    ShowCase{key(KeyCode::Numpad7), "Num 7", "Keypad7"},
                    ShowCase{key(KeyCode::NumpadEnter), "Num Enter", "KeypadEnter"},
                    ShowCase{key(KeyCode::NumpadSubtract), "Num Subtract", "KeypadSubtract"},
                    ShowCase{key(KeyCode::Backquote), "Backquote", "Tilde"},
                    ShowCase{key(KeyCode::Backspace), "Backspace", "BackSpace"},
                    ShowCase{key(KeyCode::Enter), "Enter", "Enter"}, ShowCase{key(KeyCode::PageUp), "PageUp", "PageUp"},
                    ShowCase{key(KeyCode::F11), "F11", "F11"}, ShowCase{key(KeyCode::Escape), "?", "None"},
                    ShowCase{mouse(MouseButton::Left), "Mouse 1", "MouseLeft"},
                    ShowCase{mouse(MouseButton::Middle), "Mouse 3", "MouseMiddle"},
                    ShowCase{mouse(MouseButton::Forward), "Mouse 5", "MouseForward"},
                    ShowCase{mouse(MouseButtonCode{MouseButton::Other, 6}), "Mouse 5", "None"}));

}  // namespace
