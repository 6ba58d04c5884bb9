#include "render/Material.h"

#include "core/App.h"
#include "core/DataStream.h"
#include "core/TextFormat.h"
#include "render/Device.h"
#include "render/FileNumbersLocal.h"
#include "render/TextureLibrary.h"

#include <cstdio>
#include <cstring>
#include <string_view>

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

// A string field of a file block: up to its terminator, or all of it when it has none.
std::string_view FieldText(const char* field, size_t size) {
    const void* end = std::memchr(field, 0, size);
    return {field, end != nullptr ? size_t(static_cast<const char*>(end) - field) : size};
}

// Names whose text after "shader_" is "water" ask for the water shader.
bool NamesWaterShader(std::string_view name) {
    std::string text(name);
    const char* marker = FindNoCase(text.c_str(), "shader_");
    return marker != nullptr && EqualNoCase(marker + 7, "water");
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

bool Material::Read(DataStream& stream) {
    MaterialBlock block;
    if (stream.Read(&block, sizeof block) != sizeof block || block.tag != MaterialBlock::Tag) {
        return false;
    }
    // A component that is no finite number reads as full: the texture shows as it is.
    float components[4] = {block.red, block.green, block.blue, block.alpha};
    if (RenderLocal::ReplaceNonFinite(components, 4, 1.0f) > 0) {
        App::Get().Log("Material::Read: a colour that is not finite reads as full");
    }
    color = Color(components[0], components[1], components[2], components[3]);
    std::string_view texture = FieldText(block.textureName, sizeof block.textureName);
    if (!texture.empty()) {
        baseTexture = GetTexture(std::string(texture), false);
        solid = 0;
    } else {
        SetSolidColor(true);
    }
    shader = NamesWaterShader(FieldText(block.name, sizeof block.name)) ? ShaderRow::Water : ShaderRow::Model;
    return true;
}

bool Material::Write(DataStream& stream) const {
    MaterialBlock block;
    std::memset(&block, 0, sizeof block);
    block.tag = MaterialBlock::Tag;
    // The name is not kept, but a water material writes the name that reads back with the water shader.
    if (shader == ShaderRow::Water) {
        std::memcpy(block.name, "shader_water", sizeof "shader_water");
    }
    if (!solid && baseTexture) {
        const std::string& name = baseTexture->GetName();
        std::memcpy(block.textureName, name.c_str(), std::min(name.size(), sizeof block.textureName - 1));
    }
    block.red = color.r;
    block.green = color.g;
    block.blue = color.b;
    block.alpha = color.a;
    return stream.Write(&block, sizeof block) == sizeof block;
}
