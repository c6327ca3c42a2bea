/*
 * Reads and changes the process environment under a single mutex. present() and text() build on
 * bytes(), which takes the lock, while set(), remove() and snapshot() take it themselves. The
 * mutex is not recursive, so code holding it must not call another of these methods.
 */
#include "engine/core/env.hpp"

#include <cstdlib>
#include <mutex>

#include "engine/core/text.hpp"
#include "engine/core/platform.hpp"

namespace quill::core {
namespace {

std::mutex& env_lock() {
    // Created on first use, so it is ready even for calls made during static initialisation.
    static std::mutex lock;
    return lock;
}

}  // namespace

bool Env::present(std::string_view name) const { return bytes(name).has_value(); }

std::optional<std::string> Env::text(std::string_view name) const {
    auto value = bytes(name);
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

std::optional<std::string> Env::bytes(std::string_view name) const {
    std::lock_guard guard(env_lock());
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    // Copied while the lock is held, because a later set() or remove() may invalidate the pointer
    // from getenv.
    return std::string(value);
}

void Env::set(std::string_view name, std::string_view value) {
    std::lock_guard guard(env_lock());
    platform::set_env(std::string(name), std::string(value));
}

void Env::remove(std::string_view name) {
    std::lock_guard guard(env_lock());
    platform::unset_env(std::string(name));
}

std::vector<std::pair<std::string, std::string>> Env::snapshot() const {
    std::lock_guard guard(env_lock());
    std::vector<std::pair<std::string, std::string>> vars;
    for (char** entry = platform::environ_block(); entry && *entry; ++entry) {
        std::string_view line(*entry);
        auto eq = line.find('=');
        // Entries without a name are left out. Only the first '=' splits, so "A=b=c" gives the
        // name "A" and the value "b=c".
        if (eq == std::string_view::npos || eq == 0) continue;
        vars.emplace_back(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    return vars;
}

Env& env() {
    static Env instance;
    return instance;
}

}  // namespace quill::core
