/*
 * Checks that panic passes its message and the caller's location to the installed hook and then
 * throws Panic, and that backtraces and crash reports have a fixed form. The hook is shared state
 * that outlives a test, so tests that change it do so under a RecordingHook.
 */
#include "engine/core/panic.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quill::core {
namespace {

// Installs a recording hook for one test and puts the previous hook back afterwards.
struct RecordingHook {
    std::vector<PanicInfo> seen;
    // Initialized before the constructor body runs, so it takes the old hook and not the one
    // installed below.
    PanicHook previous = take_panic_hook();
    RecordingHook() {
        // The hook keeps a pointer to this object, so the object must stay where it is while the
        // hook can be called.
        set_panic_hook([this](const PanicInfo& info) { seen.push_back(info); });
    }
    ~RecordingHook() { set_panic_hook(previous); }
};

TEST(Panic, RunsTheHookThenUnwinds) {
    RecordingHook hook;
    // Must equal the line of the panic call, so nothing may be inserted between the two.
    const unsigned line = __LINE__ + 2;
    try {
        panic("settings are gone");
    } catch (const Panic& caught) {
        EXPECT_STREQ(caught.what(), "settings are gone");
    }
    ASSERT_EQ(hook.seen.size(), 1u);
    EXPECT_EQ(hook.seen[0].message, "settings are gone");
    EXPECT_EQ(hook.seen[0].location.line(), line);
    EXPECT_TRUE(std::string_view(hook.seen[0].location.file_name()).ends_with("panic_test.cpp"));
}

TEST(Panic, TakeHookReturnsTheInstalledOneAndRestoresTheDefault) {
    RecordingHook hook;
    auto taken = take_panic_hook();
    testing::internal::CaptureStderr();
    EXPECT_THROW(panic("to the default"), Panic);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(hook.seen.empty());
    EXPECT_TRUE(printed.starts_with("thread 'main' panicked at ")) << printed;
    EXPECT_TRUE(printed.ends_with(":\nto the default\n")) << printed;

    ASSERT_TRUE(taken);
    // The taken hook is no longer installed but still records into the same object, so a direct
    // call shows it is the one that was set.
    taken(PanicInfo{"direct", SourceLocation::current()});
    ASSERT_EQ(hook.seen.size(), 1u);
    EXPECT_EQ(hook.seen[0].message, "direct");
}

TEST(Panic, BacktraceHasOneFramePerLine) {
    const auto text = format_backtrace();
    EXPECT_FALSE(text.empty());
    EXPECT_FALSE(text.ends_with('\n'));
    EXPECT_NE(text.find('\n'), std::string::npos);
    // Exported functions of the program are named, demangled; the innermost is the caller.
    EXPECT_NE(text.find("testing::Test::Run()"), std::string::npos) << text;
    EXPECT_EQ(text.find("format_backtrace"), std::string::npos) << text;
}

TEST(CrashReport, HasExactlyTheThreeParts) {
    const PanicInfo info{"no map", SourceLocation::current()};
    const auto report = crash_report(1700000000, "?", info, "  0: frame a\n  1: frame b");
    const auto description = fmt::format("{}:{}:{}: no map\n", info.location.file_name(), info.location.line(),
                                         info.location.column());
    // The trace is passed without a final newline, as format_backtrace returns it, and the report
    // adds one.
    EXPECT_EQ(report, "--- crash at unix 1700000000 (thread ?)\n" + description + "  0: frame a\n  1: frame b\n");
}

}  // namespace
}  // namespace quill::core
