// The table of live engine objects: it hands out handles, resolves them, and deletes controls either
// at once or, for controls that others may still be using this frame, in the next frame's flush.
// The table owns the controls it holds; a control whose storage is not the table's (one a test keeps on
// its stack) is taken out with ClearEntry before the table would delete it.
#pragma once

#include "core/Control.h"
#include "core/Forward.h"
#include "core/Handle.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ControlTable {
public:
    ControlTable() = default;
    ~ControlTable();

    ControlTable(const ControlTable&) = delete;
    ControlTable& operator=(const ControlTable&) = delete;

    // A fresh handle: the most recently freed entry, else a new one at the end, with the next stamp.
    // The entry stays empty until Store, so the handle does not resolve while the control is built.
    Handle AllocHandle();
    void Store(Handle handle, Control* control);

    // A new control of a class, by id or by name (without regard to case), stored under a fresh handle.
    // Null when the class makes no controls.
    Control* Create(int32_t classId);
    Control* CreateByName(const char* className);

    // The live control a handle names, or null.
    Control* Resolve(Handle handle) const {
        if (static_cast<uint32_t>(handle.Index) >= entries.size()) {
            return nullptr;
        }
        Control* control = entries[static_cast<size_t>(handle.Index)];
        if (control == nullptr || control->Index != handle.Index || control->Magic != handle.Magic) {
            return nullptr;
        }
        return control;
    }

    // Queues a control for deletion in the next flush; every handle to it stops resolving at once.
    // A control that is already queued is not queued again.
    void Delete(Control* control);
    // Frees the entry and deletes the control at once, for controls nobody else refers to.
    void Destroy(Control* control);
    // Deletes the queued controls, including those queued by destructors during the pass.
    void FlushDeletes();
    // Queues every control still in the table and flushes; returns how many were still alive.
    int32_t DeleteAll();

    // Empties the entry of a control without deleting it, for a control whose storage is not the
    // table's.
    void ClearEntry(Control* control);

    int32_t GetEntryCount() const { return static_cast<int32_t>(entries.size()); }
    int32_t GetLiveCount() const;
    size_t GetQueuedCount() const { return deleteQueue.size(); }

private:
    void FreeEntry(const Control* control);

    std::vector<Control*> entries;
    std::vector<int32_t> freeList;
    std::vector<Control*> deleteQueue;
    uint32_t magicCounter = 1;
};
