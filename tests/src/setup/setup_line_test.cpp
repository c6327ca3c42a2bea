/*
 * Feeds lines of exporter output to the parser and compares what they leave behind: the status,
 * notes and failures in the job, and the summary string owned by the caller. Table rows begin from
 * the same starting status, so an ignored line shows up as that status unchanged. The lines of one
 * row share one job and one summary, which lets a row test how later lines build on earlier ones.
 * The last part checks the percentage worked out from the step counts.
 */
#include "setup/setup_line.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.hpp"

namespace {

// The trailing fields have defaults, so a row may leave them out. They are still compared: leaving
// out notes means that no note may appear.
struct LineCase {
    const char* name;
    std::vector<std::string> lines;
    setup::ImportStatus status;
    std::vector<std::string> notes{};
    std::vector<std::string> failures{};
    std::string summary{};
};

// Serves both as the state before the first line and as the expected state after an ignored one.
// Its label is also what FAILED records when no step has been announced yet.
const setup::ImportStatus STARTING = setup::Running{"starting", 0, 0};

class SetupLine : public testing::TestWithParam<LineCase> {};

TEST_P(SetupLine, ChangesTheImportState) {
    // The job is const and its status still changes, because the shared state is not part of the
    // handle itself.
    const setup::ImportJob job;
    setup::set_import_status(job, STARTING);
    std::string summary;
    for (const auto& line : GetParam().lines) setup::parse_setup_line(job, line, summary);
    const auto record = setup::import_snapshot(job);
    EXPECT_EQ(record.status, GetParam().status);
    EXPECT_EQ(record.notes, GetParam().notes);
    EXPECT_EQ(record.failures, GetParam().failures);
    EXPECT_EQ(summary, GetParam().summary);
}

using setup::Running;

// The line is trimmed first, then exactly one blank after the bracket is dropped: "  [3/10]
// Exporting maps  " leaves the label " Exporting maps" with one blank in front. A plus sign is
// accepted, counts go up to the largest 64-bit value, and a count above its total is stored as it
// is. The label starts after the first closing bracket, so later brackets belong to it. [setup]
// has no counts and stores 0 of 0.
INSTANTIATE_TEST_SUITE_P(
    Progress, SetupLine,
    testing::Values(
        LineCase{"Counts", {"[3/10] Exporting maps"}, Running{"Exporting maps", 3, 10}},
        LineCase{"BlanksAroundAndBetween", {"  [3/10]  Exporting maps  "}, Running{" Exporting maps", 3, 10}},
        LineCase{"PlusSign", {"[+3/10] maps"}, Running{"maps", 3, 10}},
        LineCase{"LargestCount", {"[18446744073709551615/18446744073709551615] x"},
                 Running{"x", 18446744073709551615u, 18446744073709551615u}},
        LineCase{"ZeroOfZero", {"[0/0] x"}, Running{"x", 0, 0}},
        LineCase{"CountAboveTotal", {"[12/3] x"}, Running{"x", 12, 3}},
        LineCase{"Setup", {"[setup] Reading files"}, Running{"Reading files", 0, 0}},
        LineCase{"LaterLineWins", {"[1/2] a", "[2/2] b"}, Running{"b", 2, 2}},
        LineCase{"FromAnyStatus", {"done: x", "[1/2] a"}, Running{"a", 1, 2}, {}, {}, "done: x"},
        LineCase{"CarriageReturnTrimmed", {"[1/2] a\r"}, Running{"a", 1, 2}},
        LineCase{"BracketInLabel", {"[1/2] a] b"}, Running{"a] b", 1, 2}}),
    support::CaseName{});

// A malformed header drops the whole line; no count or label is taken from it.
// 18446744073709551616 is one more than 64 bits can hold and is rejected, not wrapped to 0. A
// bracket with nothing after it fails because the blank is required, and a known prefix counts
// only at the start of the line.
INSTANTIATE_TEST_SUITE_P(
    IgnoredProgress, SetupLine,
    testing::Values(LineCase{"MinusSign", {"[-3/10] maps"}, STARTING},
                    LineCase{"NoTotal", {"[3/] maps"}, STARTING},
                    LineCase{"NoDone", {"[/10] maps"}, STARTING},
                    LineCase{"Letter", {"[3/x] maps"}, STARTING},
                    LineCase{"BlankInside", {"[ 3/10] maps"}, STARTING},
                    LineCase{"TwoSlashes", {"[1/2/3] maps"}, STARTING},
                    LineCase{"Overflow", {"[18446744073709551616/20] maps"}, STARTING},
                    LineCase{"NoBlankAfterBracket", {"[3/10]maps"}, STARTING},
                    LineCase{"BracketAlone", {"[3/10]"}, STARTING},
                    LineCase{"SetupCapital", {"[Setup] x"}, STARTING},
                    LineCase{"EmptyBracket", {"[] x"}, STARTING},
                    LineCase{"BracketNotFirst", {"x [1/2] y"}, STARTING},
                    LineCase{"ProgressWordAfterBracket", {"[note] done: x"}, STARTING}),
    support::CaseName{});

// A done line replaces the summary, prefix included, and leaves the status alone. The note
// prefixes are swapped for readable text, and braces in the rest are copied as they are, not
// treated as format fields. "adjusted: " with nothing behind it adds no note. FAILED records the
// label of the current step and ignores its own text, so "FAILED: maps" after step Maps stores
// "Maps"; repeats are kept, and the word must be in capitals.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, SetupLine,
    testing::Values(
        LineCase{"Done", {"done: 42 files"}, STARTING, {}, {}, "done: 42 files"},
        LineCase{"DoneAlone", {"done:"}, STARTING, {}, {}, "done:"},
        LineCase{"LastDoneWins", {"done: a", "done: b"}, STARTING, {}, {}, "done: b"},
        LineCase{"DoneCapital", {"Done: x"}, STARTING},
        LineCase{"Adjusted", {"adjusted: weapons.json"}, STARTING,
                 {"Read anyway, adjusted to this game version: weapons.json"}},
        LineCase{"AdjustedInnerBlanks", {"adjusted: a  b  "}, STARTING,
                 {"Read anyway, adjusted to this game version: a  b"}},
        LineCase{"AdjustedBraces", {"adjusted: {} {0}"}, STARTING,
                 {"Read anyway, adjusted to this game version: {} {0}"}},
        LineCase{"AdjustedEmpty", {"adjusted: "}, STARTING},
        LineCase{"AdjustedNoColon", {"adjusted weapons"}, STARTING},
        LineCase{"Unsure", {"unsure: x"}, STARTING, {"Might show a few wrong values: x"}},
        LineCase{"Unreadable", {"unreadable: bots"}, STARTING, {"Not readable in this game version: bots"}},
        LineCase{"NotesInOrder", {"unsure: a", "adjusted: b"}, STARTING,
                 {"Might show a few wrong values: a", "Read anyway, adjusted to this game version: b"}},
        LineCase{"FailedAlone", {"[1/2] Maps", "FAILED"}, Running{"Maps", 1, 2}, {}, {"Maps"}},
        LineCase{"FailedWithText", {"[1/2] Maps", "FAILED: maps"}, Running{"Maps", 1, 2}, {}, {"Maps"}},
        LineCase{"FailedRepeats", {"[1/2] Maps", "FAILED", "FAILED"}, Running{"Maps", 1, 2}, {}, {"Maps", "Maps"}},
        LineCase{"FailedBeforeProgress", {"FAILED"}, STARTING, {}, {"starting"}},
        LineCase{"FailedLowerCase", {"[1/2] Maps", "Failed"}, Running{"Maps", 1, 2}},
        LineCase{"FailedIndented", {"  FAILED  "}, STARTING, {}, {"starting"}}),
    support::CaseName{});

