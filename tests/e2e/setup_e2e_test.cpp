// The import screen of the real binary against our fake exporter: the automatic run imports the
// fake game, goes to the lobby and plays from the export the import wrote.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "e2e_support.hpp"
#include "support/fake_exporter.hpp"
#include "support/process_state.hpp"

namespace e2e {
namespace {

constexpr std::string_view NEW_EXPORT = "new export in use: ";

// The import screen on its own, importing what the fake exporter finds without a click, with the
// export going where the exporter writes it.
RunOptions automatic_import(const support::FakeExporter& fake, std::map<std::string, std::optional<std::string>> env) {
    env.insert({{"TRWK_SETUP_AUTO", "1"},
                {"TRWK_RE", fake.exporter().string()},
                {"TRWK_DATA", std::nullopt},
                {"TRWK_RES", "320x180"},
                {"FAKE_EXPORTER_GAME", fake.game().string()}});
    return RunOptions{{"--setup"}, std::move(env), {}, std::chrono::seconds(120)};
}

TEST(SetupRun, TheAutomaticImportEndsInTheLobbyPlayingFromTheNewExport) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const support::FakeExporter fake;
    auto options = automatic_import(
        fake, {{"FAKE_EXPORTER_SOURCE", demo_export().string()}, {"FAKE_EXPORTER_RECORD", fake.record().string()}});
    const auto drive = [](const std::string&, const std::string&, OutputWatch& watch) {
        watch.wait_for("scene: Menu", 1, std::chrono::seconds(100));
        watch.wait_for(std::string(NEW_EXPORT), 1, std::chrono::seconds(100));
    };
    const auto run = run_driven(sandbox, x_server, std::move(options), drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const auto setup = run.output.find("scene: Setup");
    const auto menu = run.output.find("scene: Menu");
    ASSERT_NE(setup, std::string::npos) << run.output;
    ASSERT_NE(menu, std::string::npos) << run.output;
    EXPECT_LT(setup, menu);
    // The sound library of the export written during the run, which did not exist at the start.
    const auto in_use = run.output.find(NEW_EXPORT);
    ASSERT_NE(in_use, std::string::npos) << run.output;
    EXPECT_NE(run.output.compare(in_use + NEW_EXPORT.size(), 2, "0 "), 0) << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(fake.exporter() / "private/export/sounds/index.json"));

