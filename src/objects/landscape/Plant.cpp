// Plants, and what plants and trees share: foliage set-up, wind sway and the rows of their panels.
#include "objects/landscape/Plant.h"

#include "document/ModelIterators.h"
#include "document/PropertyTable.h"
#include "document/RayQuery.h"
#include "objects/landscape/LandscapeLocal.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/TextureLibrary.h"

using namespace Landscape;

namespace {

ClassInfoOf<Plant> s_plantClass;

// Adds the bits to the node and everything below it, leaving flags that are already set as they
// are.
void MarkNodes(ModelNode& node, uint32_t bits) {
    node.SetFlags(node.GetFlags() | bits);
    for (const auto& child : node.GetChildren()) {
        MarkNodes(*child, bits);
    }
}

} // namespace

Plant::Plant(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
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
    // Fetched once and shared by all the meshes of the model.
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
    // A missing device counts as one that can sway, whereas missing settings count as no wind.
    const bool sways = (device == nullptr || !device->IsSoftware()) && settings != nullptr && settings->windAmt != 0;
    foliage->SetDynamic(sways, true);
}

void Plant::SetModel(const std::string& path) {
    // The base class loads the model first, since everything below works on its meshes and nodes.
    // If that leaves no model, there is nothing to prepare.
    Accessory::SetModel(path);
    if (!model) {
        return;
    }
    PrepareFoliage(model.Get());
    // Corona rays pass through a plant: it never hides a lamp's glow.
    MarkNodes(model->GetRoot(), ModelNodeFlags::NotCoronaPickable);
    // Set on every load whatever the wind; RefreshSway later decides again from the device and the
    // settings.
    model->SetDynamic(true, true);
}

float Plant::GetGroundHeight(bool withWater) {
    (void)withWater;
    // The caller's choice is overridden with true, so that a caller asking for dry ground still
    // gets the water's surface.
    return Accessory::GetGroundHeight(true);
}

void Plant::RayPick(RayQuery& query) {
    if (query.callerWord == RayCaller::Selection) {
        Accessory::RayPick(query);
    }
}

const PropertyTable<Accessory>& Plant::GetPropertyTable() {
    // Built on the first call and shared by all plants afterwards.
    static const PropertyTable<Accessory> s_table = PlacedModelTable(DefaultModel, ModelFolder);
    return s_table;
}
