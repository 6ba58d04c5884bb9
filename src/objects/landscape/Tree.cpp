// Trees and shrubs: placed models with the plants' foliage set-up and wind sway.
#include "objects/landscape/Tree.h"

#include "document/DefaultPropTables.h"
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

void Tree::GetProps(Props& list) { Plant::ModelClassRows(*this, list, Label, ModelFolder); }

Props& Tree::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

void Tree::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    if (!table.IsEmpty()) {
        return;
    }
    Plant::BuildModelClassTable(table, Label, DefaultModel, ModelFolder);
    DefaultPropTableRegistry::Get().Register(ClassId, &table);
}
