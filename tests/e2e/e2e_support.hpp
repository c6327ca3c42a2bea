#pragma once
// Runs of the real game binary for end-to-end tests: a private per-user folder, shader cache and
// working folder per run, the environment given explicitly, a time limit, the combined output,
// and pixels of the pictures it saved.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The built tarnwick_quill.
std::filesystem::path game_binary();

// Tests that open a window skip themselves without an X display.
bool has_display();

// A fresh folder, removed with everything in it afterwards.
struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// The limits the tests give (a run's timeout, a wait for a log line) are what a quiet machine
// needs and only catch hangs; every one is stretched by the same factor, so a loaded machine (a
// shared CI runner, several suites at once) makes a run slower, never red.
inline constexpr int PATIENCE = 5;
inline std::chrono::seconds patient(std::chrono::seconds limit) { return limit * PATIENCE; }

struct RunOptions {
    std::vector<std::string> args;
    // Added to (or, given nullopt, removed from) the test's own environment; TRWK_ variables of
    // the test's environment are removed first so they cannot leak into a run.
    std::map<std::string, std::optional<std::string>> env;
    std::filesystem::path working_dir;  // the run's sandbox when empty
    std::chrono::seconds timeout{60};
    // Called with all output so far whenever more arrives, so a test can act on what the game
    // has reached instead of guessing from the clock.
    std::function<void(const std::string&)> on_output = nullptr;
    // Called once with the game's process id right after it starts.
    std::function<void(pid_t)> on_start = nullptr;
};

// The game's one warning when no sound device opens; a run that logs it twice fails its test.
inline constexpr std::string_view AUDIO_DISABLED = "audio disabled: no sound device could be opened";

// How often text occurs in a run's output.
std::size_t count_of(const std::string& output, std::string_view text);

struct RunResult {
    int exit_code = -1;  // the exit status, or 128 + signal number
    bool timed_out = false;
    std::string output;  // standard output and error, interleaved
    double seconds = 0;  // wall time of the run
};

// One run in a sandbox: XDG_CONFIG_HOME, MESA_SHADER_CACHE_DIR and the working folder lie in the
// sandbox's folder; SDL_VIDEODRIVER is x11, LP_NUM_THREADS 2 and LSAN_OPTIONS names the leak
// suppressions of lsan.supp (sanitizer builds also preload Mesa's driver) unless options.env says
// otherwise. A sanitizer report in the output (a memory error, a leak, undefined behaviour) fails
// the calling test.
struct Sandbox {
    TempDir root;
    std::filesystem::path config_dir() const;  // <XDG_CONFIG_HOME>/tarnwick-quill
    // Writes a per-user file (settings.json, ...) before the run.
    void write_config(const std::string& name, const std::string& text) const;
    RunResult run(const std::filesystem::path& program, RunOptions options) const;
};

// Follows a run's output for a driver thread, which waits on what the game has logged instead of
// guessing from the clock: each step lands however slowly the game runs (a sanitizer build, a
// loaded machine). Hand `seen` to RunOptions::on_output and `started` to RunOptions::on_start.
class OutputWatch {
public:
    void seen(const std::string& output);
    void started(pid_t game);
    // The game's process id; 0 when it has not started within the limit.
    pid_t game(std::chrono::seconds limit = std::chrono::seconds(60));
    // How often `text` occurs in the output so far.
    std::size_t count(const std::string& text);
    // Everything the game has written so far.
    std::string output();
    // Waits until `text` has occurred at least `times` times; false after the limit.
    bool wait_for(const std::string& text, std::size_t times, std::chrono::seconds limit = std::chrono::seconds(60));

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    pid_t game_ = 0;
};

// An X server of the test's own, for runs that send input: every e2e test shares the suite's
// display, where another test's window could sit under the pointer and take the keys.
class PrivateDisplay {
public:
    PrivateDisplay();  // starts Xvfb; name() stays empty when it could not start
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    const std::string& name() const { return name_; }  // for DISPLAY, ":N"

private:
    pid_t server_ = 0;
    std::string name_;
};

// Runs xdotool on the display with the given arguments; false when it fails or takes over 20 s.
bool xdotool(const std::string& display, const std::string& arguments);
// The id of the game's window; empty when it does not appear in time.
std::string game_window(const std::string& display, pid_t game);

// A driver: acts on the game through its window on the display, following its output.
using Driver = std::function<void(const std::string& display, const std::string& window, OutputWatch& watch)>;

// Runs the game on the private display with a driver thread beside it: the driver starts once
// the game's window is there, and the game is ended when the driver returns (SIGTERM, which SDL
// turns into a quit, so a clean end exits 0).
RunResult run_driven(const Sandbox& sandbox, const PrivateDisplay& display, RunOptions options, const Driver& drive);

// The demo export tree the build writes.
std::filesystem::path demo_export();

// A match on the demo arena without enemies at 320 x 180, the player walking by itself and
// logging its trace lines every half second of game time.
RunOptions autowalk_on_the_arena(const std::filesystem::path& working_dir = {});

// Presses F12 over the game's window and waits until the key shot `shot` (the game's
// screenshots/shot-{n}.png in its working folder) is on disk; false when it did not come in time.
bool take_key_shot(const std::string& display, const std::string& window, const std::filesystem::path& shot);

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};
struct Png {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows top to bottom
    Rgb pixel(int x, int y) const;
};
// None when the file is missing or not a PNG.
std::optional<Png> read_png(const std::filesystem::path& path);

// An sRGB colour in 0..1 as 8-bit values.
Rgb srgb_bytes(float r, float g, float b);
// Every channel within tolerance.
bool near(const Rgb& a, const Rgb& b, int tolerance);

}  // namespace e2e
