#pragma once
// A system's identity and readable name come from the callable itself, both fixed at compile
// time, so no name is written twice and neither depends on code addresses (a linker that folds
// identical functions would merge those). A function is handed over as sys<f>: its identity is
// a tag object of its own and its name "ns::f", without return type or parameters. A lambda's
// identity is a tag object of its closure type and its name the closure type's.
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#if !defined(__GNUC__) && !defined(__clang__)
#error "system names are read from __PRETTY_FUNCTION__"
#endif

namespace quill::ecs {

using SystemKey = std::uintptr_t;

namespace detail {

template <class F>
inline constexpr bool is_function_pointer = std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>;

// The template argument named `parameter` in a __PRETTY_FUNCTION__ text:
//   GCC   "... f() [with auto Function = ns::g; std::string_view = ...]"
//   clang "... f() [Function = &ns::g]"
constexpr std::string_view template_argument(std::string_view pretty, std::string_view parameter) {
    const std::size_t start = pretty.find(parameter, pretty.find('[')) + parameter.size();
    int depth = 0;
    std::size_t end = start;
    for (; end < pretty.size(); ++end) {
        const char c = pretty[end];
        if (depth == 0 && (c == ';' || c == ']')) break;
        if (c == '<' || c == '(' || c == '[') ++depth;
        if (c == '>' || c == ')' || c == ']') --depth;
    }
    std::string_view argument = pretty.substr(start, end - start);
    if (argument.starts_with('&')) argument.remove_prefix(1);
    return argument;
}

template <auto Function>
constexpr std::string_view function_name() {
    return template_argument(__PRETTY_FUNCTION__, "Function = ");
}

template <class Type>
constexpr std::string_view pretty_type_name() {
    return template_argument(__PRETTY_FUNCTION__, "Type = ");
}

// Writable, so no linker can fold two tags into one address.
template <class Owner>
inline char identity_tag = 0;

template <class Owner>
SystemKey identity_of() {
    return reinterpret_cast<SystemKey>(&identity_tag<Owner>);
}

}  // namespace detail

// A function as a system, run condition, ordering target or observer: sys<player::player_move>.
template <auto Function>
struct SystemFn {
    static_assert(detail::is_function_pointer<decltype(Function)>, "sys<f> takes a function");
    static constexpr std::string_view name = detail::function_name<Function>();

    template <class... A>
    decltype(auto) operator()(A&&... args) const {
        return Function(std::forward<A>(args)...);
    }
};

template <auto Function>
inline constexpr SystemFn<Function> sys{};

namespace detail {
template <class F>
struct IsSystemFn : std::false_type {};
template <auto Function>
struct IsSystemFn<SystemFn<Function>> : std::true_type {};

template <class F>
constexpr void require_named_callable() {
    static_assert(!is_function_pointer<std::decay_t<F>>, "hand a function over as sys<f>, so its name is known at compile time");
}
}  // namespace detail

template <class F>
SystemKey system_key(const F&) {
    detail::require_named_callable<F>();
    return detail::identity_of<std::decay_t<F>>();
}

template <class F>
constexpr std::string_view system_name(const F&) {
    detail::require_named_callable<F>();
    using Fn = std::decay_t<F>;
    if constexpr (detail::IsSystemFn<Fn>::value)
        return Fn::name;
    else
        return detail::pretty_type_name<Fn>();
}

}  // namespace quill::ecs
