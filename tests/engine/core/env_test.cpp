/*
 * Changes variables through the shared object that env() returns and checks that present, text,
 * bytes and snapshot agree about them. That state outlives a test, so each test removes the
 * variable it set.
 */
#include "engine/core/env.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace quill::core {
namespace {

bool snapshot_has(const std::string& name, const std::string& value) {
    const auto vars = env().snapshot();
    return std::find(vars.begin(), vars.end(), std::pair{name, value}) != vars.end();
}

TEST(Env, SetTextRemoveAndSnapshot) {
    auto& e = env();
    e.set("QUILL_CORE_TEST_VAR", "1920x1080");
    EXPECT_TRUE(e.present("QUILL_CORE_TEST_VAR"));
    EXPECT_EQ(e.text("QUILL_CORE_TEST_VAR"), "1920x1080");
    EXPECT_TRUE(snapshot_has("QUILL_CORE_TEST_VAR", "1920x1080"));

    e.set("QUILL_CORE_TEST_VAR", "");
    EXPECT_EQ(e.text("QUILL_CORE_TEST_VAR"), "");  // empty is still text

    e.remove("QUILL_CORE_TEST_VAR");
    EXPECT_FALSE(e.present("QUILL_CORE_TEST_VAR"));
    EXPECT_EQ(e.text("QUILL_CORE_TEST_VAR"), std::nullopt);
    // The last value set was empty, so this pair would still match if removal only blanked the
    // entry.
    EXPECT_FALSE(snapshot_has("QUILL_CORE_TEST_VAR", ""));
}

TEST(Env, InvalidUtf8IsPresentButNoText) {
    auto& e = env();
    // The byte 0xFF occurs in no UTF-8 text, yet bytes must return it unchanged.
    e.set("QUILL_CORE_TEST_BYTES", "a\xFF");
    EXPECT_TRUE(e.present("QUILL_CORE_TEST_BYTES"));
    EXPECT_EQ(e.text("QUILL_CORE_TEST_BYTES"), std::nullopt);
    EXPECT_EQ(e.bytes("QUILL_CORE_TEST_BYTES"), "a\xFF");
    e.remove("QUILL_CORE_TEST_BYTES");
}

}  // namespace
}  // namespace quill::core
