// Which objects of a list a ray can reach, so that a ray query asks only those instead of every object.
// Each object is held by what a ray can hit of it (Object::GetPickReach): the ones a ray may hit anywhere
// are asked by every ray, the ones that give a box sit in a grid over the ground plane and are asked only
// by rays that pass through their cells and their box, and the ones no ray hits are never asked. Beside
// that, a ray that tests no ordinary objects is shown only the terrain and the water its flags let in.
// The objects come back in the list's order, so that a query that stops at its first hit stops at the
// same object as a walk over the whole list. Objects tell the index when their box may have changed; it
// takes the new box before the next ray.
#pragma once

#include "document/Forward.h"
#include "geometry/BoundingBox.h"

#include <cstdint>
#include <vector>

enum class PickReach : int32_t;

class SceneRayIndex {
public:
    SceneRayIndex() = default;
    // Lets go of every object still held.
    ~SceneRayIndex();
    SceneRayIndex(const SceneRayIndex&) = delete;
    SceneRayIndex& operator=(const SceneRayIndex&) = delete;

    // An object listed once more (a list may hold one twice) is held until it has been erased as often.
    void Insert(Object* object);
    void Erase(Object* object);
    // The object is going: it is let go however often it was listed.
    void Drop(Object* object);
    void EraseAll();
    // The object's answer or its box may have changed: it is asked again before the next ray.
    void MarkChanged(Object* object);

    // Replaces the contents of out with the objects the ray can reach, ordered as their list orders them
    // (ascending list order, the newest first among equal orders). False, with out empty, for a ray the
    // index does not answer, which asks every object: a selection pick (it may hit an object by its
    // rectangle on the screen) or a ray with an end that is no number.
    bool Collect(const RayQuery& query, std::vector<Object*>& out);

    // For tests: how many objects are held, and how many of them sit in the grid.
    int32_t GetCount() const { return count; }
    int32_t GetGriddedCount() const { return gridded; }

private:
    enum class Place : uint8_t { Pending, Always, Grid, Never };

    struct Entry {
        Object* object = nullptr; // null for a free slot
        int32_t listed = 0;
        uint32_t listOrder = 0;
        uint64_t stamp = 0;
        bool terrain = false;
        bool water = false;
        // Held by another index: every ray asks it, since its changes are told to the other index.
        bool foreign = false;
        bool changed = false;
        Place place = Place::Pending;
        BoundingBox box;
        int32_t column0 = 0, row0 = 0, column1 = -1, row1 = -1;
        // The box reaches out of the grid's extent (and sits in its outer cells).
        bool outside = false;
        // The number of the last query that took the entry, so that no query takes it twice.
        uint32_t visit = 0;
        // Its position in the always-asked list while it is there.
        int32_t alwaysAt = -1;
    };

    struct Grid {
        double x0 = 0.0;
        double z0 = 0.0;
        double cell = 1.0;
        int32_t columns = 0;
        int32_t rows = 0;
        std::vector<std::vector<int32_t>> cells;
        // Boxes placed since the grid was made, and those reaching out of its extent.
        int32_t builtFor = 0;
        int32_t outside = 0;
    };

    int32_t SlotOf(Object* object) const;
    void Forget(int32_t slot);
    void Refresh();
    // Takes only the new boxes of the terrain and the water, for a ray that asks no other object.
    void RefreshGround();
    // Asks the changed entries of the list for their boxes again, and empties the list.
    void TakeChanged(std::vector<int32_t>& changed);
    void Unplace(int32_t slot);
    void Put(int32_t slot, PickReach reach, const BoundingBox& box);
    void PutAlways(int32_t slot);
    void AddToGrid(int32_t slot);
    void RemoveFromGrid(int32_t slot);
    void RebuildGrid();
    int32_t ColumnOf(double x) const;
    int32_t RowOf(double z) const;
    void Take(int32_t slot, const RayQuery& query);
    void WalkCells(const RayQuery& query);

    std::vector<Entry> entries;
    std::vector<int32_t> freeSlots;
    std::vector<int32_t> changedSlots;
    // The terrain's and the water's among them, for the rays that ask only the ground.
    std::vector<int32_t> changedGroundSlots;
    std::vector<int32_t> alwaysSlots;
    std::vector<int32_t> terrainSlots;
    std::vector<int32_t> waterSlots;
    std::vector<int32_t> taken;
    Grid grid;
    bool gridStale = true;
    int32_t count = 0;
    int32_t gridded = 0;
    int32_t foreignCount = 0;
    uint32_t visitNumber = 0;
};
