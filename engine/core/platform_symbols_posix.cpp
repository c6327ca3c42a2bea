/*
 * Turns a mangled C++ symbol name into readable form through the ABI's demangler, whose malloc'd
 * buffer is freed here, and returns the input unchanged when that fails.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/platform.hpp"

namespace quill::core::platform {

std::string demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

}  // namespace quill::core::platform
