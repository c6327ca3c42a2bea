#pragma once
// Handles to components and resources. Mutable handles mark their target changed when they give
// out a mutable reference; read() and the read-only handles never mark.
#include <utility>

#include "engine/ecs/pool.hpp"

namespace quill::ecs {

// What a system run compares ticks with: writes are stamped with this_run, and a tick counts as
// new when it is later than the system's previous run.
struct TickWindow {
    Tick last_run = 0;
    Tick this_run = 0;
    bool is_new(Tick tick) const { return tick > last_run; }
};

template <class T>
class Mut {
public:
    Mut() = default;
    Mut(T* value, TickRef ticks, TickWindow window) : value_(value), ticks_(ticks), window_(window) {}

    explicit operator bool() const { return value_ != nullptr; }
    T* operator->() const { mark(); return value_; }
    T& operator*() const { mark(); return *value_; }
    const T& read() const { return *value_; }

    bool is_added() const { return window_.is_new(*ticks_.added); }
    bool is_changed() const { return window_.is_new(*ticks_.changed); }
    void set_changed() const { mark(); }

private:
    void mark() const { *ticks_.changed = window_.this_run; }

    T* value_ = nullptr;
    TickRef ticks_;
    TickWindow window_;
};

// Read-only resource access (a system parameter).
template <class T>
class Res {
public:
    Res(const T* value, TickRef ticks, TickWindow window) : value_(value), ticks_(ticks), window_(window) {}

    const T* operator->() const { return value_; }
    const T& operator*() const { return *value_; }
    bool is_added() const { return window_.is_new(*ticks_.added); }
    bool is_changed() const { return window_.is_new(*ticks_.changed); }

private:
    const T* value_;
    TickRef ticks_;
    TickWindow window_;
};

// Mutable resource access (a system parameter); dereferencing marks the resource changed.
template <class T>
class ResMut {
public:
    ResMut(T* value, TickRef ticks, TickWindow window) : inner_(value, ticks, window) {}

    T* operator->() const { return inner_.operator->(); }
    T& operator*() const { return *inner_; }
    const T& read() const { return inner_.read(); }
    bool is_added() const { return inner_.is_added(); }
    bool is_changed() const { return inner_.is_changed(); }
    void set_changed() const { inner_.set_changed(); }

private:
    Mut<T> inner_;
};

// Writes the value only when it differs, so an unchanged value is not marked changed.
// Works on Mut and ResMut; true when it wrote.
template <class Handle, class Value>
bool set_if_neq(const Handle& handle, Value&& value) {
    if (handle.read() == value) return false;
    *handle = std::forward<Value>(value);
    return true;
}

}  // namespace quill::ecs
