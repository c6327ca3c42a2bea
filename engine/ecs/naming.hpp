#pragma once
// A system's identity and readable name come from the callable itself, so no name is written
// twice. A function's identity is its address and its name the demangled symbol, looked up in the
// program's symbol table (executables link with -rdynamic); a lambda's identity is its closure
// type and its name the demangled closure type name.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace quill::ecs {

using SystemKey = std::uintptr_t;

// "player::player_move" for the function at address; the address in hex when the symbol table
// does not have it (functions with internal linkage).
std::string function_name(const void* address);
std::string closure_name(const std::type_info& type);

namespace detail {
template <class F>
inline constexpr bool is_function_pointer = std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>;

template <class F>
inline const char closure_tag = 0;

template <class F>
const void* function_address(F function) {
    static_assert(sizeof(F) == sizeof(const void*));
    const void* address = nullptr;
    std::memcpy(&address, &function, sizeof function);
    return address;
}
}  // namespace detail

template <class F>
SystemKey system_key(const F& callable) {
    using Fn = std::decay_t<F>;
    if constexpr (detail::is_function_pointer<Fn>)
        return reinterpret_cast<SystemKey>(detail::function_address(Fn(callable)));
    else
        return reinterpret_cast<SystemKey>(&detail::closure_tag<Fn>);
}

template <class F>
std::string system_name(const F& callable) {
    using Fn = std::decay_t<F>;
    if constexpr (detail::is_function_pointer<Fn>)
        return function_name(detail::function_address(Fn(callable)));
    else
        return closure_name(typeid(Fn));
}

}  // namespace quill::ecs
