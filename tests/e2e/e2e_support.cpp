/*
 * Runs the game as a child process with its own configuration folder, gathers its output and lets
 * a test steer it through xdotool. In run_driven, Sandbox::run forks the game and reads its pipe
 * on the calling thread, while a second thread waits for log lines and sends the input. The two
 * share an OutputWatch, whose mutex guards the output so far and the process id. A run ends when
 * the pipe closes, usually after the driver's SIGTERM, or at its deadline. Small helpers then
 * count log lines and compare screenshot colours.
 */
#include "e2e_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

using Env = std::map<std::string, std::string>;

// TRWK_ variables are dropped so that settings in the caller's shell cannot change a test; a run
// gets its own through RunOptions::env. Each entry splits at the first '=', so "A=b=c" gives A the
// value "b=c".
Env own_environment() {
    Env env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string::npos) continue;
        std::string name = text.substr(0, equals);
        if (name.starts_with("TRWK_")) continue;
        env[name] = text.substr(equals + 1);
    }
    return env;
}

std::vector<std::string> as_entries(const Env& env) {
    std::vector<std::string> entries;
    for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
    return entries;
}

// The pointers lead into the texts themselves, so the vector must outlive them and stay unchanged.
// The closing null is how execve finds the end.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

// A sanitizer's closing line ("SUMMARY: AddressSanitizer: 56 byte(s) leaked ..."), empty when none.
std::string sanitizer_summary(const std::string& output) {
    // The game may print a "SUMMARY: " of its own, so the same line must also hold "Sanitizer: ".
    // Without a newline after it, the line runs to the end of the output.
    for (auto at = output.find("SUMMARY: "); at != std::string::npos; at = output.find("SUMMARY: ", at + 1)) {
        const std::string line = output.substr(at, output.find('\n', at) - at);
        if (line.find("Sanitizer: ") != std::string::npos) return line;
    }
    return {};
}

// Mesa's software GL driver where Debian installs it.
constexpr const char* SOFTWARE_GL_DRIVER = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";

// Leaks are checked in sanitizer builds, except those of the system libraries lsan.supp names.
// The GL driver keeps blocks from its one-time set-up in its own globals, and SDL unloads it at
// exit before the check: its globals would no longer be scanned and its frames would have no name,
// so those blocks would show as leaks no suppression can match. Preloaded, it stays mapped.
void check_leaks(Env& env) {
#if defined(__SANITIZE_ADDRESS__)
    if (!std::filesystem::exists(SOFTWARE_GL_DRIVER)) {
        // Without it the driver's blocks cannot be told from ours: memory errors only.
        env["ASAN_OPTIONS"] = "detect_leaks=0";
        return;
    }
    env["LD_PRELOAD"] = SOFTWARE_GL_DRIVER;
    env["ASAN_OPTIONS"] = "verify_asan_link_order=0";  // the driver is loaded before the sanitizer runtime
#endif
    env["LSAN_OPTIONS"] = "suppressions=" QUILL_E2E_SOURCE_DIR "/lsan.supp";
}

// Death by a signal is folded into the exit code as shells do it: SIGKILL (9) gives 137, SIGTERM
// (15) gives 143. A test expecting 0 after the driver's SIGTERM therefore needs the game to catch
// it and exit normally.
int status_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

// Matches do not overlap: "aa" is found twice in "aaaa". The search moves on by the text's length,
// so the text must not be empty.
std::size_t count_of(const std::string& output, std::string_view text) {
    std::size_t count = 0;
    for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++count;
    return count;
}

std::filesystem::path game_binary() { return std::filesystem::path(QUILL_BINARY_DIR) / "src" / "tarnwick_quill"; }

bool has_display() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the X's in place, hence the mutable string and the path
    // taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "quill-e2e-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// Must stay below the XDG_CONFIG_HOME that run sets, or prepared files would land where the game
// does not look.
std::filesystem::path Sandbox::config_dir() const { return root.path / "config" / "tarnwick-quill"; }

void Sandbox::write_config(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(config_dir());
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // run can start.
    std::ofstream(config_dir() / name, std::ios::binary) << text;
}

