// The scene's ray index: where each object is held, the grid over the ground plane and the walk of a ray
// through its cells.
#include "document/SceneRayIndex.h"

#include "document/ClassIds.h"
#include "document/Object.h"
#include "document/RayQuery.h"

#include <algorithm>
#include <cmath>

namespace {

// A box over more cells than this is asked by every ray instead, rather than filling the grid.
constexpr int64_t MostCellsOfABox = 256;
// The grid's side, in cells, at most.
constexpr int32_t LongestGridSide = 1024;
// The grid is made again once it holds this many more boxes than it was made for, or this many reach out
// of its extent, so that cells stay small for the boxes they hold.
constexpr int32_t GrowthAllowance = 64;
constexpr int32_t OutsideAllowance = 16;

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsUsableBox(const BoundingBox& box) { return IsFinite(box.min) && IsFinite(box.max) && box.IsValid(); }

void EraseValue(std::vector<int32_t>& list, int32_t value) {
    const auto found = std::find(list.begin(), list.end(), value);
    if (found != list.end()) {
        *found = list.back();
        list.pop_back();
    }
}

} // namespace

SceneRayIndex::~SceneRayIndex() { EraseAll(); }

void SceneRayIndex::EraseAll() {
    for (Entry& entry : entries) {
        if (entry.object != nullptr && !entry.foreign) {
            entry.object->rayIndex = nullptr;
            entry.object->rayIndexSlot = -1;
        }
    }
    entries.clear();
    freeSlots.clear();
    changedSlots.clear();
    changedGroundSlots.clear();
    alwaysSlots.clear();
    terrainSlots.clear();
    waterSlots.clear();
    grid = Grid();
    gridStale = true;
    count = 0;
    gridded = 0;
    foreignCount = 0;
}

int32_t SceneRayIndex::SlotOf(Object* object) const {
    if (object->rayIndex == this) {
        return object->rayIndexSlot;
    }
    // Only an object that another index holds can be here without knowing it.
    if (object->rayIndex == nullptr || foreignCount == 0) {
        return -1;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].object == object && entries[i].foreign) {
            return int32_t(i);
        }
    }
    return -1;
}

void SceneRayIndex::Insert(Object* object) {
    if (object == nullptr) {
        return;
    }
    if (const int32_t held = SlotOf(object); held >= 0) {
        ++entries[size_t(held)].listed;
        return;
    }
    int32_t slot = 0;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = int32_t(entries.size());
        entries.emplace_back();
    }
    Entry& entry = entries[size_t(slot)];
    entry = Entry();
    entry.object = object;
    entry.listed = 1;
    entry.listOrder = object->GetListOrder();
    entry.stamp = object->GetListStamp();
    entry.terrain = object->IsTerrain();
    entry.water = object->IsKindOf(ClassIds::Pond) || object->IsKindOf(ClassIds::Stream);
    entry.foreign = object->rayIndex != nullptr;
    if (entry.foreign) {
        ++foreignCount;
    } else {
        object->rayIndex = this;
        object->rayIndexSlot = slot;
    }
    if (entry.terrain) {
        terrainSlots.push_back(slot);
    }
    if (entry.water) {
        waterSlots.push_back(slot);
    }
    entry.changed = true;
    changedSlots.push_back(slot);
    if (entry.terrain || entry.water) {
        changedGroundSlots.push_back(slot);
    }
    ++count;
}

void SceneRayIndex::Erase(Object* object) {
    if (object == nullptr) {
        return;
    }
    const int32_t slot = SlotOf(object);
    if (slot >= 0 && --entries[size_t(slot)].listed <= 0) {
        Forget(slot);
    }
}

void SceneRayIndex::Drop(Object* object) {
    if (object == nullptr) {
        return;
    }
    if (const int32_t slot = SlotOf(object); slot >= 0) {
        Forget(slot);
    }
}

void SceneRayIndex::Forget(int32_t slot) {
    Unplace(slot);
    Entry& entry = entries[size_t(slot)];
    if (entry.terrain) {
        EraseValue(terrainSlots, slot);
    }
    if (entry.water) {
        EraseValue(waterSlots, slot);
    }
    if (entry.foreign) {
        --foreignCount;
    } else {
        entry.object->rayIndex = nullptr;
        entry.object->rayIndexSlot = -1;
    }
    entry = Entry();
    freeSlots.push_back(slot);
    --count;
}

