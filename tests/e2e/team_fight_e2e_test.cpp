// Team Fights on the demo arena: the clock runs out with the outcome and the reward logged once and
// paid into wallet.json; the bots' set-up; the player's death window after a bot's kill.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace e2e {
namespace {

std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A Team Fight on the demo arena in a small window, with the run's own variables besides.
RunOptions team_fight(const std::map<std::string, std::optional<std::string>>& extra, std::chrono::seconds limit) {
    RunOptions options{{"arena"}, {{"TRWK_DATA", demo_export().string()}, {"TRWK_MODE", "teamfight"}, {"TRWK_RES", "320x180"}}, {}, limit};
    options.env.insert(extra.begin(), extra.end());
    return options;
}

TEST(TeamFightRun, TheClockRunsOutAndTheRewardIsPaidOnce) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    sandbox.write_config("wallet.json", "{\"coins\": 5, \"gems\": 0}");
    const RunOptions options = team_fight({{"TRWK_NOBOTS", "1"}, {"TRWK_MATCH_TIME", "6"}, {"TRWK_TRACE", "1"}}, std::chrono::seconds(180));
    const auto drive = [](const std::string&, const std::string&, OutputWatch& watch) {
        if (!watch.wait_for("reward: ", 1, std::chrono::seconds(120))) return;
        // The end window follows and its reward labels count up: each count is a new layout.
        const std::string layout = "ngui layout";
        watch.wait_for(layout, watch.count(layout) + 6);
    };
    const auto run = run_driven(sandbox, x_server, options, drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(count_of(run.output, "team fight over: Draw 0 : 0"), 1u) << run.output;
    // TRWK_NOBOTS: no bot is set up.
    EXPECT_EQ(count_of(run.output, " (Blue): "), 0u) << run.output;
    EXPECT_EQ(count_of(run.output, " (Red): "), 0u) << run.output;
    EXPECT_EQ(count_of(run.output, "tdm bot "), 0u) << run.output;
    EXPECT_EQ(count_of(run.output, "reward: 30 XP, 6 coins"), 1u) << run.output;
    const std::string wallet = read_whole(sandbox.config_dir() / "wallet.json");
    EXPECT_NE(wallet.find("\"coins\": 11"), std::string::npos) << wallet;
    EXPECT_NE(read_whole(sandbox.config_dir() / "progress.json").find("\"xp\": 30"), std::string::npos);
}

// Spawned far off the arena, the player falls to its death; without bots that death is Red's point.
TEST(TeamFightRun, AFallOffTheMapLosesTheMatch) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const RunOptions options =
        team_fight({{"TRWK_NOBOTS", "1"}, {"TRWK_SPAWN", "0, 5, 400"}, {"TRWK_MATCH_TIME", "20"}}, std::chrono::seconds(240));
    const auto drive = [](const std::string&, const std::string&, OutputWatch& watch) {
        watch.wait_for("team fight over: ", 1, std::chrono::seconds(200));
    };
    const auto run = run_driven(sandbox, x_server, options, drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(count_of(run.output, "team fight over: Defeat 0 : 1"), 1u) << run.output;
}

// The nine bots of the demo arena, frozen: their set-up lines in spawn order with the weapons and
// rates the demo's weapon files give, and their traces every three seconds at the height they
// spawned at, 0.1 m above the arena's team points.
TEST(TeamFightRun, FrozenBotsAreSetUpInOrderAndStayAtTheirSpawnHeights) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const RunOptions options = team_fight({{"TRWK_BOT_FREEZE", "1"}, {"TRWK_TRACE", "1"}}, std::chrono::seconds(180));
    const auto drive = [](const std::string&, const std::string&, OutputWatch& watch) {
        watch.wait_for("tdm bot ", 27, std::chrono::seconds(150));  // three rounds of nine
    };
    const auto run = run_driven(sandbox, x_server, options, drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const char* lines[] = {
        "bot Blocky (Blue): Weapon2, 72.00 per 0.45 s", "bot Smudger (Blue): Weapon9, 25.00 per 0.50 s",
        "bot Crafty (Blue): Weapon2, 72.00 per 0.45 s", "bot Boomer (Blue): Weapon7, 14.00 per 0.12 s",
        "bot Sniperoo (Red): Weapon1, 8.00 per 0.30 s", "bot Boxley (Red): Weapon2, 72.00 per 0.45 s",
        "bot Zapper (Red): Weapon61, 60.00 per 1.20 s", "bot Rex (Red): Weapon2, 72.00 per 0.45 s",
        "bot Nova (Red): Weapon7, 14.00 per 0.12 s"};
    std::size_t after = 0;
    for (const char* line : lines) {
        EXPECT_EQ(count_of(run.output, line), 1u) << line << "\n" << run.output;
        const std::size_t at = run.output.find(line);
        EXPECT_TRUE(at != std::string::npos && at >= after) << line << " out of order\n" << run.output;
        if (at != std::string::npos) after = at;
    }
    EXPECT_EQ(count_of(run.output, "tdm bot "), count_of(run.output, "tdm bot Blue pos=[") + count_of(run.output, "tdm bot Red pos=["));
    std::size_t traces = 0;
    for (std::size_t at = run.output.find("tdm bot "); at != std::string::npos; at = run.output.find("tdm bot ", at + 1)) {
        const std::size_t pos = run.output.find("pos=[", at);
        const std::size_t first = run.output.find(", ", pos);
        const std::size_t second = run.output.find(", ", first + 2);
        ASSERT_NE(second, std::string::npos) << run.output;
        EXPECT_EQ(run.output.substr(first + 2, second - first - 2), "0.1") << run.output.substr(at, 80);
        ++traces;
    }
    EXPECT_GE(traces, 27u);
}

// The nine bodies in the real game: hooked up once their scenes are in, and each one's animator
// running its controller (a body that never hooked up would never trace).
TEST(TeamFightRun, EveryBotsBodyIsHookedUpAndAnimated) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const RunOptions options = team_fight({{"TRWK_BOT_FREEZE", "1"}, {"TRWK_TRACE_ANIM", "1"}}, std::chrono::seconds(180));
    const auto drive = [](const std::string&, const std::string&, OutputWatch& watch) {
        watch.wait_for("bot anim ", 18, std::chrono::seconds(150));  // two rounds of nine
    };
    const auto run = run_driven(sandbox, x_server, options, drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // Frozen, they stand: every line is the standing state, from both teams (the dead ones skip theirs).
    const std::size_t blue = count_of(run.output, "bot anim Blue: Locomotion speed=");
    const std::size_t red = count_of(run.output, "bot anim Red: Locomotion speed=");
    EXPECT_GE(blue, 1u) << run.output;
    EXPECT_GE(red, 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "bot anim "), blue + red) << run.output;
}

