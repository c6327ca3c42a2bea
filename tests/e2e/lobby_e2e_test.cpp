// The lobby as a player meets it: the scripted clicks through the lobby and the mode select, the
// match they start and F10 back, and the plain map picker when the lobby layout was not exported.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include <fmt/format.h>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// Lobby: Battle; the mode select: the Sandbox tab, the second map cell (the first is the random
// one), Play.
constexpr std::string_view SANDBOX_CLICKS = "BtnBattle,Holder#2,MapCellSmall#1,Button_Battle";

RunOptions lobby_run(std::map<std::string, std::optional<std::string>> env) {
    env.emplace("TRWK_DATA", demo_export().string());
    env.emplace("TRWK_RES", "640x360");
    return RunOptions{{}, std::move(env), {}, std::chrono::seconds(240)};
}

TEST(LobbyRun, ScriptedClicksStartTheChosenModeAndMapWithoutRelaunching) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const std::string starting = R"(starting Some("arena") mode=None sandbox=true)";
    const auto drive = [&](const std::string&, const std::string&, OutputWatch& watch) {
        watch.wait_for(starting, 1, std::chrono::seconds(180));
    };
    const auto run = run_driven(sandbox, x_server,
                                lobby_run({{"TRWK_NO_RELAUNCH", "1"}, {"TRWK_MENU_CLICK", std::string(SANDBOX_CLICKS)}}), drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(count_of(run.output, "scene: Menu"), 1u) << run.output;
    for (const char* line : {"test click BtnBattle", "test click Holder", "test click MapCellSmall", "test click Button_Battle"})
        EXPECT_EQ(count_of(run.output, line), 1u) << line << "\n" << run.output;
    EXPECT_EQ(count_of(run.output, starting), 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "scene: Game"), 0u) << run.output;
}

TEST(LobbyRun, TheMatchStartsAndF10ReturnsToTheLobby) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const std::string game = R"(scene: Game { map: "arena", mode: Some("teamfight"), sandbox: false })";
    const auto drive = [&](const std::string& display, const std::string& window, OutputWatch& watch) {
        if (!watch.wait_for(game, 1, std::chrono::seconds(180))) return;
        // The match's first frames are in once the map has loaded; its bots fight from the start.
        if (!watch.wait_for("player pos=", 1, std::chrono::seconds(120))) return;
        if (!watch.wait_for("tdm kill: ", 1, std::chrono::seconds(120))) return;
        xdotool(display, fmt::format("mousemove --window {} 10 10", window));
        xdotool(display, "key F10");
        watch.wait_for("scene: Menu", 2, std::chrono::seconds(120));
    };
    // Battle opens the mode select on Team Fight; Play picks among its maps with a preview.
    const auto run = run_driven(sandbox, x_server,
                                lobby_run({{"TRWK_MENU_CLICK", "BtnBattle,Button_Battle"}, {"TRWK_TRACE", "1"}}), drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const auto started = run.output.find(R"(starting Some("arena") mode=Some("teamfight") sandbox=false)");
    const auto match = run.output.find(game);
    ASSERT_NE(started, std::string::npos) << run.output;
    ASSERT_NE(match, std::string::npos) << run.output;
    EXPECT_LT(started, match);
    EXPECT_NE(run.output.find("starting None mode=None sandbox=false", match), std::string::npos) << run.output;
    EXPECT_EQ(count_of(run.output, "scene: Menu"), 2u) << run.output;
    // The Team Fight from the mode select is fought by its nine bots.
    EXPECT_EQ(count_of(run.output, " (Blue): "), 4u) << run.output;
    EXPECT_EQ(count_of(run.output, " (Red): "), 5u) << run.output;
    EXPECT_NE(run.output.find("tdm kill: ", match), std::string::npos) << run.output;
}

// The demo export without the lobby's layout screen.
std::filesystem::path export_without_lobby_layout(const std::filesystem::path& folder) {
    std::filesystem::copy(demo_export(), folder, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(folder / "ui" / "lobby");
    return folder;
}

TEST(LobbyRun, WithoutTheLobbyLayoutThePlainPickerStartsAMatch) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const auto data = export_without_lobby_layout(sandbox.root.path / "export");
    const std::string placed = "map picker button sky_base [";
    const auto drive = [&](const std::string& display, const std::string& window, OutputWatch& watch) {
        if (!watch.wait_for(placed, 1, std::chrono::seconds(180))) return;
        // The button's place as the game logged it; the click goes to its centre.
        static const std::regex box(R"(map picker button sky_base \[(-?[0-9.]+), (-?[0-9.]+)\]-\[(-?[0-9.]+), (-?[0-9.]+)\])");
        const std::string output = watch.output();
        std::smatch found;
        if (!std::regex_search(output, found, box)) return;
        const int x = static_cast<int>((std::stof(found[1]) + std::stof(found[3])) / 2);
        const int y = static_cast<int>((std::stof(found[2]) + std::stof(found[4])) / 2);
        xdotool(display, fmt::format("mousemove --window {} {} {}", window, x, y));
        xdotool(display, fmt::format("click --window {} 1", window));
        watch.wait_for("scene: Game", 1, std::chrono::seconds(120));
    };
    const auto run = run_driven(sandbox, x_server, lobby_run({{"TRWK_DATA", data.string()}, {"TRWK_TRACE", "1"}}), drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("no exported lobby UI (run export_ngui.py level17 MainMenuNGUI lobby); using plain menu"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(R"(starting Some("sky_base") mode=None sandbox=false)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(R"(scene: Game { map: "sky_base", mode: None, sandbox: false })"), std::string::npos)
        << run.output;
}

}  // namespace
}  // namespace e2e
