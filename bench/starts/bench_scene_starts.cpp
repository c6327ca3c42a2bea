// The starts a player waits for, in the real game at 1280 x 720 on a display of its own: from the
// lobby's request of a match (Battle, the sandbox arena, Battle) to the first frame the player
// controls with the whole map drawn (the map's colliders are in, the player has spawned and the
// game's debug log says the map is complete: its scene with every texture, lightmap and the sky),
// and from F10 in the match to a lobby whose frames are steady again. Each is printed as a
// multiple of a steady frame of the same scene measured in the same run. A probe the game loads
// notes every presented frame between the game's log lines. The first run starts with an empty
// shader cache (cold), the second with the cache the first left (warm); the goals are the warm
// run's.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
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
constexpr std::string_view MAP_COMPLETE = "map complete: ";
// Scripted clicks open the mode select and pick the sandbox arena; the bench clicks its Battle
// button itself, at the hit area the game logs. A lobby built anew plays the scripted clicks again
// (they stop at the mode select), so it never starts a match of its own.
constexpr const char* CLICKS = "BtnBattle,Holder#2,MapCellSmall#1";
constexpr std::string_view LAST_CLICK = "test click MapCellSmall";
constexpr std::string_view BATTLE_AREA = "/Button_Battle [";
constexpr std::string_view SCENE = "info scene: ";
constexpr std::string_view LINKED = "program compiled and linked in ";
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

// The programs the game compiled and linked between two events, and the time their calls took.
struct Links {
    std::size_t count = 0;
    double ms = 0;
};

Links links_between(const std::vector<Event>& events, std::size_t from, std::size_t to) {
    Links links;
    for (std::size_t i = from; i < std::min(to, events.size()); ++i) {
        const std::size_t at = events[i].line.find(LINKED);
        if (events[i].ns >= 0 || at == std::string::npos) continue;
        ++links.count;
        links.ms += std::stod(events[i].line.substr(at + LINKED.size()));
    }
    return links;
}

// One start: its time, the frames it took, the steady frame of the scene it led to, what each
// side's frames drew (the scene, and for a match whether the whole map was in), and the program
// builds on the way.
struct Start {
    double ms = 0, steady_ms = 0;
    std::size_t frames = 0;
    std::string scene, steady_scene;
    Links links;
};

std::string last_scene_before(const std::vector<Event>& events, std::size_t at) {
    for (std::size_t i = std::min(at, events.size()); i-- > 0;)
        if (events[i].ns < 0 && events[i].line.starts_with(SCENE)) return "scene " + events[i].line.substr(SCENE.size());
    return "no scene";
}

// What the frames at these events drew: the scene of the first, and whether the whole map was in
// for every one of them (the map's line came before each).
std::string drawn(const std::vector<Event>& events, std::size_t request, std::span<const std::size_t> frames) {
    const auto complete = find_line(events, MAP_COMPLETE, request);
    const bool whole = complete && std::all_of(frames.begin(), frames.end(), [&](std::size_t frame) { return frame > *complete; });
    return "drawn in " + last_scene_before(events, frames.front()) + (whole ? ", the whole map in" : ", the map NOT complete");
}

// From the match's request to the first frame after the colliders, the player's spawn and the
// map's completion.
std::optional<Start> match_start(const std::vector<Event>& events) {
    const auto request = find_line(events, MATCH_REQUEST, 0);
    if (!request) return std::nullopt;
    const auto colliders = find_line(events, "colliders: ", *request), spawn = find_line(events, "player spawn at", *request);
    const auto complete = find_line(events, MAP_COMPLETE, *request);
    const auto before = frame_before(events, *request);
    if (!colliders || !spawn || !complete || !before) return std::nullopt;
    const std::vector<std::size_t> frames = frames_from(events, std::max({*colliders, *spawn, *complete}));
    if (frames.size() < SETTLE + STEADY) return std::nullopt;
    Start start;
    start.ms = static_cast<double>(events[frames.front()].ns - *before) / 1e6;
    start.frames = frames_from(events, *request).size() - frames.size() + 1;
    start.steady_ms = median_ms(frame_times(events, frames, SETTLE, STEADY));
    start.links = links_between(events, *request, frames.front());
    start.scene = drawn(events, *request, std::span(frames).first(1));
    start.steady_scene = drawn(events, *request, std::span(frames).subspan(SETTLE - 1, STEADY + 1));
    return start;
}

