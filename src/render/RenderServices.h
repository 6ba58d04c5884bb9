// The renderer's program-wide services: the texture file reader over the data file system, the label
// fonts and the one text-label cache, and the default lightmap and detail textures of materials.
// Start-up makes this once the data file system and the resource libraries exist; it goes before
// the libraries do.
#pragma once

#include "render/CanvasLabelFonts.h"
#include "render/DataTextureReader.h"
#include "render/TextLabelCache.h"

class RenderServices {
public:
    // Installs the reader and the cache and loads the three default material textures.
    RenderServices();
    // Drops the default textures and uninstalls the cache and the reader.
    ~RenderServices();

    RenderServices(const RenderServices&) = delete;
    RenderServices& operator=(const RenderServices&) = delete;

    TextLabelCache& GetLabelCache() { return labelCache; }

private:
    DataTextureReader reader;
    CanvasLabelFonts labelFonts;
    TextLabelCache labelCache;
};
