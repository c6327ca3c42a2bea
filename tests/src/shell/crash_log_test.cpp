#include <gtest/gtest.h>

#include "engine/core/panic.hpp"
#include "shell/crash_log.hpp"
#include "support/user_folder.hpp"

namespace startup {
namespace {

TEST(CrashLogHook, AppendsToCrashLogInTheUserFolderThenRunsThePreviousHook) {
    support::UserFolder user;
    auto saved = quill::core::take_panic_hook();
    int previous_runs = 0;
    quill::core::set_panic_hook([&](const quill::core::PanicInfo&) { ++previous_runs; });
    install_crash_log_hook();

    quill::core::run_panic_hook(quill::core::PanicInfo{"first boom", quill::core::SourceLocation::current()});
    quill::core::run_panic_hook(quill::core::PanicInfo{"second boom", quill::core::SourceLocation::current()});
    quill::core::set_panic_hook(std::move(saved));

    EXPECT_EQ(previous_runs, 2);
    const auto log = user.read("crash.log");
    ASSERT_TRUE(log);
    EXPECT_LT(log->find("first boom"), log->find("second boom"));
    EXPECT_NE(log->find("second boom"), std::string::npos);
    EXPECT_EQ(log->rfind("--- crash at unix ", 0), 0u);
}

}  // namespace
}  // namespace startup
