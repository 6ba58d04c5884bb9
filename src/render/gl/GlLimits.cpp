// Reading what the current OpenGL context can do.
#include "render/gl/GlLocal.h"

#include <cstring>

namespace {

// Memory queries of the two vendor extensions that report it, in kilobytes.
constexpr GLenum GpuMemoryTotalAvailableNvx = 0x9048;
constexpr GLenum TextureFreeMemoryAti = 0x87FC;

std::string GetString(GLenum name) {
    // glGetString returns null on an error, and a std::string must not be built from null.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

// Asks by index, since a core profile no longer gives the extensions as one string. Whole names
// are compared, so a longer name with the same start does not match.
bool HasGlExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension != nullptr && std::strcmp(extension, name) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

void ReadGlLimits(GlLimits& limits) {
    limits.vendor = GetString(GL_VENDOR);
    limits.renderer = GetString(GL_RENDERER);
    limits.version = GetString(GL_VERSION);
    glGetIntegerv(GL_MAJOR_VERSION, &limits.major);
    glGetIntegerv(GL_MINOR_VERSION, &limits.minor);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxTextureSize);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &limits.maxTextureUnits);
    glGetIntegerv(GL_MAX_SAMPLES, &limits.maxSamples);
    // Clip control is core from OpenGL 4.5: 4.6 passes by its version, while 4.4 needs the
    // extension.
    limits.clipControl =
        limits.major > 4 || (limits.major == 4 && limits.minor >= 5) || HasGlExtension("GL_ARB_clip_control");
    limits.textureMemory = 0;
    if (HasGlExtension("GL_NVX_gpu_memory_info")) {
        GLint kilobytes = 0;
        glGetIntegerv(GpuMemoryTotalAvailableNvx, &kilobytes);
        // Widened before multiplying, because 8388608 kilobytes are 8589934592 bytes, more than 32
        // bits hold. Without either extension the memory stays 0.
        limits.textureMemory = uint64_t(kilobytes) * 1024;
    } else if (HasGlExtension("GL_ATI_meminfo")) {
        // This query writes four integers, so the array must have room for them though one is
        // used.
        GLint values[4] = {};
        glGetIntegerv(TextureFreeMemoryAti, values);
        limits.textureMemory = uint64_t(values[0]) * 1024;
    }
    // Clears errors left by the queries, so that a later check does not take them for its own.
    while (glGetError() != GL_NO_ERROR) {
    }
}