void SceneRayIndex::MarkChanged(Object* object) {
    const int32_t slot = object != nullptr ? SlotOf(object) : -1;
    if (slot < 0) {
        return;
    }
    Entry& entry = entries[size_t(slot)];
    if (!entry.changed) {
        entry.changed = true;
        changedSlots.push_back(slot);
        if (entry.terrain || entry.water) {
            changedGroundSlots.push_back(slot);
        }
    }
}

void SceneRayIndex::TakeChanged(std::vector<int32_t>& changed) {
    // Asking an object may make it tell of a change again (a model loaded on first use); such a change is
    // taken in the next pass, and an object that keeps changing is asked by every ray for now.
    constexpr int Passes = 4;
    for (int pass = 0; pass < Passes && !changed.empty(); ++pass) {
        std::vector<int32_t> slots;
        slots.swap(changed);
        for (const int32_t slot : slots) {
            Entry& entry = entries[size_t(slot)];
            if (entry.object == nullptr || !entry.changed) {
                continue;
            }
            entry.changed = false;
            BoundingBox box;
            const PickReach reach = entry.foreign ? PickReach::Anywhere : entry.object->GetPickReach(box);
            Put(slot, reach, box);
        }
    }
    for (const int32_t slot : changed) {
        if (entries[size_t(slot)].object != nullptr) {
            Put(slot, PickReach::Anywhere, BoundingBox());
        }
    }
}

void SceneRayIndex::RefreshGround() {
    // The objects that stand on the ground ask the ground under them one after the other as they move:
    // the boxes of the others wait for a ray that can meet them. The terrain and the water are taken as a
    // whole refresh takes them; they stay listed among all the changed ones, which then pass them by.
    TakeChanged(changedGroundSlots);
}

void SceneRayIndex::Refresh() {
    TakeChanged(changedSlots);
    // The ground's entries still changed are among these few.
    changedGroundSlots.clear();
    for (const int32_t slot : changedSlots) {
        const Entry& entry = entries[size_t(slot)];
        if (entry.object != nullptr && (entry.terrain || entry.water)) {
            changedGroundSlots.push_back(slot);
        }
    }
}

void SceneRayIndex::Unplace(int32_t slot) {
    Entry& entry = entries[size_t(slot)];
    switch (entry.place) {
    case Place::Always: {
        const int32_t at = entry.alwaysAt;
        const int32_t moved = alwaysSlots.back();
        alwaysSlots[size_t(at)] = moved;
        entries[size_t(moved)].alwaysAt = at;
        alwaysSlots.pop_back();
        entry.alwaysAt = -1;
        break;
    }
    case Place::Grid:
        RemoveFromGrid(slot);
        --gridded;
        break;
    case Place::Pending:
    case Place::Never:
        break;
    }
    entry.place = Place::Pending;
}

void SceneRayIndex::PutAlways(int32_t slot) {
    Entry& entry = entries[size_t(slot)];
    entry.place = Place::Always;
    entry.alwaysAt = int32_t(alwaysSlots.size());
    alwaysSlots.push_back(slot);
}

void SceneRayIndex::Put(int32_t slot, PickReach reach, const BoundingBox& box) {
    Unplace(slot);
    Entry& entry = entries[size_t(slot)];
    if (reach == PickReach::Nowhere) {
        entry.place = Place::Never;
        return;
    }
    // A box the grid cannot place is no box: every ray asks the object.
    if (reach != PickReach::Within || !IsUsableBox(box)) {
        PutAlways(slot);
        return;
    }
    entry.place = Place::Grid;
    entry.box = box;
    ++gridded;
    if (!gridStale) {
        AddToGrid(slot);
    }
}

int32_t SceneRayIndex::ColumnOf(double x) const {
    const double at = (x - grid.x0) / grid.cell;
    if (!(at >= 0.0)) {
        return 0;
    }
    return at >= double(grid.columns) ? grid.columns - 1 : int32_t(at);
}

int32_t SceneRayIndex::RowOf(double z) const {
    const double at = (z - grid.z0) / grid.cell;
    if (!(at >= 0.0)) {
        return 0;
    }
    return at >= double(grid.rows) ? grid.rows - 1 : int32_t(at);
}

