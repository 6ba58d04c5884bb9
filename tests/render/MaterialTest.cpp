// Materials: transparency, solid colours as shared textures on the software device, counted texture
// references, the default lightmap and detail textures and the detail fade.
#include "render/Material.h"

#include "core/App.h"
#include "core/MemoryStream.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Exercises how a material picks its transparency, holds counted textures, binds itself for a draw
// and passes through a model file's block. The fixture puts grey images for the three default
// textures into the reader and then loads them, so the load finds its files and tests can look the
// textures up by name. Tests add further images to the same reader before asking for a texture.
// Draw order is checked through the device's list of calls, and file blocks travel through memory
// streams.
class MaterialTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        for (const char* file :
             {Material::DefaultLightmapFile, Material::DefaultNearDetailFile, Material::DefaultFarDetailFile}) {
            reader.AddImage(file, Platform::Image(4, 4, 0xFF808080));
        }
        LoadDefaultMaterialTextures();
    }
};

struct AlphaCase {
    float alpha;
    bool transparent;
};

// Runs the solid-colour check once for each alpha, on top of the fixture's loaded default
// textures.
class MaterialAlpha : public MaterialTest, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(MaterialAlpha, SolidMaterialsAreTransparentBelow95Percent) {
    Material material(Color(1, 0, 0, GetParam().alpha), nullptr, ShaderRow::Model, true);
    EXPECT_EQ(material.IsTransparent(), GetParam().transparent);
}

// The first two cases pin the limit: 0.949 is transparent while 0.95 itself already counts as
// opaque, so the comparison is strict.
INSTANTIATE_TEST_SUITE_P(Cases, MaterialAlpha,
                         ::testing::Values(AlphaCase{0.949f, true}, AlphaCase{0.95f, false}, AlphaCase{1.0f, false},
                                           AlphaCase{0.0f, true}));

// With a base texture the texture's alpha decides: glass at 0x80 is transparent under an opaque
// colour, and brick at 0xFF stays opaque under alpha 0.1. With neither a texture nor the solid
// flag, the colour's alpha is ignored too.
TEST_F(MaterialTest, TexturedMaterialsFollowTheirBaseTexture) {
    reader.AddImage("data\\glass.tga", Platform::Image(4, 4, 0x80FFFFFF));
    reader.AddImage("data\\brick.jpg", Platform::Image(4, 4, 0xFF884422));
    EXPECT_TRUE(Material(Color(1, 1, 1, 1), GetTexture("data\\glass.tga", false), 0, false).IsTransparent());
    EXPECT_FALSE(Material(Color(1, 1, 1, 0.1f), GetTexture("data\\brick.jpg", false), 0, false).IsTransparent());
    EXPECT_FALSE(Material(Color(1, 1, 1, 0.1f), nullptr, 0, false).IsTransparent());
}

TEST_F(MaterialTest, SoftwareDeviceSharesOneTextureForEachSolidColour) {
    // Set before the materials are made, since building a solid material on a software device is
    // what creates the shared texture.
    device->software = true;
    Material first(Color(0.5f, 0.5f, 0.5f, 1.0f), nullptr, 0, true);
    Material second(Color(0.5f, 0.5f, 0.5f, 1.0f), nullptr, 0, true);
    // The name holds the colour as alpha, red, green and blue in hex. Channels are cut down, not
    // rounded: 0.5 * 255 = 127.5 gives 7F.
    Texture* grey = FindTexture("$TEMP$_FF7F7F7F");
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(first.baseTexture.Get(), grey);
    EXPECT_EQ(second.baseTexture.Get(), grey);
    // The library, the reference that keeps it from aging, and the two materials.
    EXPECT_EQ(grey->GetRefCount(), 4);
    EXPECT_EQ(grey->GetImage()->GetLevel(0)->GetPixel(3, 3), 0xFF7F7F7Fu);
    EXPECT_FALSE(grey->HasAlpha());

    // Alpha is part of the name, so a half transparent red gets a texture of its own, and that one
    // reports alpha.
    Material half(Color(1.0f, 0.0f, 0.0f, 0.5f), nullptr, 0, true);
    Texture* red = FindTexture("$TEMP$_7FFF0000");
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->HasAlpha());
}

TEST_F(MaterialTest, HardwareDeviceKeepsTheBaseTextureOfSolidMaterials) {
    reader.AddImage("data\\wood.jpg", Platform::Image(4, 4, 0xFF884422));
    Texture* wood = GetTexture("data\\wood.jpg", false);
    Material material(Color(0.2f, 0.4f, 0.6f, 1.0f), wood, 0, false);
    // Without the software flag, turning a material solid only sets the flag; the base texture
    // stays held.
    material.SetSolidColor(true);
    EXPECT_EQ(material.baseTexture.Get(), wood);
    EXPECT_EQ(material.solid, 1);
}