// A key shot of the frozen bots through TRWK_BOT_VIEW (the given value) with the parts mask, once
// every body is in.
struct BotViewShot {
    std::optional<Png> picture;
    std::string output;
};
BotViewShot bot_view_shot(const std::string& view) {
    BotViewShot result;
    PrivateDisplay x_server;
    if (x_server.name().empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return result;
    }
    Sandbox sandbox;
    sandbox.write_config("settings.json", R"({"anti_aliasing": "Off"})");  // flat colours up to the edges
    const auto work = sandbox.root.path / "work";
    const auto shot = work / "screenshots" / "shot-0.png";
    RunOptions options = team_fight({{"TRWK_BOT_FREEZE", "1"}, {"TRWK_TRACE_ANIM", "1"}, {"TRWK_BOT_MASK", "parts"}, {"TRWK_BOT_VIEW", view}},
                                    std::chrono::seconds(180));
    options.working_dir = work;
    const auto drive = [&shot](const std::string& display, const std::string& window, OutputWatch& watch) {
        // Three rounds of the nine bodies' animators: every body is in and skinned.
        if (watch.wait_for("bot anim ", 27, std::chrono::seconds(150))) take_key_shot(display, window, shot);
    };
    const auto run = run_driven(sandbox, x_server, std::move(options), drive);
    EXPECT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    result.picture = read_png(shot);
    result.output = run.output;
    return result;
}

