/*
 * Carries either a value or an error message back to the caller, so failures travel as return
 * values. Both conversions into Result are implicit: a function returns a plain value or fail(...)
 * as it is. Callers check ok() before they ask for value() or error(), which assert the matching
 * state.
 */
#pragma once
// A value or an error text: the outcome of every reader and fallible call.
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quill::core {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(state_); }
    const T& value() const& { assert(ok()); return std::get<0>(state_); }
    // Moves the value out; the Result still reports ok() afterwards, with a moved-from value
    // inside.
    T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { assert(!ok()); return std::get<1>(state_).message; }

    T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }
    // Moves the held value instead of copying it, so it also serves move-only types.
    T value_or(T fallback) && { return ok() ? std::move(*this).value() : std::move(fallback); }

private:
    std::variant<T, Error> state_;
};

// Result<void>: success or an error text.
template <>
class [[nodiscard]] Result<void> {
public:
    // No error text means success, so "return {}" in a Result<void> function succeeds.
    Result() = default;
    Result(Error error) : error_(std::move(error.message)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { assert(!ok()); return *error_; }

private:
    std::optional<std::string> error_;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

}  // namespace quill::core
