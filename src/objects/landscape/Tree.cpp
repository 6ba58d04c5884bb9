// Trees and shrubs: placed models with the plants' foliage set-up and wind sway.
#include "objects/landscape/Tree.h"

#include "document/PropertyTable.h"
#include "objects/landscape/Plant.h"

namespace {

ClassInfoOf<Tree> s_treeClass;

} // namespace

ClassInfo& Tree::GetClassInfo() { return s_treeClass; }

void Tree::Create(const std::string& path, const Vec3& position, float newElevation) {
    SetPlacement(path, position, Vec3(), Vec3(), newElevation, false, true);
}

void Tree::SetModel(const std::string& path) {
    Accessory::SetModel(path);
    Plant::PrepareFoliage(model.Get());
}

void Tree::RefreshModel() { Plant::RefreshSway(model.Get()); }

const PropertyTable<Accessory>& Tree::GetPropertyTable() {
    static const PropertyTable<Accessory> s_table = PlacedModelTable(DefaultModel, ModelFolder);
    return s_table;
}

// Trees take the plants' title row.
PropertyObject::PanelTitle Tree::GetTitle() { return {Plant::PropTitle, Label}; }
