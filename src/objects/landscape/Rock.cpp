// Rocks: the rock texture on every mesh, the relative scale kept across a model change, and the size and
// rotation rows of their panel.
#include "objects/landscape/Rock.h"

#include "core/Persist.h"
#include "document/ModelIterators.h"
#include "document/PropertyTable.h"
#include "objects/landscape/LandscapeLocal.h"
#include "objects/landscape/Plant.h"
#include "render/Mesh.h"
#include "render/TextureLibrary.h"

using namespace Landscape;

namespace {

ClassInfoOf<Rock> s_rockClass;

} // namespace

Rock::Rock(int32_t index, uint32_t magic)
    : PropertyClass(index, magic), rockTexture(::GetTexture(DefaultTexture, false)) {}

Rock::~Rock() { rockTexture.Release(); }

ClassInfo& Rock::GetClassInfo() { return s_rockClass; }

void Rock::Create(const std::string& path, const Vec3& position, float newElevation, const std::string& texturePath) {
    rockTexture = ::GetTexture(texturePath, false);
    SetPlacement(path, position, Vec3(), Vec3(), newElevation, false, true);
}

void Rock::SetModel(const std::string& path) {
    Accessory::SetModel(path);
    if (!model) {
        return;
    }
    Texture* detail = ::GetTexture(DetailTexture, false);
    ModelMeshIterator meshes(model.Get());
    while (Mesh* mesh = meshes.Next()) {
        mesh->material.SetDetailTexture(detail);
        mesh->material.baseTexture = rockTexture.Get();
    }
}

void Rock::Save(Persist* writer) {
    writer->WriteString("RockTex", GetRockTextureName());
    Accessory::Save(writer);
}

void Rock::Load(Persist* reader) {
    std::string texture;
    reader->ReadString("RockTex", texture, DefaultTexture);
    rockTexture = ::GetTexture(texture, false);
    Accessory::Load(reader);
}

void Rock::SetProp(int32_t id, const char* text, const Blob* blob) {
    if (id != PropModel) {
        Accessory::SetProp(id, text, blob);
        return;
    }
    // A rock shown at twice its model's size shows the new model at twice its size too.
    Vec3 scale;
    GetScale(scale);
    Accessory::SetProp(id, text, blob);
    if (scale.x > 1e-6f && scale.y > 1e-6f && scale.z > 1e-6f) {
        size = naturalSize.MulComponents(scale);
        UpdatePlacement();
    }
}

// A rock's table is the placed models' with its texture after the model, and its sizes, turns and even
// scaling shown last.
const PropertyTable<Accessory>& Rock::GetPropertyTable() {
    const auto sizeRow = [](const char* label) {
        return NumberRow(UnitKind::Length, 1, 3.0f, 120.0f, label, 3.0f, 120.0f);
    };
    const auto turnRow = [](const char* label) {
        return NumberRow(UnitKind::Angle, 1, 0.0f, 359.0f, label, 0.0f, 359.0f);
    };
    static const PropertyTable<Accessory> s_table =
        PlacedModelTable(DefaultModel, ModelFolder)
            .WithAfter(PropModel, Property<Accessory>(PropMaterial)
                                      .Row(ArtRow(PropType::PropTexture, "Material", TextureFolder))
                                      .AddValue(std::string(DefaultTexture))
                                      .Access({[](Accessory& placed) -> PropertyValue {
                                          return static_cast<Rock&>(placed).GetRockTextureName();
                                      }})
                                      // A fresh copy of the same model, painted with the new texture; the size stays.
                                      .Text(nullptr,
                                            [](Accessory& placed, const char* text, const Blob* blob) {
                                                (void)blob;
                                                Rock& rock = static_cast<Rock&>(placed);
                                                rock.rockTexture = ::GetTexture(text, false);
                                                rock.SetModel(rock.GetModelPath());
                                            }))
            .WithRowLast(PropWidth, sizeRow("Width"))
            .WithRowLast(PropDepth, sizeRow("Depth"))
            .WithRowLast(PropHeight, sizeRow("Height"))
            .WithRowLast(PropRotateX, turnRow("Rotate about X"))
            .WithRowLast(PropRotateY, turnRow("Rotate about Y"))
            .WithRowLast(PropRotateZ, turnRow("Rotate about Z"))
            .WithRowLast(PropAspect, PlainRow(PropType::PropCheckbox, "Scale evenly"));
    return s_table;
}

// Rocks take the plants' title row.
PropertyObject::PanelTitle Rock::GetTitle() { return {Plant::PropTitle, Label}; }