// Lines that only resemble known ones must change nothing: "done" lacks its colon and "unsure:x"
// lacks the blank after it. A line of 100000 characters must pass through just as quietly.
INSTANTIATE_TEST_SUITE_P(
    Garbage, SetupLine,
    testing::Values(LineCase{"Empty", {""}, STARTING},
                    LineCase{"Blanks", {" \t \u3000 "}, STARTING},
                    LineCase{"Chatter", {"Reading level0 ...", "42%", "done", "unsure:x"}, STARTING},
                    LineCase{"Replacement", {"\uFFFD\uFFFD [1/2] x"}, STARTING},
                    LineCase{"LongLine", {std::string(100000, 'x')}, STARTING}),
    support::CaseName{});

// A failure is stored under the label of the running step. Found has no such label, so there is
// nothing to record.
TEST(SetupLine, FailedOutsideAnImportRecordsNothing) {
    const setup::ImportJob job;
    setup::set_import_status(job, setup::Found{"/games/tarnwick"});
    std::string summary;
    setup::parse_setup_line(job, "FAILED", summary);
    EXPECT_TRUE(setup::import_snapshot(job).failures.empty());
}

struct ProgressCase {
    const char* name;
    std::uint64_t done;
    std::uint64_t total;
    float percent;
};

class Progress : public testing::TestWithParam<ProgressCase> {};

// The current step is not finished yet, so it is left out of the count: step 6 of 11 gives 5 / 11,
// about 45.45 percent.
TEST_P(Progress, CountsTheStepsBeforeTheCurrentOne) {
    EXPECT_FLOAT_EQ(setup::progress_percent(GetParam().done, GetParam().total), GetParam().percent);
}

// The edges are a total of 0, which gives 0 instead of a division by zero, and a count of 0, where
// subtracting one from an unsigned number would wrap to a huge value. Step 40 of 12 would be 325
// percent and is capped at 100.
INSTANTIATE_TEST_SUITE_P(Cases, Progress,
                         testing::Values(ProgressCase{"NoTotal", 5, 0, 0.0f}, ProgressCase{"First", 1, 12, 0.0f},
                                         ProgressCase{"Zero", 0, 12, 0.0f}, ProgressCase{"Last", 12, 12, 91.666664f},
                                         ProgressCase{"Half", 6, 11, 45.454544f},
                                         ProgressCase{"AboveTotal", 40, 12, 100.0f},
                                         ProgressCase{"Huge", 18446744073709551615u, 1, 100.0f}),
                         support::CaseName{});

}  // namespace
