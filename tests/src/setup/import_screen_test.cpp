/*
 * Checks how an import record turns into the setup screen. The first half calls screen_view and
 * wrap_lines as plain functions over tables of cases. The second half runs the real systems in a
 * headless app: a test sets a status on the fixture's job, runs one update, and reads the
 * resulting text, buttons and bar back from the world. The job and the app's resource share one
 * state, so a status set outside the world is what the systems show in the next frame.
 */
#include "setup/import_screen.hpp"
#include "shell/engine.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "setup/setup_line.hpp"
#include "support/case_name.hpp"

namespace {

using setup::Action;

// Has to match the wording that screen_view produces. The two NotFound rows reuse it: alone when
// no reason is given, and after the reason with one space between them when there is one.
constexpr std::string_view INSTALL_HINT =
    "Install \"Tarnwick: PC Edition\" from Steam (it is free), then press Search again. Or choose (or drop on this "
    "window) the folder with \"Tarnwick.exe\" in it.";
constexpr std::string_view README_LINE = "The October 2026 game version reads everything: see the README.";

// Builds the button table of a ScreenView, indexed by the numeric value of Action. The braces
// start all entries at false, so an action that is not listed counts as hidden. Rows that write {}
// in this place therefore expect no button at all.
std::array<bool, setup::ACTION_COUNT> shown(std::initializer_list<Action> actions) {
    std::array<bool, setup::ACTION_COUNT> buttons{};
    for (const auto action : actions) buttons[static_cast<std::size_t>(action)] = true;
    return buttons;
}

// One status and the complete view it must give. The view's values are, in order: headline,
// detail, list, buttons, whether the bar shows, and its percentage.
struct ViewCase {
    const char* name;
    setup::ImportStatus status;
    setup::ScreenView view;
};

class ScreenViewOfStatus : public testing::TestWithParam<ViewCase> {};

// The record is made from the status alone, so it has no notes or failures and the list stays
// empty. ScreenList below covers the list.
TEST_P(ScreenViewOfStatus, GivesTheTextsButtonsAndBar) {
    EXPECT_EQ(setup::screen_view(setup::ImportRecord{GetParam().status}), GetParam().view);
}

// The bar counts finished steps, and the step named in the status is still running. Step 1 of 12
// therefore gives 0, and step 12 of 12 gives 11 / 12 * 100, about 91.67. Step 30 of 12 is capped
// at 100, although the headline still prints 30 / 12. A total of 0 leaves the count out of the
// headline. Only the successful finish shows a full bar; the failed one hides it and offers a new
// search instead of Play.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenViewOfStatus,
    testing::Values(
        ViewCase{"Searching", setup::Searching{}, {"Looking for Tarnwick...", "", "", {}, false, 0}},
        ViewCase{"NoPython", setup::NoPython{},
                 {"Python 3 is needed for the import",
                  "Install it from python.org (tick \"Add python.exe to PATH\"), then press Search again.", "",
                  shown({Action::SearchAgain}), false, 0}},
        ViewCase{"NotFoundNoReason", setup::NotFound{""},
                 {"Tarnwick not found", std::string(INSTALL_HINT), "", shown({Action::ChooseFolder, Action::SearchAgain}),
                  false, 0}},
        ViewCase{"NotFoundReason", setup::NotFound{"/x is not a Tarnwick install."},
                 {"Tarnwick not found", "/x is not a Tarnwick install. " + std::string(INSTALL_HINT), "",
                  shown({Action::ChooseFolder, Action::SearchAgain}), false, 0}},
        ViewCase{"Found", setup::Found{"/games/Tarnwick"},
                 {"Found Tarnwick", "/games/Tarnwick\nImport only reads the game's files and takes a few minutes.", "",
                  shown({Action::Import, Action::ChooseFolder}), false, 0}},
        ViewCase{"Updated", setup::Updated{"/games/Tarnwick"},
                 {"Tarnwick was updated",
                  "/games/Tarnwick\nImport again so the rewrite uses the new version, or play with the files you have.", "",
                  shown({Action::Import, Action::Play}), false, 0}},
        ViewCase{"RunningStarting", setup::Running{"starting", 0, 0}, {"Importing...", "starting", "", {}, true, 0}},
        ViewCase{"RunningFirst", setup::Running{"Maps", 1, 12}, {"Importing... 1 / 12", "Maps", "", {}, true, 0}},
        ViewCase{"RunningLast", setup::Running{"UI", 12, 12}, {"Importing... 12 / 12", "UI", "", {}, true, 11.0f / 12.0f * 100.0f}},
        ViewCase{"RunningBeyond", setup::Running{"UI", 30, 12}, {"Importing... 30 / 12", "UI", "", {}, true, 100}},
        ViewCase{"FinishedWell", setup::Finished{"done: 3 steps", true},
                 {"Import finished", "done: 3 steps", "", shown({Action::Play, Action::ChooseFolder}), true, 100}},
        ViewCase{"FinishedBadly", setup::Finished{"ValueError: x", false},
                 {"Import failed", "ValueError: x", "", shown({Action::ChooseFolder, Action::SearchAgain}), false, 0}}),
    support::CaseName{});