// Reads stdout and stderr through one pipe, which keeps their lines in a single text, and then
// reaps the child. A failed pipe or fork throws; a working folder that cannot be entered shows as
// exit code 126, a program that cannot be executed as 127.
RunResult Sandbox::run(const std::filesystem::path& program, RunOptions options) const {
    Env env = own_environment();
    env["XDG_CONFIG_HOME"] = (root.path / "config").string();
    env["MESA_SHADER_CACHE_DIR"] = (root.path / "mesa-cache").string();
    env["SDL_VIDEODRIVER"] = "x11";
    env["LP_NUM_THREADS"] = "2";
    // No sound backend at all: every run is a machine without a sound card, and none plays
    // through the host's speakers.
    env["ALSOFT_DRIVERS"] = "none";
    check_leaks(env);
    // Applied last, so a test can override every default above. No value removes the variable,
    // while an empty text leaves it set but empty.
    for (const auto& [name, value] : options.env) {
        if (value)
            env[name] = *value;
        else
            env.erase(name);
    }
    const auto working_dir = options.working_dir.empty() ? root.path / "work" : options.working_dir;
    std::filesystem::create_directories(working_dir);

    // All texts and pointer arrays are built before the fork: in a process with several threads
    // the child may not allocate until it has called execve.
    std::vector<std::string> argv_texts{program.string()};
    argv_texts.insert(argv_texts.end(), options.args.begin(), options.args.end());
    auto env_texts = as_entries(env);
    auto argv = c_strings(argv_texts);
    auto envp = c_strings(env_texts);

    int pipe_fds[2];
    // Close-on-exec keeps the original descriptors out of the started program; the dup2 copies on
    // stdout and stderr lack the flag and stay open. A stray write end elsewhere would hold back
    // the end of file.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // The child leads a process group of its own, so the deadline's kill(-pid) also reaches
    // processes it has started.
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::dup2(pipe_fds[1], STDERR_FILENO);
        if (::chdir(working_dir.c_str()) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    if (options.on_start) options.on_start(pid);

    RunResult result;
    // Counted from before the fork, so time spent in on_start uses up part of the limit.
    const auto deadline = start + patient(options.timeout);
    char buffer[4096];
    for (;;) {
        // Rounded down to whole milliseconds: 0.4 ms left becomes 0 and counts as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            ::kill(-pid, SIGKILL);
            break;
        }
        pollfd fd{pipe_fds[0], POLLIN, 0};
        // Neither a poll that ran out nor one broken by a signal ends the run; the deadline check
        // above decides.
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        const auto got = ::read(pipe_fds[0], buffer, sizeof buffer);
        // Zero means that the last write end has closed.
        if (got <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(got));
        // The callback gets the whole output so far, so a text split between two reads is still
        // found.
        if (options.on_output) options.on_output(result.output);
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exit_code = status_code(status);
    // A report fails the test whatever exit code the test expects.
    if (const std::string summary = sanitizer_summary(result.output); !summary.empty()) ADD_FAILURE() << summary << "\n" << result.output;
    // One warning is accepted, since the run has no sound backend; a repeat fails the test.
    if (count_of(result.output, AUDIO_DISABLED) > 1) ADD_FAILURE() << "the audio warning came more than once\n" << result.output;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

void OutputWatch::seen(const std::string& output) {
    std::lock_guard lock(mutex_);
    output_ = output;
    changed_.notify_all();
}

void OutputWatch::started(pid_t game) {
    std::lock_guard lock(mutex_);
    game_ = game;
    changed_.notify_all();
}

// Zero means that no game started within the limit; fork never gives a parent that number for a
// child.
pid_t OutputWatch::game(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, patient(limit), [&] { return game_ != 0; });
    return game_;
}

std::size_t OutputWatch::count(const std::string& text) {
    std::lock_guard lock(mutex_);
    return count_of(output_, text);
}

std::string OutputWatch::output() {
    std::lock_guard lock(mutex_);
    return output_;
}

// Counts from the start of the output, not from the call, so text already there returns at once.
// To wait for new lines, add to the present count: with 3 seen, count(text) + 2 waits for the
// fifth.
bool OutputWatch::wait_for(const std::string& text, std::size_t times, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patient(limit), [&] { return count_of(output_, text) >= times; });
}

