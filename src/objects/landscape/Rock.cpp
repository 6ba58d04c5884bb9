// Rocks: the rock texture on every mesh, the relative scale kept across a model change, and the size and
// rotation rows of their panel.
#include "objects/landscape/Rock.h"

#include "core/Persist.h"
#include "document/DefaultPropTables.h"
#include "document/ModelIterators.h"
#include "objects/landscape/LandscapeLocal.h"
#include "objects/landscape/Plant.h"
#include "render/Mesh.h"
#include "render/TextureLibrary.h"

using namespace Landscape;

namespace {

ClassInfoOf<Rock> s_rockClass;

Prop MaterialRow(const std::string& texture) {
    return Prop(Rock::PropMaterial, texture, PropType::PropTexture, "Material", Rock::TextureFolder);
}

void InsertAfterModelRow(Props& list, Prop row) {
    Props rebuilt;
    for (const Prop& existing : list) {
        rebuilt.Add(existing);
        if (existing.id == Accessory::PropModel) {
            rebuilt.Add(row);
        }
    }
    list = rebuilt;
}

} // namespace

Rock::Rock(int32_t index, uint32_t magic) : Accessory(index, magic), rockTexture(::GetTexture(DefaultTexture, false)) {}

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
    switch (id) {
    case PropModel: {
        // The rock keeps its scale relative to its model: a rock shown at twice its model's size shows the
        // new model at twice its size too.
        Vec3 scale;
        GetScale(scale);
        Accessory::SetProp(id, text, blob);
        if (scale.x > 1e-6f && scale.y > 1e-6f && scale.z > 1e-6f) {
            size = naturalSize.MulComponents(scale);
            UpdatePlacement();
        }
        break;
    }
    case PropMaterial:
        rockTexture = ::GetTexture(text != nullptr ? text : "", false);
        // A fresh copy of the same model, painted with the new texture; the size stays.
        SetModel(GetModelPath());
        break;
    default:
        Accessory::SetProp(id, text, blob);
        break;
    }
}

void Rock::GetPropText(int32_t id, std::string& text, Blob* blob) {
    if (id == PropMaterial) {
        text = GetRockTextureName();
        return;
    }
    Accessory::GetPropText(id, text, blob);
}

void Rock::GetProps(Props& list) {
    Plant::ModelClassRows(*this, list, Label, ModelFolder);
    InsertAfterModelRow(list, MaterialRow(GetRockTextureName()));
    list.Add(MakeFloatProp(PropWidth, UnitKind::Length, size.x, 1, 3.0f, 120.0f, "Width", 3.0f, 120.0f));
    list.Add(MakeFloatProp(PropDepth, UnitKind::Length, size.z, 1, 3.0f, 120.0f, "Depth", 3.0f, 120.0f));
    list.Add(MakeFloatProp(PropHeight, UnitKind::Length, size.y, 1, 3.0f, 120.0f, "Height", 3.0f, 120.0f));
    list.Add(MakeFloatProp(PropRotateX, UnitKind::Angle, angles.x, 1, 0.0f, 359.0f, "Rotate about X", 0.0f, 359.0f));
    list.Add(MakeFloatProp(PropRotateY, UnitKind::Angle, angles.y, 1, 0.0f, 359.0f, "Rotate about Y", 0.0f, 359.0f));
    list.Add(MakeFloatProp(PropRotateZ, UnitKind::Angle, angles.z, 1, 0.0f, 359.0f, "Rotate about Z", 0.0f, 359.0f));
    list.Add(MakeChoiceProp(PropAspect, aspect ? 1 : 0, "Scale evenly", PropType::PropCheckbox));
}

Props& Rock::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

void Rock::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    if (!table.IsEmpty()) {
        return;
    }
    Plant::BuildModelClassTable(table, Label, DefaultModel, ModelFolder);
    InsertAfterModelRow(table, MaterialRow(DefaultTexture));
    DefaultPropTableRegistry::Get().Register(ClassId, &table);
}
