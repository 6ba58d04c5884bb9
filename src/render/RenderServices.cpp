/*
 * Publishes its own reader and label cache through global setters, and takes them back on
 * destruction.
 */
#include "render/RenderServices.h"

#include "render/Material.h"

RenderServices::RenderServices() : labelCache(&labelFonts) {
    SetTextureFileReader(&reader);
    SetTextLabelCache(&labelCache);
    LoadDefaultMaterialTextures();
}

RenderServices::~RenderServices() {
    ReleaseDefaultMaterialTextures();
    // A different cache installed in the meantime stays in place.
    if (GetTextLabelCache() == &labelCache) {
        SetTextLabelCache(nullptr);
    }
    if (GetTextureFileReader() == &reader) {
        SetTextureFileReader(nullptr);
    }
}
