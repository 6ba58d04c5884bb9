// An OpenGL 3.3 core context and what it can do. The headless context needs no window system at all: it
// draws only into frame buffer objects, which is all the hardware device ever draws into. The limits are
// read from the context once it is current, so the adapter checks answer from the real implementation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

struct GlLimits {
    std::string vendor;
    std::string renderer;
    std::string version;
    int32_t major = 0;
    int32_t minor = 0;
    int32_t maxTextureSize = 0;
    int32_t maxTextureUnits = 0; // fragment texture image units
    int32_t maxSamples = 0;      // of colour and depth render buffers alike
    // Whether glClipControl is there to take clip depth 0 ... w as it stands.
    bool clipControl = false;
    // GL_ATI_meminfo or GL_NVX_gpu_memory_info, when the driver tells; 0 otherwise.
    uint64_t textureMemory = 0;
};

class GlContext {
public:
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // A context with no window through EGL (Mesa's surfaceless platform, else a 1 x 1 pbuffer of the
    // default display). Null, with the reason, when no OpenGL 3.3 core context can be made.
    static std::unique_ptr<GlContext> CreateHeadless(std::string& reason);

    bool MakeCurrent();
    const GlLimits& GetLimits() const { return limits; }
    // Stands another adapter's name in for the driver's, so that tests see how a device is chosen there.
    void SetRendererName(std::string name) { limits.renderer = std::move(name); }

private:
    GlContext() = default;
    void ReadLimits();

    void* display = nullptr;
    void* context = nullptr;
    void* surface = nullptr;
    GlLimits limits;
};
