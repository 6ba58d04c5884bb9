// What scene objects, their outlines, the undo commands and groups need of the document that holds
// them. The Scene implements it and installs itself; while none is installed (objects on their own,
// temporary lists of the wizards) the operations that need it do nothing.
#pragma once

#include "document/Forward.h"

#include <cstdint>
#include <vector>

class SceneObjectList;

class SceneHost {
public:
    virtual ~SceneHost() = default;

    // State that objects read.
    // Outline edits touch only the selected points while the point-edit mode is on.
    virtual bool IsPointMode() const = 0;
    virtual bool IsRealtime() const = 0;
    // The document's object list, with its hidden-class filter.
    virtual SceneObjectList& GetObjectList() = 0;

    // Flags the scene handles in its next update.
    virtual void SetSelectionChanged() = 0;
    virtual void SetRedraw() = 0;
    // Redraws, and marks the document modified when modifies is set.
    virtual void SetModified(bool modifies) = 0;

    // Membership goes through the scene's queues; a flush applies them at once. Null is ignored.
    virtual void AddObject(Object* object, bool flush) = 0;
    virtual void RemoveObject(Object* object, bool flush) = 0;
    // Queues the object for removal and deletion at the next flush.
    virtual void DeleteObject(Object* object) = 0;
    virtual void FlushQueues() = 0;

    // Selection of objects and of outline points.
    virtual void DeselectAll() = 0;
    virtual void Select(const std::vector<Object*>& objects) = 0;
    virtual void SelectPoints(const std::vector<ObjectPointRef>& points) = 0;
    virtual void ClearPointSelection() = 0;
    virtual void GetSelectedPoints(std::vector<ObjectPointRef>& points) = 0;

    // Makes the tool of the class current.
    virtual void SetTool(int32_t classId) = 0;
};

// The document's scene, null while there is none. Not owned.
void SetSceneHost(SceneHost* host);
SceneHost* GetSceneHost();
