#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <memory>

#include "engine/core/platform.hpp"

namespace quill::core::platform {

std::string demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

std::optional<std::string> symbol_name(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_sname || info.dli_saddr != address) return std::nullopt;
    return demangle(info.dli_sname);
}

}  // namespace quill::core::platform
