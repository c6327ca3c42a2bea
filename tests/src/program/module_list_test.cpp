#include "program/module_list.hpp"
#include "shell/engine.hpp"

#include <gtest/gtest.h>

#include "bots/bots_options.hpp"
#include "engine/app/app.hpp"
#include "frontend/menu_options.hpp"
#include "support/env_guard.hpp"

namespace program {
namespace {

// Each module's rows land in its own resource, read once from the environment.
TEST(ModuleList, InsertsEveryModulesLaunchOptionsAsRead) {
    const support::EnvGuard waves("TRWK_WAVE_SIZE", "7");
    const support::EnvGuard lobby("TRWK_LOBBY", "lobby_night");
    auto app = app::App::headless();
    insert_launch_options(app);
    EXPECT_EQ(app.world().resource<bots::BotOptions>().wave_size.value, 7u);
    EXPECT_EQ(app.world().resource<menu::MenuOptions>().lobby, "lobby_night");
}

}  // namespace
}  // namespace program
