/*
 * Checks how 32-bit integers become text with a space between groups of three digits, with the
 * sign left out of the grouping.
 */
#include "shell/digits.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

struct Case {
    std::int32_t n;
    const char* expected;
};

class GroupDigits : public testing::TestWithParam<Case> {};

TEST_P(GroupDigits, GroupsByThreeFromTheRight) {
    EXPECT_EQ(digits::group_digits(GetParam().n), GetParam().expected);
}

// 999 and 1000 lie on either side of a group border, and -999 shows that the sign is no digit. The
// minimum's magnitude, 2147483648, does not fit int32_t, so plain negation would overflow.
INSTANTIATE_TEST_SUITE_P(Cases, GroupDigits,
                         testing::Values(Case{0, "0"}, Case{7, "7"}, Case{100, "100"}, Case{999, "999"},
                                         Case{1000, "1 000"}, Case{-1000, "-1 000"}, Case{-1500, "-1 500"},
                                         Case{-999, "-999"}, Case{12345, "12 345"}, Case{123456, "123 456"},
                                         Case{1234567, "1 234 567"},
                                         Case{std::numeric_limits<std::int32_t>::max(), "2 147 483 647"},
                                         Case{std::numeric_limits<std::int32_t>::min(), "-2 147 483 648"}));

}  // namespace
