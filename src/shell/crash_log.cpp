#include "shell/crash_log.hpp"

#include "engine/core/panic.hpp"
#include "shell/engine.hpp"
#include "shell/paths.hpp"

namespace startup {

void install_crash_log_hook() {
    // The folder is asked at each panic: the environment may have changed since start-up.
    core::install_crash_log([] { return paths::config_dir() / CRASH_LOG_FILE; });
}

}  // namespace startup
