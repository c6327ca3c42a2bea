#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <thread>

#include "engine/process/process.hpp"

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

CStrings argv_of(const Command& command) {
    std::vector<std::string> argv{command.program.string()};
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

// A child of its own group, with the default signal handling and mask whatever the game set.
int prepare(SpawnSetup& setup, const Command& command, const Pipe& out, const Pipe& err) {
    auto& actions = setup.actions;
    int failed = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    failed = failed ? failed : ::posix_spawn_file_actions_adddup2(&actions, out.ends[1], 1);
    failed = failed ? failed : ::posix_spawn_file_actions_adddup2(&actions, err.ends[1], 2);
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
    if (id_ == 0) return;
    end_group(id_);
    collect(*this);
}

Child::Child(Child&& other) noexcept
    : id_(std::exchange(other.id_, 0)), out_(std::exchange(other.out_, -1)), err_(std::exchange(other.err_, -1)) {}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        Child dropped(std::move(*this));
        id_ = std::exchange(other.id_, 0);
        out_ = std::exchange(other.out_, -1);
        err_ = std::exchange(other.err_, -1);
    }
    return *this;
}

void Child::close_pipe(Stream stream) { close_fd(stream == Stream::Out ? out_ : err_); }

core::Result<Child> spawn(const Command& command) {
    Pipe out;
    Pipe err;
    if (!out.open() || !err.open()) return core::fail(system_reason(errno));
    SpawnSetup setup;
    if (const int failed = prepare(setup, command, out, err)) return core::fail(system_reason(failed));
    auto argv = argv_of(command);
    auto envp = envp_of(command);
    pid_t id = 0;
    const int failed = ::posix_spawn(&id, command.program.c_str(), &setup.actions, &setup.attributes,
                                     argv.pointers.data(), envp.pointers.data());
    if (failed) return core::fail(system_reason(failed));
    Child child(id, std::exchange(out.ends[0], -1), std::exchange(err.ends[0], -1));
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

void end_group(int id) {
    if (id > 0) ::killpg(static_cast<pid_t>(id), SIGKILL);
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
