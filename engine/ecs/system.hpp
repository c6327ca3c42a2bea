#pragma once
// Systems are plain functions (or lambdas) whose parameters say what they read and write:
//   Res<T>, ResMut<T>, Option<Res<T>>, Option<ResMut<T>>, Query<...>, Commands,
//   MessageReader<T>, MessageWriter<T>, Local<T>, World& (exclusive).
// A system returns void, core::Result<void> (an error is reported and the frame goes on) or,
// as a run condition, bool. A system whose resource or message type is missing is skipped and
// reported once until the data is back. A function is handed over as sys<f> (naming.hpp); a
// module adds its own parameter kinds through SystemParam.
#include <concepts>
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

// What a system parameter is built from on each run.
struct SystemContext {
    World& world;
    TickWindow window;
    std::string_view system;
};

// The customisation point for parameter kinds: a module adds its own kind P by specialising
// SystemParam<P> with
//   State                                     kept per system object (NoState when none),
//   static bool ready(const SystemContext&)   whether the data is there to build P,
//   static std::string missing()              why not, for the skipped-system report,
//   static P get(State&, SystemContext&)      the value handed to the system (only when ready).
template <class P>
struct SystemParam;

struct NoState {};

// A parameter kind that never keeps a system from running.
struct AlwaysReady {
    static bool ready(const SystemContext&) { return true; }
    static std::string missing() { return {}; }
};

template <class P>
concept system_param = requires(typename SystemParam<P>::State& state, SystemContext& ctx) {
    { SystemParam<P>::ready(std::as_const(ctx)) } -> std::convertible_to<bool>;
    { SystemParam<P>::missing() } -> std::convertible_to<std::string>;
    { SystemParam<P>::get(state, ctx) } -> std::convertible_to<P>;
};

namespace detail {
template <class T>
struct ResourceParam {
    using State = NoState;
    static bool ready(const SystemContext& ctx) { return ctx.world.contains_resource<T>(); }
    static std::string missing() { return "resource " + type_name<T>() + " does not exist"; }
};
}  // namespace detail

template <class T>
struct SystemParam<Res<T>> : detail::ResourceParam<T> {
    static Res<T> get(NoState&, SystemContext& ctx) {
        auto* box = ctx.world.resource_box<T>();
        return Res<T>(&box->value, box->tick_ref(), ctx.window);
    }
};

template <class T>
struct SystemParam<ResMut<T>> : detail::ResourceParam<T> {
    static ResMut<T> get(NoState&, SystemContext& ctx) {
        auto* box = ctx.world.resource_box<T>();
        return ResMut<T>(&box->value, box->tick_ref(), ctx.window);
    }
};

template <class T>
struct SystemParam<MessageReader<T>> : detail::ResourceParam<Messages<T>> {
    struct State {
        MessageId cursor = 0;
    };
    static MessageReader<T> get(State& state, SystemContext& ctx) {
        return MessageReader<T>(&ctx.world.resource_box<Messages<T>>()->value, &state.cursor);
    }
};

template <class T>
struct SystemParam<MessageWriter<T>> : detail::ResourceParam<Messages<T>> {
    static MessageWriter<T> get(NoState&, SystemContext& ctx) {
        return MessageWriter<T>(&ctx.world.resource_box<Messages<T>>()->value);
    }
};

template <class P>
struct SystemParam<Option<P>> : AlwaysReady {
    using State = typename SystemParam<P>::State;
    static Option<P> get(State& state, SystemContext& ctx) {
        if (!SystemParam<P>::ready(ctx)) return Option<P>();
        return Option<P>(SystemParam<P>::get(state, ctx));
    }
};

template <class... Terms>
struct SystemParam<Query<Terms...>> : AlwaysReady {
    using State = NoState;
    static Query<Terms...> get(NoState&, SystemContext& ctx) { return Query<Terms...>(ctx.world, ctx.window); }
};

template <>
struct SystemParam<Commands> : AlwaysReady {
    using State = NoState;
    static Commands get(NoState&, SystemContext& ctx) { return Commands(ctx.world, ctx.system); }
};

template <class T>
struct SystemParam<Local<T>> : AlwaysReady {
    struct State {
        T value{};
    };
    static Local<T> get(State& state, SystemContext&) { return Local<T>(&state.value); }
};

template <>
struct SystemParam<World&> : AlwaysReady {
    using State = NoState;
    static World& get(NoState&, SystemContext& ctx) { return ctx.world; }
};

namespace detail {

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
template <auto Function>
struct Signature<SystemFn<Function>> : Signature<decltype(Function)> {};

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
    virtual Outcome run_body(SystemContext& ctx) = 0;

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
    static_assert((system_param<ParamKey<A>> && ...), "every system parameter needs a SystemParam specialisation");

public:
    FunctionSystem(Fn fn, std::string name, SystemKey key) : System(std::move(name), key), fn_(std::move(fn)) {}

private:
    Outcome run_body(SystemContext& ctx) override {
        std::string missing;
        const bool ready = ((SystemParam<ParamKey<A>>::ready(ctx) || (missing = SystemParam<ParamKey<A>>::missing(), false)) && ...);
        if (!ready) return Outcome{Outcome::Status::Skipped, std::move(missing)};
        return call(ctx, std::index_sequence_for<A...>{});
    }

    template <std::size_t... I>
    Outcome call(SystemContext& ctx, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            fn_(SystemParam<ParamKey<A>>::get(std::get<I>(states_), ctx)...);
            return {};
        } else if constexpr (std::is_same_v<R, bool>) {
            return Outcome{Outcome::Status::Done, {}, fn_(SystemParam<ParamKey<A>>::get(std::get<I>(states_), ctx)...)};
        } else {
            core::Result<void> result = fn_(SystemParam<ParamKey<A>>::get(std::get<I>(states_), ctx)...);
            if (result) return {};
            return Outcome{Outcome::Status::Failed, result.error()};
        }
    }

    Fn fn_;
    std::tuple<typename SystemParam<ParamKey<A>>::State...> states_;
};

}  // namespace detail

template <class F>
std::unique_ptr<System> make_system(F&& callable) {
    using Fn = std::decay_t<F>;
    using Sig = detail::Signature<Fn>;
    std::string name(system_name(callable));
    const auto key = system_key(callable);
    return std::make_unique<detail::FunctionSystem<Fn, typename Sig::Return, typename Sig::Args>>(
        Fn(std::forward<F>(callable)), std::move(name), key);
}

}  // namespace quill::ecs