    const auto runs = fake.runs();
    ASSERT_EQ(runs.size(), 2u) << run.output;
    EXPECT_EQ(runs[0]["args"], (nlohmann::json{"--find"}));
    EXPECT_EQ(runs[1]["args"], (nlohmann::json{"--game", fake.game().string()}));
    EXPECT_EQ(runs[1]["env"]["PYTHONIOENCODING"], "utf-8");
}

// How the game ends during a hanging import, and whether the exporter's child left for a session
// of its own: nothing the exporter started may live on.
struct EndCase {
    const char* name;
    int signal;         // SIGTERM is a normal quit; SIGKILL gives the game no say
    bool own_session;   // the grandchild calls setsid
    const char* mode = "slow";  // "chatty" prints 200,000 notes first
};

class SetupEnd : public testing::TestWithParam<EndCase> {};

TEST_P(SetupEnd, NothingOfTheExporterOutlivesTheGame) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const support::FakeExporter fake;
    std::map<std::string, std::optional<std::string>> env{{"FAKE_EXPORTER_MODE", GetParam().mode}};
    if (GetParam().own_session) env.insert({"FAKE_EXPORTER_SESSION", "1"});
    auto options = automatic_import(fake, std::move(env));
    const auto pids = fake.exporter() / "pids.txt";
    // The slow run names its process and the one it started once both run; then the game ends.
    const auto drive = [&](const std::string&, const std::string&, OutputWatch& watch) {
        support::wait_until([&] { return support::read_text(pids).value_or("").ends_with('\n'); });
        if (GetParam().signal == SIGKILL) ::kill(watch.game(), SIGKILL);
    };
    const auto run = run_driven(sandbox, x_server, std::move(options), drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    if (GetParam().signal == SIGTERM) {
        EXPECT_EQ(run.exit_code, 0) << run.output;
    }
    int child = 0;
    int grandchild = 0;
    std::istringstream(support::read_text(pids).value_or("")) >> child >> grandchild;
    ASSERT_GT(child, 0) << run.output;
    ASSERT_GT(grandchild, 0) << run.output;
    EXPECT_TRUE(support::ends_soon(child));
    EXPECT_TRUE(support::ends_soon(grandchild));
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupEnd,
                         testing::Values(EndCase{"QuitWithAGrandchild", SIGTERM, false},
                                         EndCase{"QuitWithAGrandchildInItsOwnSession", SIGTERM, true},
                                         EndCase{"KilledWithAGrandchild", SIGKILL, false},
                                         EndCase{"KilledWithAGrandchildInItsOwnSession", SIGKILL, true},
                                         EndCase{"QuitAfter200000Notes", SIGTERM, false, "chatty"}),
                         [](const testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

// The centre of the leftmost shown button: the buttons are the only areas of their colour while
// the bar is hidden.
std::optional<std::pair<int, int>> leftmost_button(const Png& shot) {
    const Rgb button = srgb_bytes(0.18f, 0.22f, 0.3f);
    std::optional<std::pair<int, int>> top_left;
    for (int y = 0; y < shot.height && !top_left; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (near(shot.pixel(x, y), button, 2)) {
                top_left = std::pair{x, y};
                break;
            }
    if (!top_left) return std::nullopt;
    int bottom = top_left->second;
    while (bottom + 1 < shot.height && near(shot.pixel(top_left->first, bottom + 1), button, 2)) ++bottom;
    return std::pair{top_left->first + 8, (top_left->second + bottom) / 2};
}

// The folder dialog (a stand-in zenity first on PATH, with a child of its own) ends when the game quits.
TEST(SetupRun, QuittingWithTheFolderDialogOpenClosesIt) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const support::FakeExporter fake;
    const auto tools = fake.root() / "tools";
    const auto dialog_pids = fake.root() / "dialog.txt";
    support::write_text(tools / "zenity", "#!/bin/sh\nsleep 600 &\necho $$ $! > \"$FAKE_ZENITY_PIDS\"\nwait\n");
    std::filesystem::permissions(tools / "zenity", std::filesystem::perms::owner_all);
    const auto work = sandbox.root.path / "work";
    auto options = RunOptions{{"--setup"},
                              {{"TRWK_RE", fake.exporter().string()},
                               {"TRWK_DATA", std::nullopt},
                               {"TRWK_RES", "1280x720"},
                               {"FAKE_ZENITY_PIDS", dialog_pids.string()},
                               {"PATH", tools.string() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")}},
                              work,
                              std::chrono::seconds(120)};
    const auto drive = [&](const std::string& display, const std::string& window, OutputWatch&) {
        // Nothing found: the buttons are Choose folder... and Search again, the first on the left.
        std::optional<std::pair<int, int>> button;
        for (int shot_number = 0; !button && shot_number < 20; ++shot_number) {
            const auto shot = work / "screenshots" / ("shot-" + std::to_string(shot_number) + ".png");
            if (!take_key_shot(display, window, shot)) return;
            if (const auto png = read_png(shot)) button = leftmost_button(*png);
        }
        if (!button) return;
        xdotool(display, "mousemove --window " + window + " " + std::to_string(button->first) + " " +
                             std::to_string(button->second) + " click 1");
        support::wait_until([&] { return support::read_text(dialog_pids).value_or("").ends_with('\n'); });
    };
    const auto run = run_driven(sandbox, x_server, std::move(options), drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    int dialog = 0;
    int its_child = 0;
    std::istringstream(support::read_text(dialog_pids).value_or("")) >> dialog >> its_child;
    ASSERT_GT(dialog, 0) << run.output;
    EXPECT_TRUE(support::ends_soon(dialog));
    EXPECT_TRUE(support::ends_soon(its_child));
}

TEST(SetupRun, TheImportScreenShowsItsTexts) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    Sandbox sandbox;
    const support::FakeExporter fake;
    const auto shot = sandbox.root.path / "shot.png";
    const auto run = sandbox.run(game_binary(), RunOptions{{"--setup"},
                                                           {{"TRWK_RE", fake.exporter().string()},
                                                            {"TRWK_DATA", (sandbox.root.path / "none").string()},
                                                            {"TRWK_AUTOSHOT", shot.string()},
                                                            {"TRWK_AUTOSHOT_FRAME", "10"}},
                                                           {},
                                                           std::chrono::seconds(60)});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const auto png = read_png(shot);
    ASSERT_TRUE(png) << run.output;
    // The white title over the dark clear colour.
    int white = 0;
    for (int y = 0; y < png->height; ++y)
        for (int x = 0; x < png->width; ++x) white += near(png->pixel(x, y), Rgb{255, 255, 255}, 30) ? 1 : 0;
    EXPECT_GT(white, 200) << run.output;
}

}  // namespace
}  // namespace e2e
