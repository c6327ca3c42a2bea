// The starts a player waits for, in the real game at 1280 x 720 on a display of its own: from the
// lobby's request of a match (scripted clicks: Battle, the sandbox arena) to the first frame the
// player controls (the map's colliders are in and the player has spawned), and from F10 in the
// match to a lobby whose frames are steady again. Each is printed as a multiple of a steady frame
// of the same scene measured in the same run. A probe the game loads notes every presented frame
// between the game's log lines. The first run starts with an empty shader cache (cold), the
// second with the cache the first left (warm); the goals are the warm run's.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_support.hpp"
#include "support/goal_line.hpp"
#include "support/rasteriser.hpp"
#include "support/work_ledger.hpp"

namespace {

constexpr std::string_view FRAME = "frame presented ";
constexpr std::string_view MATCH_REQUEST = R"(starting Some("arena"))";
constexpr std::string_view LOBBY_REQUEST = "starting None";
constexpr const char* CLICKS = "BtnBattle,Holder#2,MapCellSmall#1,Button_Battle";
constexpr std::size_t SETTLE = 20, STEADY = 40;  // frames left to settle, then the frames of the steady median
constexpr std::size_t RUN_OF_STEADY = 5;          // frames in a row within the steady bound make a lobby steady
constexpr double STEADY_BOUND = 1.5;              // times the steady median

// The output as the frames and log lines it holds, in order.
struct Event {
    long long ns = -1;  // the frame's present; -1 for a log line
    std::string line;
};

std::vector<Event> events_of(const std::string& output) {
    std::vector<Event> events;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string_view line(output.data() + start, end - start);
        if (line.starts_with(FRAME))
            events.push_back({std::stoll(std::string(line.substr(FRAME.size()))), {}});
        else
            events.push_back({-1, std::string(line)});
        start = end + 1;
    }
    return events;
}

std::optional<std::size_t> find_line(const std::vector<Event>& events, std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i].ns < 0 && events[i].line.find(text) != std::string::npos) return i;
    return std::nullopt;
}

// The presented frames from `from` on (each the index of its event).
std::vector<std::size_t> frames_from(const std::vector<Event>& events, std::size_t from) {
    std::vector<std::size_t> frames;
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i].ns >= 0) frames.push_back(i);
    return frames;
}

// The present that ended the frame before the one in which the line was logged.
std::optional<long long> frame_before(const std::vector<Event>& events, std::size_t line) {
    for (std::size_t i = line; i-- > 0;)
        if (events[i].ns >= 0) return events[i].ns;
    return std::nullopt;
}

