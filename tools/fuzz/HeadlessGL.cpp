/*
 * Brings up an OpenGL context with no window: it looks up the platform-display extension, opens
 * Mesa's surfaceless display, binds desktop OpenGL, picks a config and makes a context current
 * with no surface. Each step needs the one before it, so the first failure prints one line to
 * stderr and returns false.
 */
#include "HeadlessGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace headlessgl {

bool MakeContextCurrent() {
    // The platform-display call is an extension, so it is fetched at run time; a null pointer
    // means this EGL library does not offer it.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        std::fprintf(stderr, "headless GL: no eglGetPlatformDisplayEXT\n");
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    // eglBindAPI must precede eglCreateContext, since EGL otherwise defaults to OpenGL ES and the
    // context would not be desktop OpenGL.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_API)) {
        std::fprintf(stderr, "headless GL: no surfaceless EGL display\n");
        return false;
    }
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // When no config matches, configs stays 0 and the context below is asked for with a null
    // config.
    eglChooseConfig(display, attributes, &config, 1, &configs);
    // No version asked: Mesa then gives a compatibility profile, with display lists and
    // immediate mode as the objects use them.
    EGLContext context = eglCreateContext(display, configs > 0 ? config : nullptr, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        std::fprintf(stderr, "headless GL: no OpenGL context\n");
        return false;
    }
    return true;
}

}  // namespace headlessgl
