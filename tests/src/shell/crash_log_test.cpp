/*
 * Sends two panics through the crash log hook and checks that crash.log holds both in order, and
 * that the hook set earlier ran for each.
 */
#include <gtest/gtest.h>

#include "engine/core/panic.hpp"
#include "shell/crash_log.hpp"
#include "shell/engine.hpp"
#include "support/user_folder.hpp"

namespace startup {
namespace {

TEST(CrashLogHook, AppendsToCrashLogInTheUserFolderThenRunsThePreviousHook) {
    support::UserFolder user;
    // The saved hook goes back before any assertion, because a failed ASSERT returns early and the
    // counting lambda refers to a local.
    auto saved = core::take_panic_hook();
    int previous_runs = 0;
    core::set_panic_hook([&](const core::PanicInfo&) { ++previous_runs; });
    install_crash_log_hook();

    core::run_panic_hook(core::PanicInfo{"first boom", core::SourceLocation::current()});
    core::run_panic_hook(core::PanicInfo{"second boom", core::SourceLocation::current()});
    core::set_panic_hook(std::move(saved));

    EXPECT_EQ(previous_runs, 2);
    const auto log = user.read("crash.log");
    ASSERT_TRUE(log);
    EXPECT_LT(log->find("first boom"), log->find("second boom"));
    EXPECT_NE(log->find("second boom"), std::string::npos);
    // rfind from position 0 can only match at the start of the text.
    EXPECT_EQ(log->rfind("--- crash at unix ", 0), 0u);
}

}  // namespace
}  // namespace startup
