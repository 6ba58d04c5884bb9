// What a lightmap pass tells the objects it visits: which pass it is, and whether the user cancelled
// the build. The lightmap builder implements it; objects hand it on to their models and meshes.
#pragma once

#include <cstdint>

class LightmapContext {
public:
    virtual ~LightmapContext() = default;
    // 0 and 2 visit the shadow casters, 1 and 3 the receivers.
    virtual int32_t GetPass() const = 0;
    virtual bool IsCancelled() const = 0;
};
