/*
 * Pins the exact text of quoted debug output and of formatted glm vectors.
 */
#include "engine/core/debug_format.hpp"

#include <gtest/gtest.h>

#include "engine/core/glm_format.hpp"

namespace quill::core {
namespace {

TEST(DebugForm, QuotesAndEscapesText) {
    EXPECT_EQ(debug("lobby"), "\"lobby\"");
    EXPECT_EQ(debug("a\"b\\c\nd\re\tf"), R"("a\"b\\c\nd\re\tf")");
    // The NUL is added separately, because a plain C string would end at it.
    EXPECT_EQ(debug(std::string("x\x1b[0m\x7f", 6) + std::string(1, '\0')), R"("x\u{1b}[0m\u{7f}\0")");
    EXPECT_EQ(debug("\u00E9\u0085"), "\"\u00E9\\u{85}\"");  // C1 controls too, other text stays
    // The byte FF never occurs in UTF-8, so it is shown as a raw byte, not as a code point.
    EXPECT_EQ(debug("a\xFF"), R"("a\x{ff}")");
    EXPECT_EQ(debug("it's"), "\"it's\"");
}

TEST(DebugForm, OptionalText) {
    EXPECT_EQ(debug(std::optional<std::string>("ctf\"1")), R"(Some("ctf\"1"))");
    EXPECT_EQ(debug(std::optional<std::string>()), "None");
}

TEST(GlmFormat, EachComponentTakesTheFormatOptions) {
    EXPECT_EQ(fmt::format("{}", glm::vec3(1.0f, 2.5f, 0.1f)), "[1, 2.5, 0.1]");
    // A precision without a type letter counts decimals: -3.006 gives -3.01.
    EXPECT_EQ(fmt::format("{:.2}", glm::vec3(1.0f, 2.0f, -3.006f)), "[1.00, 2.00, -3.01]");
    // 0.25 is an exact tie and rounds to the even digit, 0.2.
    EXPECT_EQ(fmt::format("{:.1f}", glm::vec2(0.25f, 9.0f)), "[0.2, 9.0]");
    EXPECT_EQ(fmt::format("{}", glm::vec4(0, 1e-7f, 1e10f, 3)), "[0, 1e-07, 10000000000, 3]");
    EXPECT_EQ(fmt::format("{:>3}", glm::ivec2(4, -5)), "[  4,  -5]");
}

}  // namespace
}  // namespace quill::core
