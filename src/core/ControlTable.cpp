// Handle allocation, creation through the class registry and the two ways of deleting a control.
#include "core/ControlTable.h"

#include "core/App.h"
#include "core/ClassRegistry.h"

#include <algorithm>

ControlTable::~ControlTable() { DeleteAll(); }

// Each call pairs an index with a stamp that is new until the counter wraps. In a new table the
// first two handles are index 0 with stamp 1 and index 1 with stamp 2. Once entry 0 is freed, the
// next handle is index 0 with stamp 3, so Resolve rejects the old one by its stamp.
Handle ControlTable::AllocHandle() {
    Handle handle;
    if (!freeList.empty()) {
        handle.Index = freeList.back();
        freeList.pop_back();
    } else {
        handle.Index = static_cast<int32_t>(entries.size());
        entries.push_back(nullptr);
    }
    handle.Magic = magicCounter++;
    // A stamp of 0 marks a control queued for deletion, so the counter never hands it out.
    if (magicCounter == 0) {
        magicCounter = 1;
    }
    return handle;
}

void ControlTable::Store(Handle handle, Control* control) {
    // The unsigned cast turns a negative index into a huge value, so one comparison refuses both
    // ends of the range.
    if (static_cast<uint32_t>(handle.Index) >= entries.size()) {
        App::Get().Log("ControlTable::Store: index %d outside the table", handle.Index);
        return;
    }
    entries[static_cast<size_t>(handle.Index)] = control;
}

Control* ControlTable::Create(int32_t classId) {
    Handle handle = AllocHandle();
    Control* control = ClassRegistry::Get().Create(classId, handle.Index, handle.Magic);
    Store(handle, control);
    return control;
}

Control* ControlTable::CreateByName(const char* className) {
    Handle handle = AllocHandle();
    Control* control = ClassRegistry::Get().CreateByName(className, handle.Index, handle.Magic);
    Store(handle, control);
    return control;
}

void ControlTable::Delete(Control* control) {
    if (control == nullptr || control->Magic == 0) {
        return;
    }
    deleteQueue.push_back(control);
    // Handles carry a nonzero stamp, so clearing it makes Resolve fail, and the test above ignores
    // a second Delete. The entry itself stays occupied until the flush.
    control->Magic = 0;
}

void ControlTable::FreeEntry(const Control* control) {
    size_t index = static_cast<size_t>(control->Index);
    // Only an entry that still holds this control is freed. Without the test, a control already
    // taken out could put its index on the free list twice or empty the entry of a newer control.
    if (index < entries.size() && entries[index] == control) {
        entries[index] = nullptr;
        freeList.push_back(control->Index);
    }
}

void ControlTable::Destroy(Control* control) {
    if (control == nullptr) {
        return;
    }
    // A control queued for deletion and then destroyed must not be deleted again by the flush.
    if (control->Magic == 0) {
        // The slot is nulled, not erased, and FlushDeletes skips it.
        std::replace(deleteQueue.begin(), deleteQueue.end(), control, static_cast<Control*>(nullptr));
    }
    // This must come before the delete because it reads the control's index.
    FreeEntry(control);
    delete control;
}

void ControlTable::FlushDeletes() {
    while (!deleteQueue.empty()) {
        Control* control = deleteQueue.back();
        // The control leaves the queue before its destructor runs, so a destructor may queue more
        // controls and the loop picks them up. The last one queued is deleted first.
        deleteQueue.pop_back();
        if (control == nullptr) {
            continue;
        }
        FreeEntry(control);
        delete control;
    }
}

int32_t ControlTable::DeleteAll() {
    // Controls queued earlier still occupy their entries; flushing them first keeps them out of
    // the count.
    FlushDeletes();
    int32_t alive = 0;
    for (Control* control : entries) {
        if (control != nullptr) {
            // Delete only queues, so the table does not change while the loop walks it.
            Delete(control);
            ++alive;
        }
    }
    FlushDeletes();
    return alive;
}

void ControlTable::ClearEntry(Control* control) {
    if (control != nullptr) {
        FreeEntry(control);
    }
}

int32_t ControlTable::GetLiveCount() const {
    return static_cast<int32_t>(std::count_if(entries.begin(), entries.end(), [](const Control* c) { return c; }));
}
