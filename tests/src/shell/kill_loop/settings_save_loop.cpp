// Saves settings.json over and over through the game's own save path until it is killed, for
// tools/save_kill_loop.py. "check" instead does what a start-up does (removes the leftovers of
// interrupted saves) and exits 0 when settings.json reads as a whole, valid file.
#include <cstdio>
#include <string_view>

#include "engine/core/files.hpp"
#include "shell/engine.hpp"
#include "shell/settings.hpp"
#include "shell/user_files.hpp"

namespace {

int check() {
    user_files::remove_stale_temporaries();
    const auto path = user_files::path_of(settings::SETTINGS_FILE);
    const auto text = core::read_file(path, core::USER_FILE_LIMIT);
    if (!text) {
        std::printf("%s: %s\n", path.c_str(), text.error().c_str());
        return 1;
    }
    const auto read = json::read_text<settings::Settings>(*text);
    if (!read) {
        std::printf("%s: %s\n", path.c_str(), read.error().c_str());
        return 1;
    }
    std::printf("fps_limit %u\n", read->fps_limit);
    return 0;
}

[[noreturn]] void save_forever() {
    user_files::remove_stale_temporaries();
    settings::Settings settings;
    for (unsigned n = 0;; ++n) {
        settings.fps_limit = n;
        settings.fov = 60.0f + static_cast<float>(n % 60);
        settings::save_settings(settings);
        if (n == 0) {
            std::puts("first save done");
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "check") return check();
    if (argc == 2 && std::string_view(argv[1]) == "save") save_forever();
    std::fputs("usage: settings_save_loop save|check\n", stderr);
    return 2;
}