// Varies the notes and failures along with the status, because the same entries give a different
// list while an import runs and after it ends.
struct ListCase {
    const char* name;
    setup::ImportStatus status;
    std::vector<std::string> notes;
    std::vector<std::string> failures;
    std::string list;
};

class ScreenList : public testing::TestWithParam<ListCase> {};

// Only the list is compared here, so a change to headlines or buttons does not break these rows.
TEST_P(ScreenList, ListsNotesThenSkippedStepsThenTheReadmeLine) {
    const setup::ImportRecord record{GetParam().status, GetParam().notes, GetParam().failures};
    EXPECT_EQ(setup::screen_view(record).list, GetParam().list);
}

// The Running and Finished rows hold the same notes and failures and differ only in the README
// line, which waits for the end of the import. A failed end gets it as well. Failures keep their
// order and their repeats: Maps, Sounds, Maps is printed just so, not reduced to two names.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenList,
    testing::Values(ListCase{"Nothing", setup::Finished{"done", true}, {}, {}, ""},
                    ListCase{"Running", setup::Running{"x", 1, 2}, {"a", "b"}, {"Maps"}, "a\nb\nSkipped: Maps"},
                    ListCase{"Finished", setup::Finished{"done", true}, {"a", "b"}, {"Maps"},
                             "a\nb\nSkipped: Maps\n" + std::string(README_LINE)},
                    ListCase{"FailedRun", setup::Finished{"x", false}, {}, {"Maps", "Sounds", "Maps"},
                             "Skipped: Maps, Sounds, Maps\n" + std::string(README_LINE)}),
    support::CaseName{});

// The two counters stand for entries that are no longer kept. They show up in different places:
// the note count takes a line of its own above the notes, while the failure count sits inside the
// Skipped line, before the first name.
TEST(ScreenList, CountsWhatCameBeforeTheKeptNotesAndSteps) {
    setup::ImportRecord record{setup::Running{"x", 1, 2}, {"a", "b"}, {"Maps"}};
    record.earlier_notes = 1988;
    record.earlier_failures = 7;
    EXPECT_EQ(setup::screen_view(record).list, "(1988 earlier notes)\na\nb\nSkipped: (7 earlier) Maps");
}

// Every character 10 pixels per 20 of size, lines 25 high per 20.
const setup::TextMetrics FIXED{[](std::string_view text, float size) { return static_cast<float>(text.size()) * size / 2; },
                               [](float size) { return size * 1.25f; }};

// The width is in pixels and is judged with FIXED at text size 20, where a character is 10 pixels
// wide.
struct WrapCase {
    const char* name;
    const char* text;
    float max_width;
    std::vector<std::string> lines;
};

class WrapLines : public testing::TestWithParam<WrapCase> {};

// Uses FIXED instead of a real font, so the expected breaks follow from character counts alone.
TEST_P(WrapLines, BreaksAtLineBreaksAndBetweenWords) {
    EXPECT_EQ(setup::wrap_lines(GetParam().text, GetParam().max_width, 20, FIXED), GetParam().lines);
}

