#pragma once
// Environment variables changed for one test and put back as they were afterwards.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/env.hpp"

namespace support {

class EnvGuard {
public:
    // Sets the variable, or removes it given nullopt.
    EnvGuard(std::string name, std::optional<std::string_view> value)
        : name_(std::move(name)), saved_(quill::core::env().bytes(name_)) {
        set(value);
    }
    ~EnvGuard() { set(saved_); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    // A later change; the state from before the guard still comes back at the end.
    void set(std::optional<std::string_view> value) const {
        if (value)
            quill::core::env().set(name_, *value);
        else
            quill::core::env().remove(name_);
    }

private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace support
