// The headless OpenGL context through EGL.
#include "render/gl/GlContext.h"

#include "render/gl/GlLocal.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace {

// Finds a whole name in a space-separated list. A bare substring search would take "EGL_KHR_image"
// as present when the list holds only "EGL_KHR_image_base". The character before a match is read
// only when the match is not at the start of the list.
bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + length, name)) {
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) {
            return true;
        }
    }
    return false;
}

// Returns an initialised display or EGL_NO_DISPLAY. A failure anywhere on the surfaceless path
// falls through to the default display, and surfaceless becomes true only once that first display
// is initialised.
EGLDisplay OpenDisplay(bool& surfaceless) {
    // Asked without a display, this gives null where EGL has no client extensions, which
    // HasExtension takes as an empty list.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    surfaceless = false;
    if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay != nullptr) {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
                surfaceless = true;
                return display;
            }
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
        return display;
    }
    return EGL_NO_DISPLAY;
}

} // namespace

GlContext::~GlContext() {
    if (display != nullptr) {
        // EGL puts off destroying a context while it is current, so it is released from this
        // thread first.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != nullptr) {
            eglDestroyContext(display, context);
        }
        if (surface != nullptr) {
            eglDestroySurface(display, surface);
        }
        // The display stays initialised: it is the process's one connection to the driver, which the
        // next context (after a device switch, say) takes up again, and terminating it unloads the driver.
    }
}

std::unique_ptr<GlContext> GlContext::CreateHeadless(std::string& reason) {
    // Held from the start, so that each early return below destroys whatever was made up to then;
    // the destructor skips members that are still null.
    std::unique_ptr<GlContext> gl(new GlContext);
    bool surfaceless = false;
    EGLDisplay display = OpenDisplay(surfaceless);
    if (display == EGL_NO_DISPLAY) {
        reason = "no EGL display";
        return nullptr;
    }
    gl->display = display;
    // eglCreateContext makes a context for the API bound on this thread, which is OpenGL ES by
    // default, so this has to come before it.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        reason = "EGL cannot bind OpenGL";
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count is checked as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        reason = "no EGL configuration for OpenGL";
        return nullptr;
    }
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    gl->context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (gl->context == EGL_NO_CONTEXT) {
        gl->context = nullptr;
        reason = "no OpenGL 3.3 core context";
        return nullptr;
    }
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // Going without a surface takes both the surfaceless display and the extension. Otherwise the
    // pbuffer is there to give eglMakeCurrent a surface, which is why the configuration above asks
    // for pbuffer support.
    if (!surfaceless || !HasExtension(extensions, "EGL_KHR_surfaceless_context")) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        gl->surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (gl->surface == EGL_NO_SURFACE) {
            gl->surface = nullptr;
            reason = "no EGL pbuffer";
            return nullptr;
        }
    }
    if (!gl->MakeCurrent()) {
        reason = "the OpenGL context cannot be made current";
        return nullptr;
    }
    // The limits come from OpenGL queries, which need the context to be current, so this follows
    // MakeCurrent.
    gl->ReadLimits();
    return gl;
}

bool GlContext::MakeCurrent() {
    // One surface serves for both drawing and reading. With none, the context is bound bare, which
    // CreateHeadless allows only after finding the surfaceless extension. The binding holds for
    // the calling thread.
    EGLSurface target = surface != nullptr ? surface : EGL_NO_SURFACE;
    return eglMakeCurrent(display, target, target, context) == EGL_TRUE;
}

void GlContext::ReadLimits() { ReadGlLimits(limits); }
