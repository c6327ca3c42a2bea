#pragma once
// Systems are plain functions (or lambdas) whose parameters say what they read and write:
//   Res<T>, ResMut<T>, Option<Res<T>>, Option<ResMut<T>>, Query<...>, Commands,
//   MessageReader<T>, MessageWriter<T>, Local<T>, World& (exclusive).
// A system returns void, core::Result<void> (an error is reported and the frame goes on) or,
// as a run condition, bool. A system whose resource or message type is missing is skipped and
// reported once until the data is back.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/result.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/naming.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"

namespace quill::ecs {

// State that lives as long as the system object: a scene rebuild starts it fresh.
template <class T>
class Local {
public:
    explicit Local(T* value) : value_(value) {}
    T* operator->() const { return value_; }
    T& operator*() const { return *value_; }

private:
    T* value_;
};

// A parameter whose data may be missing: Option<Res<T>>, Option<ResMut<T>>, ...
template <class P>
class Option {
public:
    Option() = default;
    explicit Option(P value) : value_(std::move(value)) {}

    explicit operator bool() const { return value_.has_value(); }
    bool has_value() const { return value_.has_value(); }
    auto operator->() const { return value_->operator->(); }
    decltype(auto) operator*() const { return **value_; }
    P& get() { return *value_; }
    const P& get() const { return *value_; }

private:
    std::optional<P> value_;
};

// The unseen messages of one reader, oldest first.
template <class T>
class MessageRange {
public:
    MessageRange(std::span<const T> older, std::span<const T> newer) : older_(older), newer_(newer) {}

    class iterator {
    public:
        iterator(const MessageRange* range, std::size_t at) : range_(range), at_(at) {}
        const T& operator*() const {
            const auto split = range_->older_.size();
            return at_ < split ? range_->older_[at_] : range_->newer_[at_ - split];
        }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        const MessageRange* range_;
        std::size_t at_;
    };

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }
    std::size_t size() const { return older_.size() + newer_.size(); }
    bool empty() const { return size() == 0; }

private:
    std::span<const T> older_, newer_;
};

template <class T>
class MessageReader {
public:
    MessageReader(const Messages<T>* messages, MessageId* cursor) : messages_(messages), cursor_(cursor) {}

    // The messages this reader has not seen yet; afterwards they count as seen.
    MessageRange<T> read() const {
        auto [older, newer] = messages_->since(*cursor_);
        *cursor_ = messages_->next_id();
        return MessageRange<T>(older, newer);
    }
    std::size_t size() const {
        auto [older, newer] = messages_->since(*cursor_);
        return older.size() + newer.size();
    }
    bool empty() const { return size() == 0; }
    // Marks everything seen without reading it.
    void clear() const { *cursor_ = messages_->next_id(); }

private:
    const Messages<T>* messages_;
    MessageId* cursor_;
};

template <class T>
class MessageWriter {
public:
    explicit MessageWriter(Messages<T>* messages) : messages_(messages) {}
    void write(T message) const { messages_->write(std::move(message)); }

private:
    Messages<T>* messages_;
};

