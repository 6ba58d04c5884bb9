// The object transform tools: they select like the selection tool and, when the press lands on an
// object, drag every selected object at once. Move slides them over a horizontal plane, Rotate turns
// them about the vertical axis through the centre of the selection, Scale grows or shrinks them about
// that centre. Each completed drag is one undo step.
#pragma once

#include "edittools/SelectTool.h"
#include "geometry/Matrix.h"
#include "geometry/Plane.h"

#include <memory>
#include <vector>

// What one object of a drag started from, and the change the drag has made so far.
class DragState {
public:
    explicit DragState(Object* dragged);
    virtual ~DragState() = default;

    // Puts the object where the drag has taken it, or back where it started.
    virtual void Apply() = 0;
    virtual void Restore() = 0;
    // False once the object was deleted (by a key pressed during the drag, say).
    bool IsAlive() const;

    Object* object;
    // The object's handle, for a drag that ends with the tool when the object may be gone.
    Handle handle;
    Matrix startTransform;
    Vec3 centre;
    Vec3 startPosition;
};

class TransformTool : public SelectTool {
    ENGINE_ABSTRACT_CLASS(TransformTool, SelectTool)

public:
    TransformTool(int32_t index, uint32_t magic, int32_t cursor, int32_t command, int32_t helpTopic);
    ~TransformTool() override;

    bool OnLButtonDown(const CursorPoint* point) override;
    bool OnMouseMove(const CursorPoint* point) override;
    bool OnLButtonUp(const CursorPoint* point) override;
    void SetActionCursor() override { ShowCursor(actionCursor); }
    void SetHoverCursor() override { ShowCursor(actionCursor); }
    void SetIdleCursor() override { ShowCursor(ArrowCursor); }
    int32_t GetCommandId() const override { return commandId; }
    // A press on a selected object drags the objects; only a press beside them draws the band.
    bool DrawsBand() const override { return DragStates.empty(); }
    int32_t GetHelpTopic() const override { return helpTopic; }

protected:
    virtual std::unique_ptr<DragState> MakeDragState(Object* object) = 0;
    // Works out the state's change for the mouse at MousePos.
    virtual void ApplyDrag(DragState& state) = 0;
    // Moves DragStart by the shift of a cursor that wrapped at the viewport's edge.
    void WrapCursor();

    std::vector<std::unique_ptr<DragState>> DragStates;
    Vec3 GrabPoint;
    Vec3 SelectionCentre;
    // The drag has been applied at least once: the objects are being edited.
    bool Dragging = false;

private:
    void DropDeletedStates();
    // Ends a drag that has moved objects: they end their edit and the drag becomes one undo step.
    void CommitDrag();

    int32_t actionCursor;
    int32_t commandId;
    int32_t helpTopic;
};

class MoveTool final : public TransformTool {
    ENGINE_CLASS(MoveTool, TransformTool)

public:
    MoveTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void Update() override;

protected:
    std::unique_ptr<DragState> MakeDragState(Object* object) override;
    void ApplyDrag(DragState& state) override;

private:
    Plane plane;
    Vec3 firstHit;
};

class RotateTool final : public TransformTool {
    ENGINE_CLASS(RotateTool, TransformTool)

public:
    RotateTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();

protected:
    std::unique_ptr<DragState> MakeDragState(Object* object) override;
    void ApplyDrag(DragState& state) override;
};

class ScaleTool final : public TransformTool {
    ENGINE_CLASS(ScaleTool, TransformTool)

public:
    ScaleTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();

protected:
    std::unique_ptr<DragState> MakeDragState(Object* object) override;
    void ApplyDrag(DragState& state) override;
};
