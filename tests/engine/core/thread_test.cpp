/*
 * Checks that spawn_thread runs its body under the given name and that an exception leaving the
 * body ends in one hook call without reaching the joining thread. Tests join before they read what
 * the thread wrote, which makes those writes visible without a lock.
 */
#include "engine/core/thread.hpp"

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/panic.hpp"
#include "engine/core/platform.hpp"

namespace quill::core {
namespace {

struct Seen {
    std::string message;
    std::optional<std::string> thread;
};

// Records each hook call with the name of the thread it ran on.
struct RecordingHook {
    std::vector<Seen> seen;
    PanicHook previous = take_panic_hook();
    RecordingHook() {
        // The hook runs on the failing thread, so this reads that thread's name.
        set_panic_hook([this](const PanicInfo& info) { seen.push_back({info.message, platform::thread_name()}); });
    }
    ~RecordingHook() { set_panic_hook(previous); }
};

TEST(SpawnThread, RunsTheBodyUnderItsFullName) {
    std::optional<std::string> name;
    spawn_thread("exporter-output-reader", [&] { name = platform::thread_name(); }).join();
    // These 22 characters exceed the 15 that Linux keeps for a thread name.
    EXPECT_EQ(name, "exporter-output-reader");
}

TEST(SpawnThread, PanicEndsOnlyThatThreadAfterTheHook) {
    RecordingHook hook;
    bool after_panic = false;
    spawn_thread("worker", [&] {
        panic("export failed");
        after_panic = true;
    }).join();
    EXPECT_FALSE(after_panic);
    ASSERT_EQ(hook.seen.size(), 1u);
    EXPECT_EQ(hook.seen[0].message, "export failed");
    EXPECT_EQ(hook.seen[0].thread, "worker");
}

TEST(SpawnThread, OtherExceptionsGoThroughTheHookOnce) {
    RecordingHook hook;
    spawn_thread("reader", [] { throw std::runtime_error("pipe closed"); }).join();
    // An int has no what(), so a fixed message stands in.
    spawn_thread("reader", [] { throw 7; }).join();
    ASSERT_EQ(hook.seen.size(), 2u);
    EXPECT_EQ(hook.seen[0].message, "pipe closed");
    EXPECT_EQ(hook.seen[0].thread, "reader");
    EXPECT_EQ(hook.seen[1].message, "unknown exception");
}

}  // namespace
}  // namespace quill::core
