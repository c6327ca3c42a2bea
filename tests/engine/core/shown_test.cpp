// Outside texts in log lines: short ones whole, long ones cut at a character boundary and marked.
#include "engine/core/shown.hpp"

#include <string>

#include <gtest/gtest.h>

#include "support/case_name.hpp"

namespace {

using quill::log::SHOWN_LIMIT;

struct ShownCase {
    const char* name;
    std::string text;
    std::string shown;
};

class Shown : public testing::TestWithParam<ShownCase> {};

TEST_P(Shown, KeepsAReadableStart) { EXPECT_EQ(quill::log::shown(GetParam().text), GetParam().shown); }

// "é" is two bytes: one that would straddle the limit goes whole to the cut part.
INSTANTIATE_TEST_SUITE_P(
    Cases, Shown,
    testing::Values(ShownCase{"Short", "sound", "sound"},
                    ShownCase{"AtTheLimit", std::string(SHOWN_LIMIT, 'a'), std::string(SHOWN_LIMIT, 'a')},
                    ShownCase{"Huge", std::string(50'000'000, 'a'), std::string(SHOWN_LIMIT, 'a') + "[... cut, 50000000 bytes in all]"},
                    ShownCase{"CharacterAtTheCut", std::string(SHOWN_LIMIT - 1, 'a') + "\xc3\xa9" + "b",
                              std::string(SHOWN_LIMIT - 1, 'a') + "[... cut, 202 bytes in all]"}),
    support::CaseName{});

}  // namespace