// From F10's request to the first of RUN_OF_STEADY frames in a row within the steady bound.
std::optional<Start> lobby_start(const std::vector<Event>& events) {
    const auto request = find_line(events, LOBBY_REQUEST, 0);
    if (!request) return std::nullopt;
    const auto switched = find_line(events, "info scene: Menu", *request);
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
    start.links = links_between(events, *request, first_steady);
    start.scene = "drawn in " + last_scene_before(events, first_steady);
    start.steady_scene = "drawn in " + last_scene_before(events, frames.back());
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

// Clicks the centre of the hit area the game logged last for a node path ending in `area`
// (window pixels, "[x0, y0]-[x1, y1]"); false when there is none.
bool click_hit_area(const std::string& display, const std::string& window, const std::string& output, std::string_view area) {
    const std::size_t at = output.rfind(area);
    if (at == std::string::npos) return false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (std::sscanf(output.c_str() + at + area.size() - 1, "[%f, %f]-[%f, %f]", &x0, &y0, &x1, &y1) != 4) return false;
    return e2e::xdotool(display, "mousemove --window " + window + " " + std::to_string(int((x0 + x1) / 2)) + " " +
                                     std::to_string(int((y0 + y1) / 2)) + " click 1");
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
                             {"TRWK_LOG", "debug"},  // the map's completion
                             {"TRWK_TRACE_HITS", "1"},  // where the Battle button is
                             // The sandbox gives a run 2 rasteriser threads; the game draws with the pinned count.
                             {"LP_NUM_THREADS", std::to_string(bench::RASTERISER_THREADS)},
                             {"LD_PRELOAD", PRESENT_PROBE}},
                            {},
                            std::chrono::seconds(600)};
    const auto drive = [](const std::string& display_name, const std::string& window, e2e::OutputWatch& watch) {
        if (!watch.wait_for(std::string(LAST_CLICK), 1, std::chrono::seconds(300))) return;
        // The pick's layout logs the button's hit area in the frames after the click.
        if (!wait_frames_after(watch, LAST_CLICK, 3)) return;
        for (int attempt = 0; attempt < 3 && watch.count("scene: Game") == 0; ++attempt) {
            if (!click_hit_area(display_name, window, watch.output(), BATTLE_AREA)) return;
            watch.wait_for("scene: Game", 1, std::chrono::seconds(60));
        }
        if (!watch.wait_for(std::string(MAP_COMPLETE), 1, std::chrono::seconds(300))) return;
        if (!wait_frames_after(watch, MAP_COMPLETE, SETTLE + STEADY + 1)) return;
        e2e::xdotool(display_name, "mousemove --window " + window + " 10 10");
        e2e::xdotool(display_name, "key F10");
        if (!watch.wait_for("scene: Menu", 2, std::chrono::seconds(300))) return;
        wait_frames_after(watch, std::string(LOBBY_REQUEST), 3 * SETTLE + 2 * STEADY);
    };
    const e2e::RunResult result = e2e::run_driven(sandbox, display, std::move(options), drive);
    const std::vector<Event> events = events_of(result.output);
    return {match_start(events), lobby_start(events), result.output};
}

// What a start costs with an empty shader cache and where: the driver compiles a program partly in
// the calls that build it and partly at its first draws (llvmpipe turns each new state of a
// program into machine code then), and the cache shortens both; what the warm run saves beyond the
// build calls is that second part.
void print_cold(const char* name, const std::optional<Start>& cold, const std::optional<Start>& warm) {
    if (!cold || !warm) {
        std::printf("  %s: NO FIGURES (a run did not get there)\n", name);
        return;
    }
    const double saved = cold->ms - warm->ms, in_builds = cold->links.ms - warm->links.ms;
    std::printf("  %s %.0f ms (%.1f steady frames), %zu programs built in %.0f ms of it (warm: %.0f ms);\n"
                "    the warm cache saves %.0f ms: %.0f in the program builds, %.0f in the driver's compiles at their first draws;"
                " the rest, %.0f ms, is the warm start's\n",
                name, cold->ms, cold->ms / cold->steady_ms, cold->links.count, cold->links.ms, warm->links.ms, saved, in_builds,
                saved - in_builds, warm->ms);
}

bool print_start(const char* name, const std::optional<Start>& start, double limit, const std::string& output) {
    if (!start) {
        std::printf("goal %s: NO FIGURES (the run did not get there)\n%s\n", name, output.c_str());
        return false;
    }
    bench::work_ledger().record(name, "ours", start->scene);
    bench::work_ledger().record(name, "floor", start->steady_scene);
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
    print_cold("match request to the first controllable frame", cold.match, warm.match);
    print_cold("F10 to a steady lobby", cold.lobby, warm.lobby);
    std::printf("warm start:\n");
    const bool match = print_start("match request to the first frame the player controls, warm shader cache", warm.match, 8.0, warm.output);
    const bool lobby = print_start("F10 to a steady lobby, warm shader cache", warm.lobby, 5.0, warm.output);
    return bench::work_ledger().all_same() && match && lobby ? 0 : 1;
}