// "ab cd" measures 5 * 10 = 50 and fits a width of 50, so the limit is inclusive; adding " ef"
// would make 80 and starts a new line. Two line breaks in a row keep an empty line between the
// words. A single word wider than the limit, such as 100 pixels in 30, is not cut, but the next
// word goes below it.
INSTANTIATE_TEST_SUITE_P(Cases, WrapLines,
                         testing::Values(WrapCase{"Empty", "", 100, {}},
                                         WrapCase{"Fits", "ab cd", 50, {"ab cd"}},
                                         WrapCase{"Wraps", "ab cd ef", 50, {"ab cd", "ef"}},
                                         WrapCase{"LineBreaks", "ab\ncd", 500, {"ab", "cd"}},
                                         WrapCase{"EmptyLine", "ab\n\ncd", 500, {"ab", "", "cd"}},
                                         WrapCase{"LongWordStaysWhole", "abcdefghij k", 30, {"abcdefghij", "k"}},
                                         WrapCase{"EveryWord", "a b c", 15, {"a", "b", "c"}}),
                         support::CaseName{});

// The screen's systems on a world of their own, with a fixed window and our own metrics source.
class ImportScreen : public testing::Test {
protected:
    // Inserts the resources before any frame runs, since the systems read them from the first
    // update on. The members declared further down are already constructed when this body runs.
    // The window width of 1280 is used again in the centring test.
    ImportScreen() {
        app.insert_resource(job);
        app.insert_resource(window::WindowSize{1280, 720});
        app.insert_resource(setup::ScreenText{});
        app.add_systems(app::Startup, ecs::sys<setup::setup_root_ui>);
        // The arranging system comes after the text system, so that it places the text of the same
        // frame. The tests rely on this: they check texts and positions after a single update.
        app.add_systems(app::Update,
                        ecs::chain(ecs::sys<setup::setup_status_text>, ecs::sys<setup::arrange_setup_screen>));
    }

    // Collects the visible lines of the blocks tagged with Marker. A TextBlock stores entity ids,
    // one for each laid out line, so the words have to be fetched from the ui::Text of those
    // entities. The order is that of the block, and the result is empty if no block has the tag.
    template <class Marker>
    std::vector<std::string> lines_of() {
        std::vector<std::string> lines;
        for (auto [block] : app.world().query<const setup::TextBlock&, ecs::With<Marker>>())
            for (const auto line : block.lines) lines.push_back(app.world().get<ui::Text>(line)->value);
        return lines;
    }

    // Returns the actions in the order in which the query visits the buttons. The tests compare
    // whole vectors, so they depend on that order as well as on the set of buttons.
    std::vector<Action> shown_buttons() {
        std::vector<Action> actions;
        for (auto [action, node] : app.world().query<const Action&, const ui::Node&>())
            if (node.display == ui::Display::Shown) actions.push_back(action);
        return actions;
    }

    // The handle through which tests change the state. It must share that state with the resource
    // inserted in the constructor, or the screen would never see a new status.
    setup::ImportJob job;
    app::App app = app::App::headless();
};

// Goes through two statuses in the same world, so it also proves that the second one takes away
// what the first one showed: the buttons vanish and the bar appears.
TEST_F(ImportScreen, ShowsTheStatusOfTheSharedState) {
    setup::set_import_status(job, setup::Found{"/games/Tarnwick"});
    app.update(1.0 / 60.0);
    EXPECT_EQ(lines_of<setup::Status>(), std::vector<std::string>{"Found Tarnwick"});
    // The detail is one string with a line break in it, and it arrives as two separate line
    // entities.
    EXPECT_EQ(lines_of<setup::Detail>(),
              (std::vector<std::string>{"/games/Tarnwick", "Import only reads the game's files and takes a few minutes."}));
    EXPECT_EQ(shown_buttons(), (std::vector<Action>{Action::Import, Action::ChooseFolder}));
    for (auto [visibility] : app.world().query<const ecs::Visibility&, ecs::With<setup::Bar>>())
        EXPECT_EQ(visibility, ecs::Visibility::Hidden);

    setup::set_import_status(job, setup::Running{"Maps", 12, 12});
    app.update(1.0 / 60.0);
    EXPECT_EQ(lines_of<setup::Status>(), std::vector<std::string>{"Importing... 12 / 12"});
    EXPECT_TRUE(shown_buttons().empty());
    // Inherited means that the bar follows its parent's visibility instead of being forced on.
    for (auto [visibility] : app.world().query<const ecs::Visibility&, ecs::With<setup::Bar>>())
        EXPECT_EQ(visibility, ecs::Visibility::Inherited);
    // Step 12 of 12 is still running, so the fill is 11 / 12 of the width, in percent.
    for (auto [node] : app.world().query<const ui::Node&, ecs::With<setup::BarFill>>())
        EXPECT_FLOAT_EQ(node.width.value, 91.666664f);
}

