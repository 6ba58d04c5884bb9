// How one mesh is drawn: a colour, whether the colour alone paints it, the four textures bound to the
// effect's "tex0" to "tex3", the row of the shader table, a surface kind for picking and an optional
// owner that adjusts the device just before the mesh is drawn. A small value type: copies hold their own
// counted texture references.
#pragma once

#include "core/Forward.h"
#include "core/Handle.h"
#include "core/Resource.h"
#include "geometry/Color.h"
#include "render/Texture.h"

#include <cstdint>

// The material block of model files: a tag, a name (which may ask for the water shader), the base
// texture's file name (empty for a solid material) and the colour. Strings are zero-filled.
struct MaterialBlock {
    static constexpr uint32_t Tag = 0x33333333;
    uint32_t tag;
    char name[256];
    char textureName[256];
    float red;
    float green;
    float blue;
    float alpha;
};
static_assert(sizeof(MaterialBlock) == 532);

enum class MaterialKind : int32_t { Ordinary = 0, Water = 1 };

// Rows of the shader table that materials name.
namespace ShaderRow {
constexpr int32_t Model = 0;
constexpr int32_t EnvironmentModel = 3;
constexpr int32_t Water = 9;
constexpr int32_t Fountain = 10;
constexpr int32_t Label = 12;
constexpr int32_t Sky = 13;
constexpr int32_t Sprite2D = 14;
constexpr int32_t Sprite3D = 15;
constexpr int32_t Line2D = 16;
constexpr int32_t Corona = 17;
constexpr int32_t CopyTexture = 18;
} // namespace ShaderRow

// The three textures that every new material samples until it gets its own: a neutral lightmap and
// neutral near and far detail textures. The App loads them at start-up and drops them at shutdown.
void LoadDefaultMaterialTextures();
void SetDefaultMaterialTextures(Texture* lightmap, Texture* nearDetail, Texture* farDetail);
void ReleaseDefaultMaterialTextures();

class Material {
public:
    static constexpr const char* DefaultLightmapFile = "data\\default\\default_lmap.jpg";
    static constexpr const char* DefaultNearDetailFile = "data\\default\\default_near_detail.jpg";
    static constexpr const char* DefaultFarDetailFile = "data\\default\\default_far_detail.jpg";

    // Black and clear, no base texture, row 0, no owner, the default lightmap and detail textures.
    Material();
    // A solid material on the software device takes a small texture of its colour as base texture.
    Material(const Color& color, Texture* base, int32_t shader, bool solid, MaterialKind kind = MaterialKind::Ordinary);

    Material(const Material&) = default;
    Material& operator=(const Material&) = default;
    ~Material() = default;

    void SetShader(int32_t row) { shader = row; }
    void SetSolidColor(bool isSolid);
    // The near detail texture; faded towards grey once, the first time a texture is used so.
    void SetDetailTexture(Texture* texture);
    // Solid: alpha below 0.95. Textured: the base texture has alpha (asking loads it). Otherwise opaque.
    bool IsTransparent() const;

    // One material block of a model file. Reading takes the colour, the base texture (a solid colour
    // when the block names none) and the shader row; kind, owner, lightmap and detail textures keep
    // what they were. False for a short block or a wrong tag, leaving the material as it was.
    bool Read(DataStream& stream);
    // Writes the block with an empty name ("shader_water" for the water shader row); false when it was not
    // written whole.
    bool Write(DataStream& stream) const;

    Color color;
    uint8_t solid = 0;
    ResourceRef<Texture> baseTexture;
    ResourceRef<Texture> lightmapTexture;
    ResourceRef<Texture> nearDetailTexture;
    ResourceRef<Texture> farDetailTexture;
    MaterialKind kind = MaterialKind::Ordinary;
    int32_t shader = 0;
    Handle owner = NullHandle;

private:
    void TakeDefaultTextures();
};