constexpr int VIEW_CENTRE_X = 160, VIEW_CENTRE_Y = 90;
const Rgb BODY_BLUE{0, 0, 255};
const Rgb WEAPON_MAGENTA{255, 0, 255};  // the parts mask's colour of every mesh not a body part

// A tag glyph over the sky or a wall: light blue (the Blue tag colour, blended at its edges).
bool blue_tag_pixel(const Rgb& c) { return c.b >= 200 && c.b - c.r >= 40; }

// The columns where the viewed bot's weapon shows: magenta below the centre, within the bot's
// width of the centre column.
std::vector<int> weapon_columns(const Png& picture) {
    std::vector<int> columns;
    for (int y = VIEW_CENTRE_Y; y < VIEW_CENTRE_Y + 60; ++y)
        for (int x = VIEW_CENTRE_X - 25; x <= VIEW_CENTRE_X + 25; ++x)
            if (near(picture.pixel(x, y), WEAPON_MAGENTA, 8)) columns.push_back(x);
    return columns;
}

// The first living bot, Blocky (Blue, facing +z): the centre is its pivot 1 m above its feet, on
// its body's flat blue, and its blue tag shows above the head. Seen from 180 degrees its sides
// swap in the picture: the weapon it carries at its side shows on the other side of the centre.
TEST(TeamFightRun, TheBotViewShowsTheFirstLivingBotsBodyWithItsTagFromTheFrontAndFromBehind) {
    const BotViewShot front = bot_view_shot("0");
    const BotViewShot back = bot_view_shot("0,180");
    ASSERT_TRUE(front.picture) << front.output;
    ASSERT_TRUE(back.picture) << back.output;
    for (const BotViewShot* shot : {&front, &back}) {
        const Png& picture = *shot->picture;
        const Rgb centre = picture.pixel(VIEW_CENTRE_X, VIEW_CENTRE_Y);
        EXPECT_TRUE(near(centre, BODY_BLUE, 8)) << centre.r << " " << centre.g << " " << centre.b;
        std::size_t tag = 0;
        for (int y = 20; y < 50; ++y)  // above the head, below the HUD's top bar
            for (int x = VIEW_CENTRE_X - 30; x <= VIEW_CENTRE_X + 30; ++x) tag += blue_tag_pixel(picture.pixel(x, y)) ? 1 : 0;
        EXPECT_GE(tag, 5u);
    }
    // Where the weapon shows as a whole (its middle column): it sways a little with the idle clip.
    const auto middle = [](const std::vector<int>& columns) {
        return static_cast<double>(std::accumulate(columns.begin(), columns.end(), 0)) / static_cast<double>(columns.size());
    };
    const std::vector<int> seen_front = weapon_columns(*front.picture);
    const std::vector<int> seen_back = weapon_columns(*back.picture);
    ASSERT_FALSE(seen_front.empty());
    ASSERT_FALSE(seen_back.empty());
    EXPECT_LT(middle(seen_front), VIEW_CENTRE_X);
    EXPECT_GT(middle(seen_back), VIEW_CENTRE_X);
}

