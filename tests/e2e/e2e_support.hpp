#pragma once
// Runs of the real game binary for end-to-end tests: a private per-user folder, shader cache and
// working folder per run, the environment given explicitly, a time limit, the combined output,
// and pixels of the pictures it saved.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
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
};

struct RunResult {
    int exit_code = -1;  // the exit status, or 128 + signal number
    bool timed_out = false;
    std::string output;  // standard output and error, interleaved
    double seconds = 0;  // wall time of the run
};

// One run in a sandbox: XDG_CONFIG_HOME, MESA_SHADER_CACHE_DIR and the working folder lie in the
// sandbox's folder; SDL_VIDEODRIVER is x11, LP_NUM_THREADS 2 and LSAN_OPTIONS names our leak
// suppressions unless options.env says otherwise.
struct Sandbox {
    TempDir root;
    std::filesystem::path config_dir() const;  // <XDG_CONFIG_HOME>/tarnwick-quill
    // Writes a per-user file (settings.json, ...) before the run.
    void write_config(const std::string& name, const std::string& text) const;
    RunResult run(const std::filesystem::path& program, RunOptions options) const;
};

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
