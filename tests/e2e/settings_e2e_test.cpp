// The lobby's settings window, opened by its button at the key tab TRWK_SETTINGS_TAB chose: a
// click on the first key row waits for a key, and TRWK_REBIND_KEY gives it one, which lands in
// controls.json.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <string>

#include <fmt/format.h>

#include "e2e_support.hpp"

namespace e2e {
namespace {

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SettingsRun, ARebindFromTheKeyTabIsSavedToControlsJson) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const auto drive = [](const std::string& display, const std::string& window, OutputWatch& watch) {
        // The lobby's button opens the window, which the variable built at its key tab.
        if (!watch.wait_for("test click BtnSettings", 1)) return;
        const std::string row = "TabRebind/KeyActionView [";
        if (!watch.wait_for(row, 1)) return;
        // The first row's hit area, in window pixels: a click at its centre.
        static const std::regex area(R"(TabRebind/KeyActionView \[(-?[0-9.]+), (-?[0-9.]+)\]-\[(-?[0-9.]+), (-?[0-9.]+)\])");
        const std::string output = watch.output();
        std::smatch found;
        if (!std::regex_search(output, found, area)) return;
        const int x = static_cast<int>(std::lround((std::stod(found[1]) + std::stod(found[3])) / 2));
        const int y = static_cast<int>(std::lround((std::stod(found[2]) + std::stod(found[4])) / 2));
        xdotool(display, fmt::format("mousemove --window {} {} {}", window, x, y));
        const std::string waiting = "key binding: waiting for a key for";
        for (int attempt = 0; attempt < 3 && watch.count(waiting) == 0; ++attempt) {
            xdotool(display, fmt::format("click --window {} 1", window));
            watch.wait_for(waiting, 1, std::chrono::seconds(60));
        }
        watch.wait_for("key binding: Slot1 = Key(KeyJ)", 1);
    };
    RunOptions options{{},
                       {{"TRWK_DATA", demo_export().string()},
                        {"TRWK_RES", "640x360"},
                        {"TRWK_SETTINGS_TAB", "TabRebind"},
                        {"TRWK_MENU_CLICK", "BtnSettings"},
                        {"TRWK_REBIND_KEY", "KeyJ"},
                        {"TRWK_TRACE_HITS", "1"}},
                       {},
                       std::chrono::seconds(120)};
    const auto run = run_driven(sandbox, x_server, std::move(options), drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("scene: Menu"), std::string::npos) << run.output;
    EXPECT_EQ(count_of(run.output, "key binding: waiting for a key for Slot1"), 1u) << run.output;
    EXPECT_NE(run.output.find("key binding: Slot1 = Key(KeyJ)"), std::string::npos) << run.output;
    const std::string saved = file_text(sandbox.config_dir() / "controls.json");
    EXPECT_NE(saved.find("\"slot1\": \"KeyJ\""), std::string::npos) << saved;
}

}  // namespace
}  // namespace e2e