// The labels of the death window's trace lines, one map per frame, grouped by the death they follow.
using TracedFrame = std::map<std::string, std::string>;
std::vector<std::vector<TracedFrame>> death_windows(const std::string& output) {
    std::vector<std::vector<TracedFrame>> deaths;
    std::istringstream lines(output);
    const std::string head = "respawn window: ";
    for (std::string line; std::getline(lines, line);) {
        if (line.find("tdm kill: you died") != std::string::npos) deaths.emplace_back();
        const std::size_t at = line.find(head);
        if (at == std::string::npos || deaths.empty()) continue;
        TracedFrame frame;
        std::istringstream entries(line.substr(at + head.size()));
        for (std::string entry; std::getline(entries, entry, ',');) {
            if (entry.starts_with(" ")) entry.erase(0, 1);
            const std::size_t equals = entry.find('=');
            if (equals != std::string::npos) frame[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        deaths.back().push_back(std::move(frame));
    }
    return deaths;
}

// Each value of the label in the frames that show it, in order, once per change.
std::vector<std::string> countdown(const std::vector<TracedFrame>& frames, const std::string& label) {
    std::vector<std::string> values;
    for (const TracedFrame& frame : frames) {
        const auto found = frame.find(label);
        if (found != frame.end() && (values.empty() || values.back() != found->second)) values.push_back(found->second);
    }
    return values;
}

// Walking from the Blue start toward the south-east corner, in the view of the frozen Red bots
// (which face +z), the player is killed and waits in the death window: Space while it counts down
// to the early respawn does nothing and the automatic countdown runs out; at the next death Space
// once the battle button shows respawns the player at once.
TEST(TeamFightRun, AfterABotsKillTheDeathWindowCountsDownAndSpaceRespawnsOnlyOnceAllowed) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const RunOptions options = team_fight({{"TRWK_TRACE", "1"}, {"TRWK_MATCH_TIME", "600"}, {"TRWK_BOT_FREEZE", "1"},
                                           {"TRWK_AUTOWALK", "1"}, {"TRWK_YAW", "-125.5"}},
                                          std::chrono::seconds(600));
    const auto press_space = [](const std::string& display, const std::string& window) {
        xdotool(display, "mousemove --window " + window + " 10 10");
        xdotool(display, "key space");
    };
    const auto drive = [&](const std::string& display, const std::string& window, OutputWatch& watch) {
        const std::string died = "tdm kill: you died";
        if (!watch.wait_for(died, 1, std::chrono::seconds(300)) || !watch.wait_for("canRespawnTimerLabel=3", 1)) return;
        press_space(display, window);
        if (!watch.wait_for("autoRespawnTimerLabel=1", 1) || !watch.wait_for(died, 2, std::chrono::seconds(300))) return;
        const std::string allowed = "autoRespawnTimerLabel=6";
        if (!watch.wait_for(allowed, watch.count(allowed) + 1)) return;
        press_space(display, window);
        const std::string trace = "player pos=";  // every half second of game time
        watch.wait_for(trace, watch.count(trace) + 4);
    };
    const auto run = run_driven(sandbox, x_server, options, drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const auto deaths = death_windows(run.output);
    ASSERT_GE(deaths.size(), 2u) << run.output;
    const auto& first = deaths[0];
    ASSERT_FALSE(first.empty()) << run.output;
    // The death's own frame shows the wait, not the button.
    EXPECT_EQ(first.front().at("canRespawnTimerLabel"), "3");
    EXPECT_FALSE(first.front().contains("BtnGoBattleLabel"));
    EXPECT_FALSE(first.front().at("KillerNicknameLabel").empty());
    EXPECT_EQ(countdown(first, "canRespawnTimerLabel"), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(countdown(first, "autoRespawnTimerLabel"), (std::vector<std::string>{"7", "6", "5", "4", "3", "2", "1"}));
    for (const TracedFrame& frame : first) EXPECT_NE(frame.contains("canRespawnTimerLabel"), frame.contains("BtnGoBattleLabel"));
    // The second window closed early: its countdown reached 6 and stopped before 1.
    const auto second = countdown(deaths[1], "autoRespawnTimerLabel");
    ASSERT_FALSE(second.empty()) << run.output;
    EXPECT_EQ(second.front(), "7");
    EXPECT_NE(std::find(second.begin(), second.end(), "6"), second.end());
    EXPECT_EQ(std::find(second.begin(), second.end(), "1"), second.end()) << run.output;
}

}  // namespace
}  // namespace e2e
