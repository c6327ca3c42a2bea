// Shortest round-trip number texts in the writer's layout.
#include <charconv>
#include <cmath>
#include <string>

#include "engine/json/json.hpp"

namespace quill::json {
namespace {

// Digits d1..dn and the point position k (value = 0.d1..dn x 10^k), from the shortest
// scientific text "d.ddde±x".
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;
};

template <class Float>
Decimal shortest(Float number) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    (void)error;  // 64 bytes hold any float or double
    Decimal decimal;
    const char* p = buffer;
    if (*p == '-') {
        decimal.negative = true;
        ++p;
    }
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.') decimal.digits += *p;
    int exponent = 0;
    ++p;  // 'e'
    std::from_chars(*p == '+' ? p + 1 : p, end, exponent);
    decimal.point = exponent + 1;
    return decimal;
}

// `high` and `low` bound the point positions written without an exponent: low < k <= high.
std::string layout(const Decimal& decimal, int high, int low) {
    const std::string& digits = decimal.digits;
    const int count = static_cast<int>(digits.size());
    const int k = decimal.point;
    std::string out = decimal.negative ? "-" : "";
    if (k > 0 && k <= high) {
        if (count <= k) {
            out += digits;
            out.append(static_cast<std::size_t>(k - count), '0');
            out += ".0";
        } else {
            out.append(digits, 0, static_cast<std::size_t>(k));
            out += '.';
            out.append(digits, static_cast<std::size_t>(k));
        }
        return out;
    }
    if (k > low && k <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-k), '0');
        out += digits;
        return out;
    }
    out += digits[0];
    if (count > 1) {
        out += '.';
        out.append(digits, 1);
    }
    out += 'e';
    out += std::to_string(k - 1);
    return out;
}

}  // namespace

std::string format_number(float number) {
    if (!std::isfinite(number)) return "null";
    return layout(shortest(number), 13, -6);
}

std::string format_number(double number) {
    if (!std::isfinite(number)) return "null";
    return layout(shortest(number), 16, -5);
}

}  // namespace quill::json
