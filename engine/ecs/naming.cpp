/*
 * Turns a function's address or a closure's type into readable text: the platform layer supplies
 * the symbol or demangled name, and a symbol is then cut down to its qualified name.
 */
#include "engine/ecs/naming.hpp"

#include <fmt/format.h>

#include <string_view>

#include "engine/core/platform.hpp"

namespace quill::ecs {
namespace {

// "void ns::f<int>(ns::Res<ns::T>)" -> "ns::f<int>": drops the return type and the parameters.
std::string short_function_name(std::string_view full) {
    constexpr std::string_view anonymous = "(anonymous namespace)";
    int angle = 0;
    std::size_t name_start = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        // The marker holds a space and a parenthesis, so it is stepped over whole; otherwise "void
        // (anonymous namespace)::f(int)" would stop at its first parenthesis and give an empty
        // name.
        if (full.substr(i, anonymous.size()) == anonymous) {
            i += anonymous.size() - 1;
            continue;
        }
        const char c = full[i];
        if (c == '<') ++angle;
        if (c == '>') --angle;
        if (angle != 0) continue;
        if (c == ' ') name_start = i + 1;
        if (c == '(') return std::string(full.substr(name_start, i - name_start));
    }
    return std::string(full.substr(name_start));
}

}  // namespace

std::string function_name(const void* address) {
    if (auto symbol = core::platform::symbol_name(address)) return short_function_name(*symbol);
    return fmt::format("system@{}", address);
}

std::string closure_name(const std::type_info& type) { return core::platform::demangle(type.name()); }

}  // namespace quill::ecs
