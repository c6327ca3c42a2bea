/*
 * Brings up an OpenGL context through EGL with no surface bound, and releases it in the
 * destructor. An object is handed out only once the context is current, so the destructor can
 * count on both handles being set.
 */
#include "engine/render/offscreen_context.hpp"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "engine/core/env.hpp"
#include "engine/render/gl_debug.hpp"

namespace quill::render {

core::Result<std::unique_ptr<OffscreenContext>> OffscreenContext::create() {
    // Mesa picks its platform from this variable when the display is the default one.
    if (!core::env().present("EGL_PLATFORM")) core::env().set("EGL_PLATFORM", "surfaceless");
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) return core::fail("no EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return core::fail("eglInitialize failed");
    // EGL starts out with OpenGL ES as the thread's API; without this call the context request
    // would be for ES.
    if (!eglBindAPI(EGL_OPENGL_API)) return core::fail("eglBindAPI failed");
    const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    eglChooseConfig(display, config_attributes, &config, 1, &configs);
    const EGLint context_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_CONTEXT_OPENGL_DEBUG, EGL_TRUE, EGL_NONE};
    // When no config matches, configs stays 0 and the context is made without one, which is enough
    // because no EGL surface is ever bound to it.
    EGLContext context = eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, context_attributes);
    if (context == EGL_NO_CONTEXT) return core::fail("eglCreateContext failed for OpenGL 4.5 core");
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        return core::fail("eglMakeCurrent failed");
    }
    gl::enable_debug_output();
    std::unique_ptr<OffscreenContext> out(new OffscreenContext());
    out->display_ = display;
    out->context_ = context;
    return out;
}

OffscreenContext::~OffscreenContext() {
    // EGL only marks a context for deletion while it is current, so it is released first. This has
    // to run on the thread where the context is current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
}

}  // namespace quill::render