double median_ms(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Frame times in ms of the frames frames[first .. first + count).
std::vector<double> frame_times(const std::vector<Event>& events, const std::vector<std::size_t>& frames, std::size_t first,
                                std::size_t count) {
    std::vector<double> times;
    for (std::size_t k = std::max<std::size_t>(first, 1); k < std::min(first + count, frames.size()); ++k)
        times.push_back(static_cast<double>(events[frames[k]].ns - events[frames[k - 1]].ns) / 1e6);
    return times;
}

// One start: its time, the frames it took, the steady frame of the scene it led to, and the
// scene each side's frames were drawn in.
struct Start {
    double ms = 0, steady_ms = 0;
    std::size_t frames = 0;
    std::string scene, steady_scene;
};

std::string last_scene_before(const std::vector<Event>& events, std::size_t at) {
    for (std::size_t i = std::min(at, events.size()); i-- > 0;)
        if (events[i].ns < 0 && events[i].line.starts_with("scene: ")) return events[i].line;
    return "no scene";
}

// From the match's request to the first frame after the colliders and the player's spawn.
std::optional<Start> match_start(const std::vector<Event>& events) {
    const auto request = find_line(events, MATCH_REQUEST, 0);
    if (!request) return std::nullopt;
    const auto colliders = find_line(events, "colliders: ", *request), spawn = find_line(events, "player spawn at", *request);
    const auto before = frame_before(events, *request);
    if (!colliders || !spawn || !before) return std::nullopt;
    const std::vector<std::size_t> frames = frames_from(events, std::max(*colliders, *spawn));
    if (frames.size() < SETTLE + STEADY) return std::nullopt;
    Start start;
    start.ms = static_cast<double>(events[frames.front()].ns - *before) / 1e6;
    start.frames = frames_from(events, *request).size() - frames.size() + 1;
    start.steady_ms = median_ms(frame_times(events, frames, SETTLE, STEADY));
    start.scene = last_scene_before(events, frames.front());
    start.steady_scene = last_scene_before(events, frames[SETTLE + STEADY - 1]);
    return start;
}

// From F10's request to the first of RUN_OF_STEADY frames in a row within the steady bound.
std::optional<Start> lobby_start(const std::vector<Event>& events) {
    const auto request = find_line(events, LOBBY_REQUEST, 0);
    if (!request) return std::nullopt;
    const auto switched = find_line(events, "scene: Menu", *request);
    const auto before = frame_before(events, *request);
    if (!switched || !before) return std::nullopt;
    const std::vector<std::size_t> frames = frames_from(events, *switched);
    if (frames.size() < 2 * SETTLE + STEADY) return std::nullopt;
    Start start;
    // The steady frame: the last frames of the run, long after the switch.
    start.steady_ms = median_ms(frame_times(events, frames, frames.size() - STEADY, STEADY));
    const std::vector<double> times = frame_times(events, frames, 1, frames.size());
    std::size_t steady_from = times.size();
    for (std::size_t k = 0; k + RUN_OF_STEADY <= times.size(); ++k) {
        const auto slow = std::find_if(times.begin() + long(k), times.begin() + long(k + RUN_OF_STEADY),
                                       [&](double t) { return t > STEADY_BOUND * start.steady_ms; });
        if (slow == times.begin() + long(k + RUN_OF_STEADY)) {
            steady_from = k;
            break;
        }
    }
    if (steady_from == times.size()) return std::nullopt;
    const std::size_t first_steady = frames[steady_from + 1];  // times[k] ends at frames[k + 1]
    start.ms = static_cast<double>(events[first_steady].ns - *before) / 1e6;
    start.frames = frames_from(events, *request).size() - frames.size() + steady_from + 2;
    start.scene = last_scene_before(events, first_steady);
    start.steady_scene = last_scene_before(events, frames.back());
    return start;
}

struct Run {
    std::optional<Start> match, lobby;
    std::string output;
};

std::size_t frames_after(e2e::OutputWatch& watch, std::string_view line) {
    const std::string output = watch.output();
    const std::size_t at = output.find(line);
    if (at == std::string::npos) return 0;
    std::size_t count = 0;
    for (std::size_t i = output.find(FRAME, at); i != std::string::npos; i = output.find(FRAME, i + 1)) ++count;
    return count;
}

// Waits until `frames` frames have been presented after `line`; false after the limit.
bool wait_frames_after(e2e::OutputWatch& watch, std::string_view line, std::size_t frames) {
    const std::string frame(FRAME);
    for (int tries = 0; tries < 600; ++tries) {
        if (frames_after(watch, line) >= frames) return true;
        if (!watch.wait_for(frame, watch.count(frame) + 1, std::chrono::seconds(30))) return false;
    }
    return false;
}

Run run_game(const e2e::Sandbox& sandbox) {
    e2e::PrivateDisplay display;
    if (display.name().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return {};
    }
    e2e::RunOptions options{{},
                            {{"TRWK_DATA", e2e::demo_export().string()},
                             {"TRWK_MENU_CLICK", std::string(CLICKS)},
                             {"LD_PRELOAD", PRESENT_PROBE}},
                            {},
                            std::chrono::seconds(600)};
    const auto drive = [](const std::string& display_name, const std::string& window, e2e::OutputWatch& watch) {
        if (!watch.wait_for("scene: Game", 1, std::chrono::seconds(300))) return;
        if (!watch.wait_for("colliders: ", 1, std::chrono::seconds(300))) return;
        if (!wait_frames_after(watch, "colliders: ", SETTLE + STEADY + 1)) return;
        e2e::xdotool(display_name, "mousemove --window " + window + " 10 10");
        e2e::xdotool(display_name, "key F10");
        if (!watch.wait_for("scene: Menu", 2, std::chrono::seconds(300))) return;
        wait_frames_after(watch, std::string(LOBBY_REQUEST), 3 * SETTLE + 2 * STEADY);
    };
    const e2e::RunResult result = e2e::run_driven(sandbox, display, std::move(options), drive);
    const std::vector<Event> events = events_of(result.output);
    return {match_start(events), lobby_start(events), result.output};
}

std::string scenes(const Start& start, bool steady) { return steady ? start.steady_scene : start.scene; }

bool print_start(const char* name, const std::optional<Start>& start, double limit, const std::string& output) {
    if (!start) {
        std::printf("goal %s: NO FIGURES (the run did not get there)\n%s\n", name, output.c_str());
        return false;
    }
    bench::work_ledger().record(name, "ours", "drawn in " + scenes(*start, false));
    bench::work_ledger().record(name, "floor", "drawn in " + scenes(*start, true));
    std::printf("  %s: %.0f ms over %zu frames\n", name, start->ms, start->frames);
    return bench::print_goal_line({.name = name,
                                   .unit = "ms",
                                   .ours = start->ms,
                                   .floor_name = "a steady frame of the same scene",
                                   .floor = start->steady_ms,
                                   .target = bench::Target::RatioAtMost,
                                   .limit = limit});
}

}  // namespace

int main() {
    bench::pin_rasteriser_threads();
    const e2e::Sandbox sandbox;  // one shader cache for both runs: empty for the first
    const Run cold = run_game(sandbox);
    const Run warm = run_game(sandbox);
    std::printf("the real game at 1280x720, one run with an empty shader cache, then one with the cache it left\n");
    std::printf("cold start (empty shader cache):\n");
    if (cold.match && warm.match)
        std::printf("  match request to the first controllable frame %.0f ms (%.1f steady frames); the warm cache saves %.0f ms of it\n",
                    cold.match->ms, cold.match->ms / cold.match->steady_ms, cold.match->ms - warm.match->ms);
    if (cold.lobby && warm.lobby)
        std::printf("  F10 to a steady lobby %.0f ms (%.1f steady frames); the warm cache saves %.0f ms of it\n", cold.lobby->ms,
                    cold.lobby->ms / cold.lobby->steady_ms, cold.lobby->ms - warm.lobby->ms);
    if (!cold.match || !cold.lobby) std::printf("  NO FIGURES: the cold run did not reach both starts\n");
    std::printf("warm start:\n");
    const bool match = print_start("match request to the first frame the player controls, warm shader cache", warm.match, 8.0, warm.output);
    const bool lobby = print_start("F10 to a steady lobby, warm shader cache", warm.lobby, 5.0, warm.output);
    return bench::work_ledger().all_same() && match && lobby ? 0 : 1;
}
