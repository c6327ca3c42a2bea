/*
 * Sends the driver's debug messages to the log and counts the errors among them.
 * enable_debug_output installs on_message on the current context, and each error it receives
 * raises the counter that debug_error_count reads.
 */
#include "engine/render/gl_debug.hpp"

#include <atomic>
#include <string_view>

#include <epoxy/gl.h>

#include "engine/core/log.hpp"

namespace quill::render::gl {
namespace {

std::atomic<std::uint64_t> errors{0};

void GLAPIENTRY on_message(GLenum, GLenum type, GLuint, GLenum severity, GLsizei length, const GLchar* message, const void*) {
    const std::string_view text(message, static_cast<std::size_t>(length));
    if (type == GL_DEBUG_TYPE_ERROR) {
        // Relaxed order is enough: the counter is a lone tally that guards no other data.
        errors.fetch_add(1, std::memory_order_relaxed);
        log::error("gl error: {}", text);
        return;
    }
    if (severity == GL_DEBUG_SEVERITY_HIGH || severity == GL_DEBUG_SEVERITY_MEDIUM) log::warn("gl: {}", text);
}

}  // namespace

void enable_debug_output() {
    if (!epoxy_has_gl_extension("GL_KHR_debug") && epoxy_gl_version() < 43) return;
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(on_message, nullptr);
    // Low-severity messages start disabled in GL; this enables them too and leaves the filtering
    // to on_message.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
}

std::uint64_t debug_error_count() { return errors.load(std::memory_order_relaxed); }

}  // namespace quill::render::gl
