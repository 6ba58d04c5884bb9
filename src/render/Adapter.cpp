// Telling a rasteriser that runs on the processor from a graphics chip by the adapter's description.
#include "render/Adapter.h"

#include <algorithm>
#include <cctype>

bool IsProcessorRasteriser(const std::string& description) {
    // The names the software implementations give themselves. A chip's description may name LLVM (Mesa's
    // shader compiler for some chips) or "Mesa", so only these names count, never the words around them.
    static constexpr const char* names[] = {
        "llvmpipe",            // Mesa's threaded rasteriser (also behind zink on lavapipe)
        "softpipe",            // Mesa's reference rasteriser
        "swrast",              // Mesa's older software rasteriser, by its driver name
        "software rasterizer", // ...and by its renderer string
        "swiftshader",         // Google's, behind ANGLE and in virtual machines
        "basic render driver", // the D3D12 fallback under Mesa's d3d12 driver
        "gdi generic",         // the system's OpenGL 1.1 without a vendor driver
        "software renderer",   // Apple's
    };
    std::string lower(description);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* name) { return lower.find(name) != std::string::npos; });
}
