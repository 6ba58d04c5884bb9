// The Add tools that shape the terrain with an object defined by two ground points: a rectangle of a
// height grid or a height map, spanned by its corners, and a slope from its start toward its end. The
// first click sets both points, the second point follows the mouse, and the second click finishes.
#pragma once

#include "edittools/CreateTool.h"

#include <vector>

class TwoPointTool : public CreateTool {
    ENGINE_ABSTRACT_CLASS(TwoPointTool, CreateTool)

public:
    using CreateTool::CreateTool;

    // ---- Tool ----
    void Render(RenderContext* context) override;
    bool OnLButtonDown(const CursorPoint* point) override;
    bool OnRButtonUp(const CursorPoint* point) override;
    bool OnMouseMove(const CursorPoint* point) override;
    bool OnKeyDown(int32_t key) override;

    // ---- TwoPointTool ----
    // A new object set up from the two points, not yet committed; null when none could be made.
    virtual Object* CreateShape() = 0;
    // Keeps the second point where the object's shape allows it.
    virtual void Constrain() {}
    // Whether the preview is the rectangle of the two points (else a direction arrow).
    virtual bool IsRectangle() const { return true; }

    // Makes and commits the object when the two points lie far enough apart on the screen.
    void Finish();
    const std::vector<Vec3>& GetPoints() const { return Points; }

protected:
    void AddCorner(const Vec3& point);
    // Whether CTRL or SHIFT asks for a square.
    static bool WantsSquare();

    // Empty before the first click, then the first point and the one that follows the mouse.
    std::vector<Vec3> Points;
};

class AddHeightGridTool final : public TwoPointTool {
    ENGINE_CLASS(AddHeightGridTool, TwoPointTool)

public:
    AddHeightGridTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    Object* CreateShape() override;
    void Constrain() override;
};

class AddHeightMapTool final : public TwoPointTool {
    ENGINE_CLASS(AddHeightMapTool, TwoPointTool)

public:
    AddHeightMapTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    Object* CreateShape() override;
    void Constrain() override;
};

class AddSlopeTool final : public TwoPointTool {
    ENGINE_CLASS(AddSlopeTool, TwoPointTool)

public:
    AddSlopeTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    Object* CreateShape() override;
    bool IsRectangle() const override { return false; }
};