TEST_F(MaterialTest, CopiesHoldTheirOwnReferences) {
    reader.AddImage("data\\stone.jpg", Platform::Image(4, 4, 0xFF777777));
    Texture* stone = GetTexture("data\\stone.jpg", false);
    Texture* lightmap = FindTexture(Material::DefaultLightmapFile);
    Material original(Color(1, 1, 1, 1), stone, 0, false);
    // Counted after the original exists, so the later differences come from the copies alone.
    int32_t stoneCount = stone->GetRefCount();
    int32_t lightmapCount = lightmap->GetRefCount();
    {
        Material copy(original);
        Material assigned;
        assigned = original;
        // One reference for the copy constructor and one for the assignment.
        EXPECT_EQ(stone->GetRefCount(), stoneCount + 2);
        // Self-assignment must leave the count alone; a reference lost or gained here would show
        // in the next check.
        assigned = assigned;
        EXPECT_EQ(stone->GetRefCount(), stoneCount + 2);
    }
    // Both copies have left their scope, so their references must be given back.
    EXPECT_EQ(stone->GetRefCount(), stoneCount);
    EXPECT_EQ(lightmap->GetRefCount(), lightmapCount);
}

// A control that writes its call into the device's own list, so that one comparison checks its
// place among the device calls.
class PreparingOwner : public Control {
public:
    PreparingOwner(Handle handle, TestDevice* testDevice) : Control(handle.Index, handle.Magic), device(testDevice) {}
    void PrepareMaterial(RenderContext*, Material* material) override {
        device->Record("PrepareMaterial " + std::to_string(material->shader));
    }

private:
    TestDevice* device;
};

TEST_F(MaterialTest, DrawingBindsTheDefaultsTheRowAndTheOwner) {
    App& app = App::Get();
    Handle handle = app.AllocHandle();
    PreparingOwner owner(handle, device.get());
    // The material stores only a handle, so the draw can reach the owner only once the table holds
    // it under that handle.
    app.GetControlTable().Store(handle, &owner);

    Material material(Color(1, 1, 1, 1), nullptr, ShaderRow::Water, false, MaterialKind::Water);
    material.owner = handle;
    // Room for three vertices of 32 bytes, eight floats each; the index buffer's 6 bytes hold one
    // triangle of 16-bit indices.
    VertexBuffer vertices(32 * 3, 0, VertexFormatMesh, MemoryPool::Managed);
    IndexBuffer indices(6, 0, MemoryPool::Managed);
    RenderContext context{Transform(), Matrix()};
    // Drops whatever was recorded while setting up, so the list holds this draw alone.
    device->calls.clear();
    context.DrawMesh(material, &vertices, &indices, 3, 1, nullptr, nullptr);
    EXPECT_EQ(device->boundTextures[1], FindTexture(Material::DefaultLightmapFile));
    EXPECT_EQ(device->boundTextures[2], FindTexture(Material::DefaultNearDetailFile));
    EXPECT_EQ(device->boundTextures[3], FindTexture(Material::DefaultFarDetailFile));
    // A mesh without colour and lightmap streams sets both to none, so that it draws with no other mesh's.
    EXPECT_EQ(device->calls,
              (std::vector<std::string>{"SetVertexStream", "SetColorStream", "SetLightmapUVStream", "SetIndices",
                                        "SetMaterial", "SelectShader 9", "PrepareMaterial 9", "DrawIndexed 3 1"}));

    // Once the owner is gone the draw goes ahead without it.
    app.GetControlTable().ClearEntry(&owner);
    // The material still carries the old handle here, which no longer leads to a control.
    device->calls.clear();
    context.DrawMeshStrip(material, &vertices, &indices, 3, 1, &vertices, &vertices);
    EXPECT_EQ(device->calls,
              (std::vector<std::string>{"SetVertexStream", "SetColorStream", "SetLightmapUVStream", "SetIndices",
                                        "SetMaterial", "SelectShader 9", "DrawIndexedStrip 3 1"}));
}

TEST_F(MaterialTest, DetailTexturesAreFadedOnce) {
    reader.AddImage("data\\grain.jpg", Platform::Image(16, 16, 0xFF000000));
    Texture* grain = GetTexture("data\\grain.jpg", false);
    Material material;
    material.SetDetailTexture(grain);
    EXPECT_EQ(material.nearDetailTexture.Get(), grain);
    // The flag on the texture, not on the material, marks the fade as done, so it holds for every
    // material sharing the texture.
    EXPECT_NE(grain->GetFlags() & TextureMipContrastFaded, 0);
    uint32_t faded = grain->GetImage()->GetLevel(0)->GetPixel(0, 0);
    EXPECT_NE(faded, 0xFF000000u);
    Material other;
    other.SetDetailTexture(grain);
    // Another fade would start from the already faded pixel and change it again.
    EXPECT_EQ(grain->GetImage()->GetLevel(0)->GetPixel(0, 0), faded);
    other.SetDetailTexture(nullptr);
    EXPECT_EQ(other.nearDetailTexture.Get(), nullptr);
}

