#include "render/Material.h"

#include "render/Device.h"
#include "render/TextureLibrary.h"

#include <cstdio>

namespace {

struct DefaultTextures {
    ResourceRef<Texture> lightmap;
    ResourceRef<Texture> nearDetail;
    ResourceRef<Texture> farDetail;
};

DefaultTextures& Defaults() {
    static DefaultTextures defaults;
    return defaults;
}

} // namespace

void LoadDefaultMaterialTextures() {
    SetDefaultMaterialTextures(GetTexture(Material::DefaultLightmapFile, false),
                               GetTexture(Material::DefaultNearDetailFile, false),
                               GetTexture(Material::DefaultFarDetailFile, false));
}

void SetDefaultMaterialTextures(Texture* lightmap, Texture* nearDetail, Texture* farDetail) {
    DefaultTextures& defaults = Defaults();
    defaults.lightmap = lightmap;
    defaults.nearDetail = nearDetail;
    defaults.farDetail = farDetail;
}

void ReleaseDefaultMaterialTextures() { SetDefaultMaterialTextures(nullptr, nullptr, nullptr); }

Material::Material() { TakeDefaultTextures(); }

Material::Material(const Color& colour, Texture* base, int32_t shaderRow, bool isSolid, MaterialKind surfaceKind)
    : color(colour), baseTexture(base), kind(surfaceKind), shader(shaderRow) {
    SetSolidColor(isSolid);
    TakeDefaultTextures();
}

void Material::TakeDefaultTextures() {
    const DefaultTextures& defaults = Defaults();
    lightmapTexture = defaults.lightmap;
    nearDetailTexture = defaults.nearDetail;
    farDetailTexture = defaults.farDetail;
}

void Material::SetSolidColor(bool isSolid) {
    solid = isSolid ? 1 : 0;
    if (!isSolid) {
        return;
    }
    // The hardware device paints solid materials with the colour itself; the software device samples
    // a texture for every draw, so the colour becomes a small texture shared by all materials of it.
    Device* device = Device::GetCurrent();
    if (device == nullptr || !device->IsSoftware()) {
        return;
    }
    uint32_t packed = color.ToArgb();
    char name[32];
    std::snprintf(name, sizeof name, "%s_%X", "$TEMP$", packed);
    if (Texture* found = FindTexture(name)) {
        baseTexture = found;
        return;
    }
    Texture* texture = CreateTexture(name, 4, 4, 1, PixelFormat::A8R8G8B8);
    baseTexture = texture;
    if (texture == nullptr) {
        return;
    }
    // No file can reload this texture, so it holds one reference that keeps aging away from it.
    texture->AddRef();
    uint32_t pitch = 0;
    if (uint8_t* bits = texture->LockLevel(LockWrite, &pitch, 0)) {
        for (int32_t y = 0; y < 4; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(bits + size_t(y) * pitch);
            for (int32_t x = 0; x < 4; ++x) {
                row[x] = packed;
            }
        }
        texture->UnlockLevel(0);
    }
    if ((packed >> 24) < 0xFF) {
        texture->SetHasAlpha(true);
    }
}

void Material::SetDetailTexture(Texture* texture) {
    nearDetailTexture = texture;
    if (texture != nullptr && (texture->GetFlags() & TextureMipContrastFaded) == 0) {
        texture->FadeMipContrast(false);
    }
}

bool Material::IsTransparent() const {
    if (solid) {
        return color.a < 0.95f;
    }
    if (Texture* base = baseTexture.Get()) {
        base->Touch();
        return base->HasAlpha();
    }
    return false;
}