void SceneRayIndex::AddToGrid(int32_t slot) {
    Entry& entry = entries[size_t(slot)];
    if (grid.columns == 0) {
        // The grid was made when it had nothing to hold: it is made again before the next ray.
        gridStale = true;
        return;
    }
    const int32_t column0 = ColumnOf(entry.box.min.x);
    const int32_t column1 = ColumnOf(entry.box.max.x);
    const int32_t row0 = RowOf(entry.box.min.z);
    const int32_t row1 = RowOf(entry.box.max.z);
    if (int64_t(column1 - column0 + 1) * int64_t(row1 - row0 + 1) > MostCellsOfABox) {
        entry.place = Place::Pending;
        --gridded;
        PutAlways(slot);
        return;
    }
    entry.column0 = column0;
    entry.column1 = column1;
    entry.row0 = row0;
    entry.row1 = row1;
    entry.outside = entry.box.min.x < grid.x0 || entry.box.min.z < grid.z0 ||
                    entry.box.max.x > grid.x0 + grid.cell * grid.columns ||
                    entry.box.max.z > grid.z0 + grid.cell * grid.rows;
    if (entry.outside) {
        ++grid.outside;
    }
    for (int32_t row = row0; row <= row1; ++row) {
        for (int32_t column = column0; column <= column1; ++column) {
            grid.cells[size_t(row) * size_t(grid.columns) + size_t(column)].push_back(slot);
        }
    }
}

void SceneRayIndex::RemoveFromGrid(int32_t slot) {
    Entry& entry = entries[size_t(slot)];
    if (entry.column1 < entry.column0) {
        return;
    }
    for (int32_t row = entry.row0; row <= entry.row1; ++row) {
        for (int32_t column = entry.column0; column <= entry.column1; ++column) {
            EraseValue(grid.cells[size_t(row) * size_t(grid.columns) + size_t(column)], slot);
        }
    }
    if (entry.outside) {
        --grid.outside;
    }
    entry.column0 = entry.row0 = 0;
    entry.column1 = entry.row1 = -1;
    entry.outside = false;
}

void SceneRayIndex::RebuildGrid() {
    std::vector<int32_t> boxed;
    double minX = 0.0, maxX = 0.0, minZ = 0.0, maxZ = 0.0, sizes = 0.0;
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        if (entry.object == nullptr || entry.place != Place::Grid) {
            continue;
        }
        entry.column0 = entry.row0 = 0;
        entry.column1 = entry.row1 = -1;
        entry.outside = false;
        const BoundingBox& box = entry.box;
        if (boxed.empty()) {
            minX = box.min.x;
            maxX = box.max.x;
            minZ = box.min.z;
            maxZ = box.max.z;
        }
        minX = std::min(minX, double(box.min.x));
        maxX = std::max(maxX, double(box.max.x));
        minZ = std::min(minZ, double(box.min.z));
        maxZ = std::max(maxZ, double(box.max.z));
        sizes += std::max(double(box.max.x) - box.min.x, double(box.max.z) - box.min.z);
        boxed.push_back(int32_t(i));
    }
    grid = Grid();
    gridStale = false;
    if (boxed.empty()) {
        return;
    }
    // Cells about as large as the boxes, or as the ground each box has to itself where they lie apart.
    const double width = std::max(maxX - minX, 1.0);
    const double depth = std::max(maxZ - minZ, 1.0);
    const double boxCount = double(boxed.size());
    double cell = std::max({sizes / boxCount, std::sqrt(width * depth / boxCount), 1.0});
    cell = std::max({cell, width / LongestGridSide, depth / LongestGridSide});
    grid.x0 = minX;
    grid.z0 = minZ;
    grid.cell = cell;
    grid.columns = std::clamp(int32_t(std::ceil(width / cell)), 1, LongestGridSide);
    grid.rows = std::clamp(int32_t(std::ceil(depth / cell)), 1, LongestGridSide);
    grid.cells.assign(size_t(grid.columns) * size_t(grid.rows), {});
    for (const int32_t slot : boxed) {
        AddToGrid(slot);
    }
    grid.builtFor = gridded;
}

void SceneRayIndex::Take(int32_t slot, const RayQuery& query) {
    Entry& entry = entries[size_t(slot)];
    if (entry.visit == visitNumber) {
        return;
    }
    entry.visit = visitNumber;
    // A ray that misses the box misses all the object has.
    if (entry.place == Place::Never || (entry.place == Place::Grid && !entry.box.Overlaps(query.segmentBox))) {
        return;
    }
    taken.push_back(slot);
}

