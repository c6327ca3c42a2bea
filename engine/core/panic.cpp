/*
 * Reports a fatal fault through one replaceable hook shared by all threads, then either unwinds
 * the thread or aborts the process. panic() runs the hook and throws; the terminate handler runs
 * it for whatever else ended the program, skipping a Panic so that it is not reported twice. The
 * hook sits behind a mutex, while the flag against nested panics belongs to each thread.
 */
#include "engine/core/panic.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "engine/core/platform.hpp"

namespace quill::core {
namespace {

void default_hook(const PanicInfo& info) {
    const auto text = fmt::format("thread '{}' panicked at {}:{}:{}:\n{}\n", platform::thread_name().value_or("<unnamed>"),
                                  info.location.file_name(), info.location.line(), info.location.column(),
                                  info.message);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

struct HookSlot {
    std::mutex lock;
    PanicHook hook = default_hook;
};

// Built on first use, so a panic during static initialisation elsewhere still finds a ready slot.
HookSlot& hook_slot() {
    static HookSlot slot;
    return slot;
}

// Returns a copy so the lock is released before the hook runs; a hook may then replace itself
// without deadlock.
PanicHook installed_hook() {
    auto& slot = hook_slot();
    std::lock_guard guard(slot.lock);
    return slot.hook;
}

// Set while this thread runs the hook: a panic inside the hook cannot be reported and ends the process.
thread_local bool in_hook = false;

void terminate_handler() {
    if (const auto exception = std::current_exception()) {
        try {
            std::rethrow_exception(exception);
        } catch (const Panic&) {
            // panic() ran the hook before throwing.
        } catch (const std::exception& e) {
            // The location is this handler's own, as the place of the throw is no longer known.
            run_panic_hook({e.what(), SourceLocation::current()});
        } catch (...) {
            run_panic_hook({"unknown exception", SourceLocation::current()});
        }
    } else {
        run_panic_hook({"terminate called without an active exception", SourceLocation::current()});
    }
    // A terminate handler must not return.
    std::abort();
}

}  // namespace

void run_panic_hook(const PanicInfo& info) {
    if (in_hook) {
        std::fputs("panic while running the panic hook\n", stderr);
        std::abort();
    }
    const auto hook = installed_hook();
    // An empty hook turns reporting off; panic() still throws.
    if (!hook) return;
    // Clears the flag even when the hook throws.
    struct InHook {
        InHook() { in_hook = true; }
        ~InHook() { in_hook = false; }
        InHook(const InHook&) = delete;
        InHook& operator=(const InHook&) = delete;
    } guard;
    hook(info);
}

void panic(std::string_view message, SourceLocation where) {
    PanicInfo info{std::string(message), where};
    run_panic_hook(info);
    // The message is moved only now, after the hook has read it.
    throw Panic(std::move(info.message));
}

PanicHook take_panic_hook() {
    auto& slot = hook_slot();
    std::lock_guard guard(slot.lock);
    return std::exchange(slot.hook, default_hook);
}

void set_panic_hook(PanicHook hook) {
    auto& slot = hook_slot();
    std::lock_guard guard(slot.lock);
    slot.hook = std::move(hook);
}

void install_terminate_handler() { std::set_terminate(terminate_handler); }

// Not inlined: its return address marks where the caller's part of the stack begins.
[[gnu::noinline]] std::string format_backtrace() {
    const auto frames = platform::backtrace_frames(__builtin_return_address(0));
    std::string text;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!text.empty()) text += '\n';
        text += fmt::format("{:>4}: {}", i, frames[i]);
    }
    return text;
}

}  // namespace quill::core
