#pragma once
// SDL's D-Bus connection and the GL driver keep allocations for the life of the process; they
// are not ours to report. Hold one of these while a test opens a window.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace support {

struct SystemAllocations {
#if defined(__SANITIZE_ADDRESS__)
    SystemAllocations() { __lsan_disable(); }
    ~SystemAllocations() { __lsan_enable(); }
#endif
};

}  // namespace support
