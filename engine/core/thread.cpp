/*
 * Runs a thread's body behind a catch-all barrier, because an exception that leaves a thread
 * function calls std::terminate and would end the whole process.
 */
#include "engine/core/thread.hpp"

#include "engine/core/log.hpp"
#include "engine/core/panic.hpp"
#include "engine/core/platform.hpp"

namespace quill::core {
namespace {

void run_named(const std::string& name, const std::function<void()>& body) {
    platform::set_thread_name(name);
    try {
        body();
    } catch (const Panic& panic) {
        log::error("thread '{}' ended by a panic: {}", name, panic.what());
    } catch (const std::exception& e) {
        // The location passed is this handler, not the throw site.
        run_panic_hook({e.what(), SourceLocation::current()});
        log::error("thread '{}' ended by an exception: {}", name, e.what());
    } catch (...) {
        run_panic_hook({"unknown exception", SourceLocation::current()});
        log::error("thread '{}' ended by an unknown exception", name);
    }
}

}  // namespace

std::thread spawn_thread(std::string name, std::function<void()> body) {
    // std::thread keeps its own copies of both arguments, so the references in run_named outlive
    // this call.
    return std::thread(run_named, std::move(name), std::move(body));
}

}  // namespace quill::core
