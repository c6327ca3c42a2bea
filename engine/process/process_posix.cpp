#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <system_error>
#include <thread>

#include "engine/process/process.hpp"
#include "engine/process/process_tree.hpp"

namespace quill::process {
namespace {

std::string system_reason(int error) { return std::error_code(error, std::generic_category()).message(); }

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Both ends close on exec, so no other child started meanwhile inherits them.
struct Pipe {
    std::array<int, 2> ends{-1, -1};
    bool open() { return ::pipe2(ends.data(), O_CLOEXEC) == 0; }
    ~Pipe() {
        close_fd(ends[0]);
        close_fd(ends[1]);
    }
};

// What posix_spawn needs kept alive: argv and envp as C strings.
struct CStrings {
    std::vector<std::string> texts;
    std::vector<char*> pointers;
    explicit CStrings(std::vector<std::string> values) : texts(std::move(values)) {
        for (auto& text : texts) pointers.push_back(text.data());
        pointers.push_back(nullptr);
    }
};

// The keeper is this program started again: its name marks the mode, the child's program and
// arguments follow. The descriptors it is handed sit at fixed numbers.
constexpr std::string_view KEEPER_NAME = "quill process keeper";
constexpr int LIFE_FD = 3;    // read end; reads its end once the game is gone
constexpr int REPORT_FD = 4;  // write end; takes the errno of a program that could not start
constexpr int FIRST_FREE_FD = 5;

CStrings keeper_argv(const Command& command) {
    std::vector<std::string> argv{std::string(KEEPER_NAME), command.program.string()};
    argv.insert(argv.end(), command.args.begin(), command.args.end());
    return CStrings(std::move(argv));
}

CStrings envp_of(const Command& command) {
    std::vector<std::string> envp;
    for (const auto& [name, value] : command.env) envp.push_back(name + "=" + value);
    return CStrings(std::move(envp));
}

class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
};

// The ends the keeper gets, moved above the numbers they are given there so that no dup2 can
// overwrite another (a game started without standard input hands out 0 for its first pipe).
bool raise_above_targets(std::initializer_list<int*> fds) {
    for (int* fd : fds) {
        const int raised = ::fcntl(*fd, F_DUPFD_CLOEXEC, FIRST_FREE_FD);
        if (raised < 0) return false;
        ::close(*fd);
        *fd = raised;
    }
    return true;
}

// A keeper of its own group, with the default signal handling and mask whatever the game set.
int prepare(SpawnSetup& setup, const Command& command, const Pipe& out, const Pipe& err, const Pipe& life,
            const Pipe& report) {
    auto& actions = setup.actions;
    int failed = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    failed = failed ? failed : ::posix_spawn_file_actions_adddup2(&actions, out.ends[1], 1);
    failed = failed ? failed : ::posix_spawn_file_actions_adddup2(&actions, err.ends[1], 2);
    failed = failed ? failed : ::posix_spawn_file_actions_adddup2(&actions, life.ends[0], LIFE_FD);
    failed = failed ? failed : ::posix_spawn_file_actions_adddup2(&actions, report.ends[1], REPORT_FD);
    if (!failed && !command.working_dir.empty())
        failed = ::posix_spawn_file_actions_addchdir_np(&actions, command.working_dir.c_str());
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    failed = failed ? failed : ::posix_spawnattr_setpgroup(&setup.attributes, 0);
    failed = failed ? failed : ::posix_spawnattr_setsigmask(&setup.attributes, &none);
    failed = failed ? failed : ::posix_spawnattr_setsigdefault(&setup.attributes, &all);
    const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    return failed ? failed : ::posix_spawnattr_setflags(&setup.attributes, flags);
}

// What the keeper read from its report descriptor: the program's errno, or none once it started.
std::optional<int> start_error(int report) {
    int error = 0;
    for (;;) {
        const auto got = ::read(report, &error, sizeof error);
        if (got < 0 && errno == EINTR) continue;
        return got == static_cast<ssize_t>(sizeof error) ? std::optional<int>(error) : std::nullopt;
    }
}

// ---- the keeper ------------------------------------------------------------------------------
// A process of its own between the game and the child's program: it starts the program, follows
// its whole tree (as a subreaper, orphans come back to it) and, once the program ended, it was
// asked to (SIGTERM) or the game is gone (its life descriptor reads its end), stops every process
// left in the tree, kills them all, collects them and ends the way the program ended.

volatile std::sig_atomic_t asked_to_end = 0;
int wake_fd = -1;

void on_keeper_signal(int signal) {
    if (signal == SIGTERM) asked_to_end = 1;
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write(wake_fd, &byte, 1);
}

[[noreturn]] void report_and_exit(int error) {
    [[maybe_unused]] const auto written = ::write(REPORT_FD, &error, sizeof error);
    ::_exit(127);
}

void note_ended(pid_t program, std::optional<int>& status, int flags) {
    int ended = 0;
    for (pid_t pid; (pid = ::waitpid(-1, &ended, flags)) > 0;)
        if (pid == program) status = ended;
}

// Stops every live process of the tree until a pass finds no new one, so none can start another
// while it is being ended, then kills them all; repeated until nothing of the tree is left.
void end_whole_tree(pid_t program, std::optional<int>& status) {
    const pid_t self = ::getpid();
    for (;;) {
        std::vector<int> stopped;
        for (bool found = true; found;) {
            found = false;
            for (const int pid : tree::live_descendants(self)) {
                if (std::find(stopped.begin(), stopped.end(), pid) != stopped.end()) continue;
                ::kill(pid, SIGSTOP);
                stopped.push_back(pid);
                found = true;
            }
        }
        for (const int pid : stopped) ::kill(pid, SIGKILL);
        note_ended(program, status, WNOHANG);
        siginfo_t left{};
        if (::waitid(P_ALL, 0, &left, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

[[noreturn]] void exit_as(const std::optional<int>& status) {
    if (!status) ::_exit(127);
    if (WIFEXITED(*status)) ::_exit(WEXITSTATUS(*status));
    const int signal = WTERMSIG(*status);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::kill(::getpid(), signal);
    ::_exit(128 + signal);
}

[[noreturn]] void run_keeper(char** program_argv, char** envp) {
    ::fcntl(LIFE_FD, F_SETFD, FD_CLOEXEC);
    ::fcntl(REPORT_FD, F_SETFD, FD_CLOEXEC);
    tree::become_subreaper();
    std::array<int, 2> wake{-1, -1};
    if (::pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) report_and_exit(errno);
    wake_fd = wake[1];
    struct sigaction action {};
    action.sa_handler = on_keeper_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    const pid_t keeper = ::getpid();
    const pid_t program = ::fork();
    if (program == 0) {
        tree::end_with_parent();
        if (::getppid() != keeper) ::_exit(127);
        ::execve(program_argv[0], program_argv, envp);
        report_and_exit(errno);
    }
    if (program < 0) report_and_exit(errno);
    ::close(REPORT_FD);

    std::optional<int> status;
    while (!status && !asked_to_end) {
        std::array<pollfd, 2> fds{pollfd{LIFE_FD, POLLIN, 0}, pollfd{wake[0], POLLIN, 0}};
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        if (fds[0].revents != 0) break;
        for (char drained[64]; ::read(wake[0], drained, sizeof drained) > 0;) {
        }
        note_ended(program, status, WNOHANG);
    }
    end_whole_tree(program, status);
    exit_as(status);
}

// Runs before main: a program started as a keeper never reaches it.
__attribute__((constructor(101))) void keeper_entry(int argc, char** argv, char** envp) {
    if (argc >= 2 && argv[0] == KEEPER_NAME) run_keeper(argv + 1, envp);
}

Exit exit_of(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return Exit{info.si_status, std::nullopt};
    return Exit{128 + info.si_status, info.si_status};
}

int milliseconds_until(const Deadline& deadline) {
    if (!deadline) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60'000));
}

constexpr auto GATHER_PAUSE = std::chrono::milliseconds(1);

bool passed(const Deadline& deadline) { return deadline && std::chrono::steady_clock::now() >= *deadline; }

}  // namespace

Child::~Child() {
    close_pipe(Stream::Out);
    close_pipe(Stream::Err);
    if (id_ != 0) {
        end_tree(id_);
        collect(*this);
    }
    close_fd(life_);
}

Child::Child(Child&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      out_(std::exchange(other.out_, -1)),
      err_(std::exchange(other.err_, -1)),
      life_(std::exchange(other.life_, -1)) {}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        Child dropped(std::move(*this));
        id_ = std::exchange(other.id_, 0);
        out_ = std::exchange(other.out_, -1);
        err_ = std::exchange(other.err_, -1);
        life_ = std::exchange(other.life_, -1);
    }
    return *this;
}

void Child::close_pipe(Stream stream) { close_fd(stream == Stream::Out ? out_ : err_); }

void Child::collected() {
    id_ = 0;
    close_fd(life_);
}

core::Result<Child> spawn(const Command& command) {
    Pipe out;
    Pipe err;
    Pipe life;
    Pipe report;
    if (!out.open() || !err.open() || !life.open() || !report.open()) return core::fail(system_reason(errno));
    if (!raise_above_targets({&out.ends[1], &err.ends[1], &life.ends[0], &report.ends[1]}))
        return core::fail(system_reason(errno));
    SpawnSetup setup;
    if (const int failed = prepare(setup, command, out, err, life, report)) return core::fail(system_reason(failed));
    auto argv = keeper_argv(command);
    auto envp = envp_of(command);
    pid_t id = 0;
    // In the new process /proc/self/exe is still this program, even when its file was replaced.
    const int failed =
        ::posix_spawn(&id, "/proc/self/exe", &setup.actions, &setup.attributes, argv.pointers.data(), envp.pointers.data());
    if (failed) return core::fail(system_reason(failed));
    close_fd(report.ends[1]);
    Child child(id, std::exchange(out.ends[0], -1), std::exchange(err.ends[0], -1), std::exchange(life.ends[1], -1));
    if (const auto error = start_error(report.ends[0])) {
        collect(child);
        return core::fail(system_reason(*error));
    }
    return child;
}

bool drain(Child& child, const std::function<void(Stream, std::string_view)>& on_bytes, Deadline deadline) {
    std::array<char, 8192> buffer{};
    while (child.out() >= 0 || child.err() >= 0) {
        std::array<pollfd, 2> fds{pollfd{child.out(), POLLIN, 0}, pollfd{child.err(), POLLIN, 0}};
        const int ready = ::poll(fds.data(), fds.size(), milliseconds_until(deadline));
        if (ready < 0 && errno != EINTR) return true;
        if (ready <= 0) {
            if (passed(deadline)) return false;
            continue;
        }
        bool short_read = false;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const auto stream = i == 0 ? Stream::Out : Stream::Err;
            const auto got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0)
                on_bytes(stream, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            else if (got == 0 || errno != EINTR)
                child.close_pipe(stream);
            short_read = short_read || (got > 0 && static_cast<std::size_t>(got) < buffer.size());
        }
        // A child that flushes every line would otherwise wake this thread once per line; a
        // moment's pause lets its lines gather in the pipe and be read in one go.
        if (short_read) std::this_thread::sleep_for(GATHER_PAUSE);
    }
    return true;
}

std::optional<Exit> wait_for_exit(const Child& child, Deadline deadline) {
    if (child.id() == 0) return std::nullopt;
    // Polled: waitid has no timeout. WNOWAIT leaves the child uncollected.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        siginfo_t info{};
        const int options = WEXITED | WNOWAIT | (deadline ? WNOHANG : 0);
        if (::waitid(P_PID, static_cast<id_t>(child.id()), &info, options) != 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (info.si_pid != 0) return exit_of(info);
        if (passed(deadline)) return std::nullopt;
        std::this_thread::sleep_for(std::min(pause, std::chrono::milliseconds(milliseconds_until(deadline))));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void collect(Child& child) {
    if (child.id() == 0) return;
    int status = 0;
    while (::waitpid(static_cast<pid_t>(child.id()), &status, 0) < 0 && errno == EINTR) {
    }
    child.collected();
}

void end_tree(int id) {
    if (id > 0) ::kill(static_cast<pid_t>(id), SIGTERM);
}

std::optional<std::filesystem::path> find_on_path(std::string_view name, std::string_view path_value) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    while (true) {
        const auto end = path_value.find(':');
        const std::filesystem::path folder(path_value.substr(0, end));
        if (folder.is_absolute()) {
            const auto candidate = folder / name;
            struct stat info {};
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (end == std::string_view::npos) return std::nullopt;
        path_value.remove_prefix(end + 1);
    }
}

}  // namespace quill::process
