#pragma once
// OpenGL debug output (KHR_debug): errors are logged as "gl error: {}" and counted, so tests and
// the end-to-end runs can assert that a frame raised none.
#include <cstdint>

namespace quill::render::gl {

// Installs the callback on the current context (synchronous, so the log line follows the call
// that failed). Safe to call more than once.
void enable_debug_output();
// Errors reported since the process started.
std::uint64_t debug_error_count();

}  // namespace quill::render::gl