// Builds a valid block in memory. The block is zeroed first so that unset bytes are defined; both
// strings must fit their arrays with the terminator.
MaterialBlock Block(const char* name, const char* texture, float alpha = 1.0f) {
    MaterialBlock block;
    std::memset(&block, 0, sizeof block);
    block.tag = MaterialBlock::Tag;
    std::strcpy(block.name, name);
    std::strcpy(block.textureName, texture);
    // Quarters are exact in binary, so the colour read back can be compared for equality.
    block.red = 0.25f;
    block.green = 0.5f;
    block.blue = 0.75f;
    block.alpha = alpha;
    return block;
}

// A size below the full block cuts its end off, which imitates a file that stops short.
bool ReadBlock(Material& material, const MaterialBlock& block, uint32_t size = sizeof(MaterialBlock)) {
    MemoryStream stream;
    stream.SetData(&block, size);
    return material.Read(stream);
}

struct ShaderNameCase {
    const char* name;
    int32_t row;
};

class MaterialShaderNames : public MaterialTest, public ::testing::WithParamInterface<ShaderNameCase> {};

// The text after the marker must be exactly "water", in either case: "pond_shader_WATER" gives row
// 9, "shader_waterfall" has letters left over and "water" lacks the marker, so both give 0.
TEST_P(MaterialShaderNames, OnlyWaterAfterTheMarkerPicksTheWaterRow) {
    Material material;
    // Starts from a row that no case expects, so a result of 0 proves that reading resets the row.
    material.SetShader(5);
    ASSERT_TRUE(ReadBlock(material, Block(GetParam().name, "")));
    EXPECT_EQ(material.shader, GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaterialShaderNames,
                         ::testing::Values(ShaderNameCase{"pond_shader_WATER", 9}, ShaderNameCase{"Shader_water", 9},
                                           ShaderNameCase{"shader_waterfall", 0}, ShaderNameCase{"water", 0},
                                           ShaderNameCase{"", 0}));

TEST_F(MaterialTest, ModelFileBlocksNameTheBaseTextureOrAColour) {
    reader.AddImage("data\\plants\\leaf.tga", Platform::Image(4, 4, 0xFF00FF00));
    Material textured;
    ASSERT_TRUE(ReadBlock(textured, Block("leaves", "data\\plants\\leaf.tga")));
    EXPECT_EQ(textured.baseTexture.Get(), FindTexture("data\\plants\\leaf.tga"));
    EXPECT_EQ(textured.solid, 0);
    EXPECT_EQ(textured.color, Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(textured.lightmapTexture.Get(), FindTexture(Material::DefaultLightmapFile));

    // An empty texture name makes the material solid; its alpha of 0.5 then lies below the 0.95
    // limit.
    Material solid;
    ASSERT_TRUE(ReadBlock(solid, Block("paint", "", 0.5f)));
    EXPECT_EQ(solid.solid, 1);
    EXPECT_EQ(solid.baseTexture.Get(), nullptr);
    EXPECT_TRUE(solid.IsTransparent());

    // Starts with values the blocks do not carry, so a failed read that had changed the row or
    // colour would be noticed.
    Material untouched(Color(1, 0, 0, 1), nullptr, 3, false);
    MaterialBlock wrongTag = Block("x", "");
    wrongTag.tag = 0x22222222;
    EXPECT_FALSE(ReadBlock(untouched, wrongTag));
    // One byte short of a block is already refused.
    EXPECT_FALSE(ReadBlock(untouched, Block("x", ""), sizeof(MaterialBlock) - 1));
    EXPECT_EQ(untouched.shader, 3);
    EXPECT_EQ(untouched.color, Color(1, 0, 0, 1));
}

TEST_F(MaterialTest, WrittenBlocksReadBack) {
    reader.AddImage("data\\bark.jpg", Platform::Image(4, 4, 0xFF553311));
    Material original(Color(0.1f, 0.2f, 0.3f, 0.4f), GetTexture("data\\bark.jpg", false), ShaderRow::Water, false);
    MemoryStream stream;
    stream.SetSize(sizeof(MaterialBlock));
    ASSERT_TRUE(original.Write(stream));
    // Points into the stream's own memory, so the second write further down is seen through the
    // same pointer.
    const auto* block = reinterpret_cast<const MaterialBlock*>(stream.Data());
    EXPECT_EQ(block->tag, MaterialBlock::Tag);
    EXPECT_STREQ(block->name, "shader_water");
    EXPECT_STREQ(block->textureName, "data\\bark.jpg");

    // Writing moved the position past the block; reading has to start at its beginning again.
    stream.Seek(0);
    Material copy;
    ASSERT_TRUE(copy.Read(stream));
    EXPECT_EQ(copy.baseTexture.Get(), original.baseTexture.Get());
    EXPECT_EQ(copy.color, original.color);
    // The name is not kept, but a water material writes one that reads back with the water row.
    EXPECT_EQ(copy.shader, ShaderRow::Water);

    Material plain(Color(1, 1, 1, 1), nullptr, ShaderRow::EnvironmentModel, true);
    // Overwrites the first block, so the empty name also shows that the earlier "shader_water" is
    // not left behind.
    stream.Seek(0);
    ASSERT_TRUE(plain.Write(stream));
    EXPECT_STREQ(block->name, "");
}

} // namespace
