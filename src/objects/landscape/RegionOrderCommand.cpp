/*
 * The constructor works out a complete renumbering of the scene's patches, stores it as entries of
 * handle, old and new priority, and sets the new priorities as it goes. Apply then replays either
 * column of those entries and sorts the render list, which the constructor leaves unsorted.
 * RunRegionOrderCommand drops a command without entries, so the undo stack receives only real
 * changes.
 */
#include "objects/landscape/RegionOrderCommand.h"

#include "core/App.h"
#include "document/GroundPriorities.h"
#include "document/SceneHost.h"
#include "document/SceneObjectList.h"
#include "document/SceneQueries.h"
#include "objects/landscape/LandscapeLocal.h"
#include "objects/landscape/Region.h"

#include <algorithm>

RegionOrderCommand::RegionOrderCommand(int32_t commandId) : Command(commandId) {
    std::vector<Region*> regions;
    size_t selected = 0;
    SceneObjectIterator it;
    while (Object* object = it.NextRegion()) {
        regions.push_back(static_cast<Region*>(object));
        selected += object->IsSelected() ? 1 : 0;
    }
    if (selected == 0 || selected == regions.size()) {
        return;
    }
    std::stable_sort(regions.begin(), regions.end(),
                     [](const Region* a, const Region* b) { return a->GetRenderPriority() < b->GetRenderPriority(); });
    std::vector<Region*> order;
    const bool toBottom = commandId == CommandIds::SendToBottom;
    // Two passes over the sorted patches: sending to the bottom takes the selected ones first, any
    // other id takes them last. With A, B, C in order and B selected, bringing to the top gives A,
    // C, B.
    for (bool takeSelected : {toBottom, !toBottom}) {
        for (Region* region : regions) {
            if (region->IsSelected() == takeSelected) {
                order.push_back(region);
            }
        }
    }
    // Starts one below because the loop increments before use, so the first patch gets FirstRegion
    // itself.
    uint32_t counter = GroundPriority::FirstRegion - 1;
    bool changed = false;
    for (Region* region : order) {
        const uint32_t old = region->GetRenderPriority();
        region->SetRenderPriority(++counter);
        entries.push_back({region->GetHandle(), old, counter});
        changed = changed || old != counter;
    }
    if (!changed) {
        entries.clear();
    }
}

void RegionOrderCommand::Apply(bool newPriorities) {
    for (const Entry& entry : entries) {
        // Handles are resolved afresh each time, and one that yields no region is skipped.
        Object* object = ResolveObjectHandle<Object>(entry.handle);
        if (object != nullptr && object->IsKindOf(ClassIds::Region)) {
            static_cast<Region*>(object)->SetRenderPriority(newPriorities ? entry.newPriority : entry.oldPriority);
        }
    }
    if (SceneHost* host = GetSceneHost()) {
        host->GetObjectList().SortRenderList();
    }
}

void RegionOrderCommand::Do() { Apply(true); }

void RegionOrderCommand::Undo() { Apply(false); }

bool RunRegionOrderCommand(int32_t commandId) {
    if (GetSceneHost() == nullptr || Landscape::InWalkthrough()) {
        return false;
    }
    auto command = std::make_unique<RegionOrderCommand>(commandId);
    if (command->IsEmpty()) {
        return false;
    }
    App::Get().PushCommand(std::move(command));
    return true;
}
