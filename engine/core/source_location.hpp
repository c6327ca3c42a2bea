#pragma once
// std::source_location where the compiler provides it; clang 14 with libstdc++ (the fuzz build)
// does not, so there the same type is built from the compiler's builtins.
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>

namespace quill::core {
using SourceLocation = std::source_location;
}  // namespace quill::core
#else
#include <cstdint>

namespace quill::core {

class SourceLocation {
public:
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            const char* function = __builtin_FUNCTION(),
                                            std::uint_least32_t line = __builtin_LINE(),
                                            std::uint_least32_t column = __builtin_COLUMN()) noexcept {
        SourceLocation location;
        location.file_ = file;
        location.function_ = function;
        location.line_ = line;
        location.column_ = column;
        return location;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }
    constexpr std::uint_least32_t column() const noexcept { return column_; }

private:
    const char* file_ = "";
    const char* function_ = "";
    std::uint_least32_t line_ = 0;
    std::uint_least32_t column_ = 0;
};

}  // namespace quill::core
#endif
