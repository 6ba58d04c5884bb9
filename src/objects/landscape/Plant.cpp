// Plants, and what plants and trees share: foliage set-up, wind sway and the rows of their panels.
#include "objects/landscape/Plant.h"

#include "document/DefaultPropTables.h"
#include "document/ModelIterators.h"
#include "document/RayQuery.h"
#include "objects/landscape/LandscapeLocal.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/TextureLibrary.h"

using namespace Landscape;

namespace {

ClassInfoOf<Plant> s_plantClass;

void MarkNodes(ModelNode& node, uint32_t bits) {
    node.SetFlags(node.GetFlags() | bits);
    for (const auto& child : node.GetChildren()) {
        MarkNodes(*child, bits);
    }
}

} // namespace

Plant::Plant(int32_t index, uint32_t magic) : Accessory(index, magic) {
    // Plants are lit but cast no shadow.
    flags &= ~ObjectFlags::LitCaster;
}

ClassInfo& Plant::GetClassInfo() { return s_plantClass; }

void Plant::Create(const std::string& path, const Vec3& position, float newElevation) {
    SetPlacement(path, position, Vec3(), Vec3(), newElevation, false, true);
}

void Plant::PrepareFoliage(Model* foliage) {
    if (foliage == nullptr) {
        return;
    }
    Texture* detail = ::GetTexture(DetailTexture, false);
    ModelMeshIterator meshes(foliage);
    while (Mesh* mesh = meshes.Next()) {
        mesh->ReleaseLighting();
        mesh->material.SetDetailTexture(detail);
    }
    foliage->SetSortMode(MeshSortMode::Never);
}

void Plant::RefreshSway(Model* foliage) {
    if (foliage == nullptr) {
        return;
    }
    const Device* device = Device::GetCurrent();
    const Settings* settings = App::Get().GetSettings();
    const bool sways = (device == nullptr || !device->IsSoftware()) && settings != nullptr && settings->windAmt != 0;
    foliage->SetDynamic(sways, true);
}

void Plant::SetModel(const std::string& path) {
    Accessory::SetModel(path);
    if (!model) {
        return;
    }
    PrepareFoliage(model.Get());
    // Corona rays pass through a plant: it never hides a lamp's glow.
    MarkNodes(model->GetRoot(), ModelNodeFlags::NotCoronaPickable);
    model->SetDynamic(true, true);
}

float Plant::GetGroundHeight(bool withWater) {
    (void)withWater;
    return Accessory::GetGroundHeight(true);
}

void Plant::RayPick(RayQuery& query) {
    if (query.callerWord == RayCaller::Selection) {
        Accessory::RayPick(query);
    }
}

void Plant::ModelClassRows(Accessory& object, Props& list, const char* label, const char* folder) {
    if (list.IsEmpty()) {
        list.Add(Prop(PropTitle, EditTitle(label), PropType::PropTitle));
    }
    object.Accessory::GetProps(list);
    if (const int32_t at = list.Find(PropAlignToTerrain); at >= 0) {
        list.Erase(at);
    }
    if (const int32_t at = list.Find(PropModel); at >= 0) {
        list[at] = Prop(PropModel, object.GetModelPath(), PropType::PropModel, "Model", folder);
    }
}

void Plant::GetProps(Props& list) { ModelClassRows(*this, list, Label, ModelFolder); }

void Plant::BuildModelClassTable(Props& table, const char* label, const char* modelPath, const char* folder) {
    table.Add(Prop(PropTitle, AddTitle(label), PropType::PropTitle));
    Accessory::BuildDefaultProps();
    AppendRowsAfterTitle(table, Accessory::GetDefaultProps());
    if (const int32_t at = table.Find(PropAlignToTerrain); at >= 0) {
        table.Erase(at);
    }
    if (const int32_t at = table.Find(PropModel); at >= 0) {
        table[at] = Prop(PropModel, modelPath, PropType::PropModel, "Model", folder);
    }
}

Props& Plant::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

void Plant::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    if (!table.IsEmpty()) {
        return;
    }
    BuildModelClassTable(table, Label, DefaultModel, ModelFolder);
    DefaultPropTableRegistry::Get().Register(ClassId, &table);
}
