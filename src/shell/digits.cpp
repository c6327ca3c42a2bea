#include "shell/digits.hpp"

namespace digits {

std::string group_digits(std::int32_t n) {
    // The magnitude in a wider unsigned type, so INT32_MIN does not overflow on negation.
    const std::int64_t wide = n;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
    const std::string plain = std::to_string(magnitude);
    std::string out = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const std::size_t remaining = plain.size() - i;
        if (i > 0 && remaining % 3 == 0) out += ' ';
        out += plain[i];
    }
    return out;
}

}  // namespace digits