// A failed finish shows exactly two of the buttons. Their positions are relative to the row: the
// first starts at 0 and the second one gap after the end of the first, so hidden buttons take up
// no room. The end of the second span is thus the width of the row.
TEST_F(ImportScreen, TheShownButtonsFormOneCentredRow) {
    setup::set_import_status(job, setup::Finished{"done", false});
    app.update(1.0 / 60.0);
    std::vector<std::pair<float, float>> spans;
    for (auto [action, node] : app.world().query<const Action&, const ui::Node&>())
        if (node.display == ui::Display::Shown) spans.emplace_back(node.left.value, node.left.value + node.width.value);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_FLOAT_EQ(spans[0].first, 0);
    EXPECT_FLOAT_EQ(spans[1].first, spans[0].second + setup::BUTTON_GAP);
    // The row is centred by halving the space left over in the 1280 pixel window: a row 400 wide
    // would start at 440.
    for (auto [row] : app.world().query<const ui::Node&, ecs::With<setup::ButtonRow>>()) {
        EXPECT_FLOAT_EQ(row.width.value, spans[1].second);
        EXPECT_FLOAT_EQ(row.left.value, (1280 - spans[1].second) / 2);
    }
}

// However much an exporter prints, the screen lays out the latest notes and a count of the rest.
TEST_F(ImportScreen, AChattyExporterShowsTheLatestNotesAndCountsTheRest) {
    // FAILED records the label of the running step, so the status has to be Running before the
    // lines are parsed. Without it the loop would collect notes but no failures.
    setup::set_import_status(job, setup::Running{"Maps", 1, 2});
    std::string summary;
    for (int i = 0; i < 2000; ++i) {
        setup::parse_setup_line(job, "adjusted: file" + std::to_string(i) + ".json", summary);
        setup::parse_setup_line(job, "FAILED", summary);
    }
    app.update(1.0 / 60.0);
    const auto lines = lines_of<setup::Failures>();
    // The skipped steps' line may wrap once.
    ASSERT_GE(lines.size(), setup::KEPT_NOTES + 2);
    ASSERT_LE(lines.size(), setup::KEPT_NOTES + 3);
    EXPECT_EQ(lines.front(), "(1988 earlier notes)");
    EXPECT_EQ(lines[setup::KEPT_NOTES], "Read anyway, adjusted to this game version: file1999.json");
    EXPECT_TRUE(lines[setup::KEPT_NOTES + 1].starts_with("Skipped: (1988 earlier) Maps, ")) << lines.back();
}

// Compares entity ids as well as words. Lines that were removed and created again with the same
// text would pass a comparison of the words, but they would have other ids.
TEST_F(ImportScreen, AnUnchangedStateChangesNoText) {
    setup::set_import_status(job, setup::NoPython{});
    app.update(1.0 / 60.0);
    const auto before = lines_of<setup::Detail>();
    std::vector<ecs::Entity> entities;
    for (auto [block] : app.world().query<const setup::TextBlock&, ecs::With<setup::Detail>>()) entities = block.lines;
    app.update(1.0 / 60.0);
    for (auto [block] : app.world().query<const setup::TextBlock&, ecs::With<setup::Detail>>()) EXPECT_EQ(block.lines, entities);
    EXPECT_EQ(lines_of<setup::Detail>(), before);
}

}  // namespace
