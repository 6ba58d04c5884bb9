// The selection tool: a left click picks the object under the mouse (clicking again on the same spot
// steps to the next object behind it), a drag selects the objects inside the rectangle it spans, and
// SHIFT extends the selection instead of replacing it. Every change of the selection is one undo step.
// The object transform tools build on it.
#pragma once

#include "document/CommandIds.h"
#include "document/Forward.h"
#include "edittools/BandSelectTool.h"

#include <vector>

class SelectTool : public BandSelectTool {
    ENGINE_CLASS(SelectTool, BandSelectTool)

public:
    // One object under a pick ray: its distance along the ray and where the ray met it.
    struct Hit {
        Object* object = nullptr;
        float distance = 0.0f;
        Vec3 point;
    };

    SelectTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();

    // ---- Tool ----
    bool OnLButtonUp(const CursorPoint* point) override;
    bool OnMouseMove(const CursorPoint* point) override;
    void Update() override;
    void Render(RenderContext* context) override;
    bool RedrawsOnActivate() const override { return true; }
    bool CanShowContextMenu() const override { return !Pressed && !RectActive && !Captured; }
    // The selection tool has no command of its own; it stands for the Move command.
    int32_t GetCommandId() const override { return CommandIds::Move; }

    // ---- SelectTool ----
    // The cursor over a selected object, over an unselected one, and elsewhere (or with SHIFT held).
    virtual void SetActionCursor() { ShowCursor(ArrowCursor); }
    virtual void SetHoverCursor() { ShowCursor(ArrowCursor); }
    virtual void SetIdleCursor() { ShowCursor(ArrowCursor); }
    // Whether the tool works on the object.
    virtual bool CanEdit(Object* object) const {
        (void)object;
        return true;
    }

    // Every object the tool may edit under the client point, nearest first.
    std::vector<Hit> PickAll(const CursorPoint& point) const;

protected:
    void ClickSelect(const CursorPoint& point, bool extend);
    void SelectInRect(const Rect& rect, bool extend);
    // Deselects what the tool may not edit, as one undo step when anything changed.
    void ApplyEditLimit();
};
