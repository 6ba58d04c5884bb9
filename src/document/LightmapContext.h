// What a lightmap pass tells the objects it visits: which pass it is, whether the user cancelled the
// build, and the builder that their models and meshes hand their geometry to. The lightmap build
// implements it; objects hand it on to their models and meshes.
#pragma once

#include "render/Forward.h"

#include <cstdint>

class LightmapContext {
public:
    virtual ~LightmapContext() = default;
    // 0 and 2 visit the shadow casters, 1 and 3 the receivers.
    virtual int32_t GetPass() const = 0;
    virtual bool IsCancelled() const = 0;
    // The builder of models and meshes; null for a pass that only the terrain takes part in.
    virtual MeshLightmapBuilder* GetMeshBuilder() { return nullptr; }
};
