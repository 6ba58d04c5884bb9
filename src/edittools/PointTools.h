// The point tools of the point-edit mode. The selection tool picks outline points of the selected
// objects: a click picks a point (or the two end points of an edge), a drag draws a rubber band, SHIFT
// extends the selection, and CTRL with a click on an outline inserts a point there. The move, rotate
// and scale tools drag the selected points as well. Each drag, each change of the point selection and
// each insertion is one undo step.
#pragma once

#include "core/Handle.h"
#include "document/CommandIds.h"
#include "document/Forward.h"
#include "edittools/BandSelectTool.h"
#include "edittools/InsertionHint.h"
#include "geometry/Matrix.h"
#include "geometry/Plane.h"

#include <vector>

class SubSelectTool : public BandSelectTool {
    ENGINE_CLASS(SubSelectTool, BandSelectTool)

public:
    // One outline point under a pick ray.
    struct PointHit {
        Object* object = nullptr;
        int32_t pointIndex = 0;
        float distance = 0.0f;
        Vec3 point;
    };
    // The points under a pick ray, how many of them are selected, and whether they are the two ends of
    // an edge rather than points.
    struct PointHits {
        std::vector<PointHit> hits;
        int32_t selected = 0;
        int32_t unselected = 0;
        bool edge = false;
    };

    // Cursor entries: over the points, and where a CTRL-click would insert one.
    static constexpr int32_t PointCursor = 8;
    static constexpr int32_t InsertCursor = 9;

    SubSelectTool(int32_t index, uint32_t magic);
    ~SubSelectTool() override;
    static ClassInfo& GetClassInfo();

    // ---- Tool ----
    void Render(RenderContext* context) override;
    void Update() override;
    bool OnLButtonUp(const CursorPoint* point) override;
    bool OnMouseMove(const CursorPoint* point) override;
    bool RedrawsOnActivate() const override { return true; }
    // The point selection tool stands for the Move command.
    int32_t GetCommandId() const override { return CommandIds::Move; }
    // The point tools never scroll with the arrow keys.
    bool KeyScroll() override { return false; }

    // ---- SubSelectTool ----
    virtual void SetActionCursor() { ShowCursor(PointCursor); }
    virtual void SetHoverCursor() { ShowCursor(PointCursor); }
    virtual void SetIdleCursor() { ShowCursor(PointCursor); }
    virtual bool CanEdit(Object* object) const {
        (void)object;
        return true;
    }

    // The outline points of the selected objects under the client point, and with segments allowed,
    // when no point is there, the two ends of the edge under it.
    PointHits PickPoints(const CursorPoint& point, bool segments) const;
    // Where a CTRL-click would insert a point: shows the hint there, or with insert set inserts the
    // point as one undo step. False when no outline of a selected object lies under the point.
    bool HoverOrInsert(const CursorPoint& point, bool insert);
    bool IsHintShown() const { return hint.IsShown(); }
    const Vec3& GetHintPoint() const { return HintPoint; }

protected:
    // A click: selects the points under it; true when a CTRL-click inserted a point.
    bool ClickSelectPoints(const CursorPoint& point, bool extend, bool ctrl);
    void SelectPointsInRect(const Rect& rect, bool extend);
    // Takes the hint off the screen.
    void HideHint();

    Vec3 HintPoint;
    CursorPoint HintScreen;
    // The insertion hint on the viewport's surface.
    InsertionHint hint;
};

// One selected point of a drag: where it was when the drag began and where the drag has taken it.
struct PointEdit {
    Object* object = nullptr;
    // The object's handle, for a drag that outlives the object (an undo step kept on the stack).
    Handle handle;
    int32_t pointIndex = 0;
    Vec3 oldPosition;
    Vec3 newPosition;
};

class SubTransformTool : public SubSelectTool {
    ENGINE_ABSTRACT_CLASS(SubTransformTool, SubSelectTool)

public:
    SubTransformTool(int32_t index, uint32_t magic, int32_t cursor, int32_t command, int32_t helpTopic);
    ~SubTransformTool() override;

    // ---- Tool ----
    bool OnLButtonDown(const CursorPoint* point) override;
    bool OnLButtonUp(const CursorPoint* point) override;
    bool OnMouseMove(const CursorPoint* point) override;
    // While any selected object cannot edit its points, the frame shows the Select command.
    int32_t GetCommandId() const override { return Editable ? commandId : CommandIds::SubSelect; }
    int32_t GetHelpTopic() const override { return helpTopic; }

    // ---- SubSelectTool ----
    void SetActionCursor() override { ShowCursor(actionCursor); }
    void SetHoverCursor() override { ShowCursor(actionCursor); }
    bool DrawsBand() const override { return PointEdits.empty(); }

    // ---- SubTransformTool ----
    // The matrix that takes the points from where the drag began to the mouse at MousePos.
    virtual void ApplyDrag(Matrix& out) = 0;

    bool IsEditable() const { return Editable; }
    bool IsDragging() const { return Dragging; }

protected:
    std::vector<PointEdit> PointEdits;
    // The centre of the box of the selected points at the press, and the selected point grabbed.
    Vec3 PointsCentre;
    Vec3 GrabPoint;
    bool Dragging = false;
    // Every selected object can edit its points.
    bool Editable = false;

private:
    // Ends a drag that has moved points: the objects end their edit and the drag becomes one undo step.
    void CommitDrag();
    void DropDeletedEdits();

    int32_t actionCursor;
    int32_t commandId;
    int32_t helpTopic;
};

class SubMoveTool final : public SubTransformTool {
    ENGINE_CLASS(SubMoveTool, SubTransformTool)

public:
    SubMoveTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void Update() override;
    void ApplyDrag(Matrix& out) override;

private:
    Plane plane;
    Vec3 firstHit;
};

class SubRotateTool final : public SubTransformTool {
    ENGINE_CLASS(SubRotateTool, SubTransformTool)

public:
    SubRotateTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void ApplyDrag(Matrix& out) override;
};

class SubScaleTool final : public SubTransformTool {
    ENGINE_CLASS(SubScaleTool, SubTransformTool)

public:
    SubScaleTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void ApplyDrag(Matrix& out) override;
};