namespace detail {

struct RunContext {
    World& world;
    TickWindow window;
    std::string_view system;
};

// Param<P>: the per-system State, whether the data is there, and the value handed to the system.
template <class P>
struct Param;

struct NoState {};

template <class T>
struct ResourceParam {
    using State = NoState;
    static bool ready(const RunContext& ctx) { return ctx.world.contains_resource<T>(); }
    static std::string missing() { return "resource " + type_name<T>() + " does not exist"; }
};

template <class T>
struct Param<Res<T>> : ResourceParam<T> {
    static Res<T> get(NoState&, RunContext& ctx) {
        auto* box = ctx.world.resource_box<T>();
        return Res<T>(&box->value, box->tick_ref(), ctx.window);
    }
};

template <class T>
struct Param<ResMut<T>> : ResourceParam<T> {
    static ResMut<T> get(NoState&, RunContext& ctx) {
        auto* box = ctx.world.resource_box<T>();
        return ResMut<T>(&box->value, box->tick_ref(), ctx.window);
    }
};

template <class T>
struct Param<MessageReader<T>> : ResourceParam<Messages<T>> {
    struct State {
        MessageId cursor = 0;
    };
    static MessageReader<T> get(State& state, RunContext& ctx) {
        return MessageReader<T>(&ctx.world.resource_box<Messages<T>>()->value, &state.cursor);
    }
};

template <class T>
struct Param<MessageWriter<T>> : ResourceParam<Messages<T>> {
    static MessageWriter<T> get(NoState&, RunContext& ctx) {
        return MessageWriter<T>(&ctx.world.resource_box<Messages<T>>()->value);
    }
};

struct AlwaysReady {
    static bool ready(const RunContext&) { return true; }
    static std::string missing() { return {}; }
};

template <class P>
struct Param<Option<P>> : AlwaysReady {
    using State = typename Param<P>::State;
    static Option<P> get(State& state, RunContext& ctx) {
        if (!Param<P>::ready(ctx)) return Option<P>();
        return Option<P>(Param<P>::get(state, ctx));
    }
};

template <class... Terms>
struct Param<Query<Terms...>> : AlwaysReady {
    using State = NoState;
    static Query<Terms...> get(NoState&, RunContext& ctx) { return Query<Terms...>(ctx.world, ctx.window); }
};

template <>
struct Param<Commands> : AlwaysReady {
    using State = NoState;
    static Commands get(NoState&, RunContext& ctx) { return Commands(ctx.world, ctx.system); }
};

template <class T>
struct Param<Local<T>> : AlwaysReady {
    struct State {
        T value{};
    };
    static Local<T> get(State& state, RunContext&) { return Local<T>(&state.value); }
};

template <>
struct Param<World&> : AlwaysReady {
    using State = NoState;
    static World& get(NoState&, RunContext& ctx) { return ctx.world; }
};

// World& stays a reference; every other parameter is taken by value.
template <class A>
using ParamKey = std::conditional_t<std::is_same_v<std::decay_t<A>, World>, World&, std::decay_t<A>>;

template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Return = R;
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {};

}  // namespace detail

class System {
public:
    System(std::string name, SystemKey key) : name_(std::move(name)), key_(key) {}
    virtual ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    const std::string& name() const { return name_; }
    SystemKey key() const { return key_; }

    // Runs once. kind ("system", "run condition") names it in error lines. True when it ran
    // without error and, for a condition, returned true.
    bool run(World& world, std::string_view kind);

protected:
    struct Outcome {
        enum class Status { Done, Skipped, Failed } status = Status::Done;
        std::string message;
        bool value = true;
    };
    virtual Outcome run_body(detail::RunContext& ctx) = 0;

private:
    std::string name_;
    SystemKey key_;
    Tick last_run_ = 0;
    bool missing_reported_ = false;
};

namespace detail {

template <class Fn, class R, class Args>
class FunctionSystem;

template <class Fn, class R, class... A>
class FunctionSystem<Fn, R, std::tuple<A...>> final : public System {
    static_assert(std::is_void_v<R> || std::is_same_v<R, bool> || std::is_same_v<R, core::Result<void>>,
                  "a system returns void, bool (a run condition) or core::Result<void>");

public:
    FunctionSystem(Fn fn, std::string name, SystemKey key) : System(std::move(name), key), fn_(std::move(fn)) {}

private:
    Outcome run_body(RunContext& ctx) override {
        std::string missing;
        const bool ready = ((Param<ParamKey<A>>::ready(ctx) || (missing = Param<ParamKey<A>>::missing(), false)) && ...);
        if (!ready) return Outcome{Outcome::Status::Skipped, std::move(missing)};
        return call(ctx, std::index_sequence_for<A...>{});
    }

    template <std::size_t... I>
    Outcome call(RunContext& ctx, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            fn_(Param<ParamKey<A>>::get(std::get<I>(states_), ctx)...);
            return {};
        } else if constexpr (std::is_same_v<R, bool>) {
            return Outcome{Outcome::Status::Done, {}, fn_(Param<ParamKey<A>>::get(std::get<I>(states_), ctx)...)};
        } else {
            core::Result<void> result = fn_(Param<ParamKey<A>>::get(std::get<I>(states_), ctx)...);
            if (result) return {};
            return Outcome{Outcome::Status::Failed, result.error()};
        }
    }

    Fn fn_;
    std::tuple<typename Param<ParamKey<A>>::State...> states_;
};

}  // namespace detail

template <class F>
std::unique_ptr<System> make_system(F&& callable) {
    using Fn = std::decay_t<F>;
    using Sig = detail::Signature<Fn>;
    auto name = system_name(callable);
    const auto key = system_key(callable);
    return std::make_unique<detail::FunctionSystem<Fn, typename Sig::Return, typename Sig::Args>>(
        Fn(std::forward<F>(callable)), std::move(name), key);
}

}  // namespace quill::ecs