bool SceneRayIndex::Collect(const RayQuery& query, std::vector<Object*>& out) {
    out.clear();
    if (query.callerWord == RayCaller::Selection || !IsFinite(query.origin) || !IsFinite(query.end)) {
        return false;
    }
    const bool objects = (query.flags & RayQueryFlags::Objects) != 0;
    if (!objects) {
        RefreshGround();
    } else {
        Refresh();
        if (gridStale || gridded > 2 * grid.builtFor + GrowthAllowance ||
            grid.outside > gridded / 4 + OutsideAllowance) {
            RebuildGrid();
        }
    }
    if (++visitNumber == 0) {
        for (Entry& entry : entries) {
            entry.visit = 0;
        }
        visitNumber = 1;
    }
    taken.clear();
    const uint32_t flags = query.flags;
    if (objects) {
        for (const int32_t slot : alwaysSlots) {
            Take(slot, query);
        }
        if (grid.columns > 0) {
            WalkCells(query);
        }
    }
    // Without the objects bit only the terrain and the water can take a ray, as RayQuery::Accept has it.
    if ((flags & RayQueryFlags::Terrain) != 0) {
        for (const int32_t slot : terrainSlots) {
            Take(slot, query);
        }
    }
    if ((flags & RayQueryFlags::Water) != 0) {
        for (const int32_t slot : waterSlots) {
            Take(slot, query);
        }
    }
    std::sort(taken.begin(), taken.end(), [this](int32_t a, int32_t b) {
        const Entry& first = entries[size_t(a)];
        const Entry& second = entries[size_t(b)];
        return first.listOrder != second.listOrder ? first.listOrder < second.listOrder : first.stamp > second.stamp;
    });
    out.reserve(taken.size());
    for (const int32_t slot : taken) {
        out.push_back(entries[size_t(slot)].object);
    }
    return true;
}

void SceneRayIndex::WalkCells(const RayQuery& query) {
    // Every cell that a point of the segment, seen from above, lies in: column by column, the stretch of
    // rows the segment crosses within the column. Each bound is widened by a little more than the rounding
    // of these sums can move it, so that no cell the segment touches is left out; a cell too many only
    // costs a box test.
    const double ax = query.origin.x, az = query.origin.z;
    const double bx = query.end.x, bz = query.end.z;
    const double largest = std::max({std::fabs(ax), std::fabs(az), std::fabs(bx), std::fabs(bz), std::fabs(grid.x0),
                                     std::fabs(grid.z0), grid.cell * std::max(grid.columns, grid.rows)});
    const double pad = grid.cell * 1e-3 + largest * 1e-5 + 1e-3;
    const double lowX = std::min(ax, bx) - pad;
    const double highX = std::max(ax, bx) + pad;
    const double lowZ = std::min(az, bz) - pad;
    const double highZ = std::max(az, bz) + pad;
    const double dx = bx - ax;
    const double dz = bz - az;
    const bool alongZ = std::fabs(dx) <= pad;
    const int32_t firstColumn = ColumnOf(lowX);
    const int32_t lastColumn = ColumnOf(highX);
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
        double fromZ = lowZ;
        double toZ = highZ;
        if (!alongZ) {
            // The segment's part over this column (the outer columns reach on without end).
            const double left = column == 0 ? lowX : std::max(lowX, grid.x0 + grid.cell * column - pad);
            const double right =
                column == grid.columns - 1 ? highX : std::min(highX, grid.x0 + grid.cell * (column + 1) + pad);
            const double t0 = std::clamp((left - ax) / dx, 0.0, 1.0);
            const double t1 = std::clamp((right - ax) / dx, 0.0, 1.0);
            const double z0 = az + dz * t0;
            const double z1 = az + dz * t1;
            fromZ = std::min(z0, z1) - pad;
            toZ = std::max(z0, z1) + pad;
        }
        const int32_t firstRow = RowOf(fromZ);
        const int32_t lastRow = RowOf(toZ);
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            for (const int32_t slot : grid.cells[size_t(row) * size_t(grid.columns) + size_t(column)]) {
                Take(slot, query);
            }
        }
    }
}
