/*
 * Decodes BC6H blocks through OpenGL by uploading them as a compressed texture and reading the
 * texels back as floats. Opening makes a surfaceless EGL context current, decoding relies on that
 * current context, and closing tears it down. A failed step comes back as text beside the handles
 * gained so far, so closing also works after a partial open.
 */
#include "gl_reference.hpp"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <array>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALFTILE_TEST_LEAK_CHECK 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define HALFTILE_TEST_LEAK_CHECK 1
#endif

#if defined(HALFTILE_TEST_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace halftile_test {
namespace {

// Mesa keeps a few allocations of its own for the life of the process and is
// unloaded before the leak check runs; they are not ours to report.
struct DriverAllocations {
#if defined(HALFTILE_TEST_LEAK_CHECK)
    // LeakSanitizer ignores allocations made on this thread until the matching enable, so a guard
    // declared first in a function covers its whole body.
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#else
    DriverAllocations() = default;
#endif
    DriverAllocations(const DriverAllocations&) = delete;
    DriverAllocations& operator=(const DriverAllocations&) = delete;
};

}  // namespace

GlReference open_gl_reference() {
    [[maybe_unused]] const DriverAllocations driver;
    GlReference reference;
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return {nullptr, nullptr, "no EGL surfaceless display"};
    if (!eglInitialize(display, nullptr, nullptr)) return {nullptr, nullptr, "eglInitialize failed"};
    // Stored only once initialised: with a null display, close_gl_reference has nothing to
    // terminate and returns.
    reference.display = display;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        reference.failure = "EGL cannot bind desktop OpenGL";
        return reference;
    }
    const std::array<EGLint, 7> attributes = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                              EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                              EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes.data());
    if (context == EGL_NO_CONTEXT) {
        reference.failure = "no OpenGL 4.5 core context without a config";
        return reference;
    }
    reference.context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        reference.failure = "cannot make the surfaceless context current";
        return reference;
    }
    // BPTC entered core OpenGL in 4.2, which epoxy reports as 42, so either the extension or that
    // version is enough.
    if (!epoxy_has_gl_extension("GL_ARB_texture_compression_bptc") && epoxy_gl_version() < 42)
        reference.failure = "the context cannot decode BPTC float textures";
    return reference;
}

void close_gl_reference(GlReference& reference) {
    [[maybe_unused]] const DriverAllocations driver;
    if (!reference.display) return;
    // A context that is still current is only marked for deletion, so it is released first.
    eglMakeCurrent(reference.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (reference.context) eglDestroyContext(reference.display, reference.context);
    eglTerminate(reference.display);
    reference = {};
}

std::vector<float> gl_decode_row(const std::vector<std::uint8_t>& blocks, bc6h::Variant variant) {
    [[maybe_unused]] const DriverAllocations driver;
    const auto block_count = static_cast<GLsizei>(blocks.size() / bc6h::block_bytes);
    const GLsizei width = block_count * 4;
    const GLenum format = variant == bc6h::Variant::Signed ? GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT
                                                           : GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The block row is one texture 4 texels high: 256 blocks make 1024 x 4. GL refuses a byte
    // count that does not match, so the input must hold whole blocks.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, width, 4, 0, static_cast<GLsizei>(blocks.size()), blocks.data());
    std::vector<float> texels(static_cast<std::size_t>(width) * 4 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, texels.data());
    // An error stays recorded until it is read, so one check covers the upload and the read-back.
    const bool ok = glGetError() == GL_NO_ERROR;
    glDeleteTextures(1, &texture);
    if (!ok) return {};
    return texels;
}

}  // namespace halftile_test
