/*
 * Checks the two-way mapping between key codes and their names: one test walks the enumeration by
 * number, one pins a few spellings, and one feeds the parser texts it must refuse.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/window/window.hpp"

namespace quill::window {
namespace {

TEST(KeyCodes, EveryNameRoundTripsAndIsUnique) {
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < KEY_CODE_COUNT; ++i) {
        const auto key = static_cast<KeyCode>(i);
        const auto name = key_code_name(key);
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_EQ(parse_key_code(name), key) << name;
        // insert reports false when the name is already in the set, so two codes sharing one fail
        // here.
        EXPECT_TRUE(names.insert(name).second) << name;
    }
}

TEST(KeyCodes, NamesAreTheW3CCodes) {
    EXPECT_EQ(key_code_name(KeyCode::KeyA), "KeyA");
    EXPECT_EQ(key_code_name(KeyCode::Digit0), "Digit0");
    EXPECT_EQ(key_code_name(KeyCode::ControlRight), "ControlRight");
    EXPECT_EQ(key_code_name(KeyCode::Backquote), "Backquote");
    EXPECT_EQ(key_code_name(KeyCode::F12), "F12");
    EXPECT_EQ(key_code_name(KeyCode::NumpadDecimal), "NumpadDecimal");
}

TEST(KeyCodes, ParsingIsExact) {
    // Wrong case, stray spaces, a bare prefix and unknown names must not match.
    for (const char* text : {"keya", "KEYA", " KeyA", "KeyA ", "", "Key", "F13", "MouseLeft"})
        EXPECT_EQ(parse_key_code(text), std::nullopt) << text;
}

}  // namespace
}  // namespace quill::window