// A failed start leaves the name empty instead of throwing, and the tests check for that. If Xvfb
// cannot be executed, the child's exit closes the pipe and the read loop ends without a number.
PrivateDisplay::PrivateDisplay() {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    server_ = ::fork();
    if (server_ == 0) {
        // Xvfb picks a free display number and writes it to the descriptor it is given.
        ::dup2(pipe_fds[1], 3);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp", "-noreset",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    std::string number;
    char c = 0;
    pollfd fd{pipe_fds[0], POLLIN, 0};
    while (server_ > 0 && ::poll(&fd, 1, 30000) > 0 && ::read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipe_fds[0]);
    // A reply of "99" and a newline becomes ":99", the form DISPLAY takes.
    if (!number.empty()) name_ = ":" + number;
}

PrivateDisplay::~PrivateDisplay() {
    // Guards kill as well as waitpid: a process id of 0 would signal the test's own group, and -1
    // every process it may signal.
    if (server_ <= 0) return;
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
}

// The shell parses the arguments, so special characters need quoting by the caller. Blocks until
// xdotool ends; a timeout or any other failure gives false.
bool xdotool(const std::string& display, const std::string& arguments) {
    return std::system(("DISPLAY=" + display + " timeout " + std::to_string(patient(std::chrono::seconds(20)).count()) + " xdotool " + arguments + " >/dev/null").c_str()) == 0;
}

// Signal 0 delivers nothing and only asks whether the process exists, so the retries stop once the
// game has been reaped.
std::string game_window(const std::string& display, pid_t game) {
    const auto command = "DISPLAY=" + display + " timeout " + std::to_string(patient(std::chrono::seconds(20)).count()) + " xdotool search --sync --pid " + std::to_string(game);
    // A window of the game that goes away while xdotool reads it ends the search with an X error
    // (BadWindow) and no answer; the next search finds the window that stays.
    for (int attempt = 0; attempt < 3 && ::kill(game, 0) == 0; ++attempt) {
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) return {};
        char line[64] = {};
        const bool read = std::fgets(line, sizeof line, out) != nullptr;
        ::pclose(out);
        // Only the first window found is used, without its newline, so that the id fits into a
        // command line.
        if (read) return std::string(line, std::strcspn(line, "\n"));
    }
    return {};
}

RunResult run_driven(const Sandbox& sandbox, const PrivateDisplay& display, RunOptions options, const Driver& drive) {
    OutputWatch watch;
    options.env["DISPLAY"] = display.name();
    options.on_output = [&watch](const std::string& output) { watch.seen(output); };
    options.on_start = [&watch](pid_t game) { watch.started(game); };
    // Started before run, which blocks until the game ends. SIGTERM follows even when no window
    // was found, or the game would run on until its timeout.
    std::thread driver([&] {
        const pid_t game = watch.game();
        if (!game) return;
        const std::string window = game_window(display.name(), game);
        if (!window.empty()) drive(display.name(), window, watch);
        ::kill(game, SIGTERM);
    });
    auto result = sandbox.run(game_binary(), std::move(options));
    // Joining here keeps the watch and the test's captured locals alive for the driver, and makes
    // what it stored in them complete on return.
    driver.join();
    return result;
}

std::filesystem::path demo_export() { return std::filesystem::path(QUILL_BINARY_DIR) / "demo-export"; }

RunOptions autowalk_on_the_arena(const std::filesystem::path& working_dir) {
    return RunOptions{{"arena"},
                      {{"TRWK_DATA", demo_export().string()},
                       {"TRWK_AUTOWALK", "1"},
                       {"TRWK_TRACE", "1"},
                       {"TRWK_NOBOTS", "1"},
                       {"TRWK_RES", "320x180"}},
                      working_dir,
                      std::chrono::seconds(180)};
}

// Any file at the path counts as the shot, so it must not exist beforehand.
bool take_key_shot(const std::string& display, const std::string& window, const std::filesystem::path& shot) {
    // Keys go to the window under the pointer: there is no window manager to give it the focus.
    if (!xdotool(display, "mousemove --window " + window + " 10 10") || !xdotool(display, "key F12")) return false;
    // Saved whole or not at all (written to a temporary file, then renamed).
    const auto deadline = std::chrono::steady_clock::now() + patient(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(shot)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

Rgb Png::pixel(int x, int y) const {
    // Rows lie one after another, three bytes a pixel: at width 640, pixel (2, 1) starts at (640 +
    // 2) * 3 = 1926. Coordinates must lie inside the picture.
    const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

std::optional<Png> read_png(const std::filesystem::path& path) {
    Png png;
    int channels = 0;
    // The final 3 makes stb deliver RGB whatever the file holds, which the size below relies on;
    // channels only receives the file's own count.
    auto* pixels = stbi_load(path.c_str(), &png.width, &png.height, &channels, 3);
    if (!pixels) return std::nullopt;
    png.rgb.assign(pixels, pixels + static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height) * 3);
    stbi_image_free(pixels);
    return png;
}

// Scales and rounds only, with no colour curve and no clamping: 0.5 gives 128.
Rgb srgb_bytes(float r, float g, float b) {
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return {byte(r), byte(g), byte(b)};
}

// Each channel is compared by itself, limit included: at tolerance 5, 161 matches 166 but not 167.
bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace e2e
