#pragma once
// Amounts of coins, gems and points as the screens show them.
#include <cstdint>
#include <string>

namespace digits {

// Digits grouped by three from the right, separated by single spaces, "-" in front when negative:
// 1234567 gives "1 234 567", INT32_MIN gives "-2 147 483 648".
std::string group_digits(std::int32_t n);

}  // namespace digits
