/*
 * Lets fmt print a glm vector by building on the formatter of its component type. Parsing copies
 * the options, completes them where needed and hands them to that base once; formatting then runs
 * the base for each component in turn, so all share the same options.
 */
#pragma once
// fmt formatting of glm vectors as "[x, y, z]". The format options apply to each component; a
// precision without a type means that many decimals, so "{:.2}" gives "[1.00, 2.00, 3.00]", and
// "{}" gives each float's shortest round-trip form.
#include <type_traits>

#include <fmt/format.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

template <glm::length_t L, typename T, glm::qualifier Q>
struct fmt::formatter<glm::vec<L, T, Q>> : fmt::formatter<T> {
    template <typename ParseContext>
    constexpr auto parse(ParseContext& ctx) -> decltype(ctx.begin()) {
        char options[64] = {};
        std::size_t size = 0;
        auto it = ctx.begin();
        for (; it != ctx.end() && *it != '}'; ++it) {
            // Leaves room for the 'f' that may be added below: 62 characters fit, a 63rd throws.
            if (size + 2 >= sizeof options) throw fmt::format_error("format options too long");
            options[size++] = *it;
        }
        // Without a type, fmt would count a precision in significant digits, not decimals.
        if (std::is_floating_point_v<T> && has_precision_without_type(options, size)) options[size++] = 'f';
        fmt::format_parse_context component(fmt::string_view(options, size));
        fmt::formatter<T>::parse(component);
        return it;
    }

    template <typename FormatContext>
    auto format(const glm::vec<L, T, Q>& v, FormatContext& ctx) const -> decltype(ctx.out()) {
        auto out = fmt::format_to(ctx.out(), "[");
        for (glm::length_t i = 0; i < L; ++i) {
            if (i > 0) out = fmt::format_to(out, ", ");
            // The base writes at the context's own position, so that must first move past the
            // bracket or comma just written.
            ctx.advance_to(out);
            out = fmt::formatter<T>::format(v[i], ctx);
        }
        return fmt::format_to(out, "]");
    }

private:
    // ".2" gives true; ".2e" ends in a letter, so a type the caller chose is kept.
    static constexpr bool has_precision_without_type(const char* options, std::size_t size) {
        bool precision = false;
        for (std::size_t i = 0; i < size; ++i) precision = precision || options[i] == '.';
        const char last = size > 0 ? options[size - 1] : '\0';
        return precision && last >= '0' && last <= '9';
    }
};
