// What the graphics adapter reports about itself: its description, its limits and abilities, the
// display format and modes, and the memory available for textures. The back ends read these from the
// window system and the graphics library; tests set them to the cases they check.
#pragma once

#include "render/PixelFormat.h"

#include <cstdint>
#include <string>
#include <vector>

struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    PixelFormat format = PixelFormat::Unknown;
};

// Texture abilities.
constexpr uint32_t TextureCapsPow2 = 0x1;               // sizes must be powers of two...
constexpr uint32_t TextureCapsNonPow2Conditional = 0x2; // ...except under conditions the program meets
// Device abilities.
constexpr uint32_t DeviceCapsPureDevice = 0x1;
constexpr uint32_t DeviceCapsHwTransformAndLight = 0x2;
// Texture filter abilities.
constexpr uint32_t FilterCapsMipLinear = 0x1;

struct AdapterCaps {
    int32_t maxTextureWidth = 0;
    int32_t maxTextureHeight = 0;
    int32_t maxTextureBlendStages = 0;
    int32_t maxSimultaneousTextures = 0;
    uint32_t textureCaps = 0;
    uint32_t textureFilterCaps = 0;
    uint32_t deviceCaps = 0;
    uint32_t vertexShaderVersion = 0;
    uint32_t caps = 0;
    uint32_t caps2 = 0;
    uint32_t caps3 = 0;
    uint32_t rasterCaps = 0;
};

struct AdapterFacts {
    // False when the adapter offers no hardware device at all.
    bool hasHardware = false;
    AdapterCaps caps;
    // Empty when the adapter cannot be identified.
    std::string description;
    // The current display mode; a failing result when it cannot be read.
    int32_t displayModeResult = 0;
    DisplayMode displayMode;
    // Every display mode the adapter offers, in any format.
    std::vector<DisplayMode> modes;
    uint64_t availableTextureMemory = 0; // bytes
    // False when the adapter tells nothing of its own memory and textures live in the system's (software
    // rasterisers): availableTextureMemory is then the system's free memory, which is no video memory.
    bool reportsVideoMemory = true;
    // The adapter is a rasteriser that runs on the processor behind a hardware interface (a software
    // OpenGL such as llvmpipe): it offers a device, but nothing of it is done by a graphics chip.
    bool processorRasteriser = false;
};

// Whether an adapter's description (an OpenGL renderer string, for one) names a rasteriser that runs on
// the processor: Mesa's llvmpipe, softpipe and swrast, and the like of other systems.
bool IsProcessorRasteriser(const std::string& description);
