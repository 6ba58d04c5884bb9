// The Add tools of objects that are a line on the ground. An outline tool collects the points the user
// clicks and shows the outline as it grows, with the point under the mouse as its next point; a right
// click adds that point and finishes, ENTER finishes with the points clicked, a click on the first
// point closes the outline and BACKSPACE takes the last point back. The path tool draws a centre line
// whose preview is a ribbon of the current width; its last point follows the mouse.
#pragma once

#include "edittools/CreateTool.h"
#include "geometry/Polyline.h"

#include <string>
#include <vector>

class AddShapeTool : public CreateTool {
    ENGINE_ABSTRACT_CLASS(AddShapeTool, CreateTool)

public:
    // Whether the click on the first point of an outline matters to the object.
    enum class Closing { Ignored, PassedOn, AppendsFirst };

    AddShapeTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, int32_t cursor, Props& defaults,
                 int32_t minimumPoints, Closing closing);

    // ---- Tool ----
    void Render(RenderContext* context) override;
    bool OnLButtonDown(const CursorPoint* point) override;
    bool OnRButtonUp(const CursorPoint* point) override;
    bool OnMouseMove(const CursorPoint* point) override;
    bool OnKeyDown(int32_t key) override;

    // ---- AddShapeTool ----
    // Makes and commits the object from the points; nothing while there are too few.
    virtual void FinishShape(bool closed);
    // The line shown while drawing through the points.
    virtual void BuildPreview(const std::vector<Vec3>& points, std::vector<Vec3>& line) const;
    // The sharpness of the preview's corners: one value for every point, or a negative value for
    // smooth corners (no list).
    virtual float GetPreviewSharpness() const { return 1.0f; }
    // Sets the new object up from the outline.
    virtual bool SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) = 0;

    // Adds the ground point under the mouse (and finishes when asked): the rules of the clicks.
    void AddPoint(bool finish);
    const std::vector<Vec3>& GetPoints() const { return Points; }
    const Vec3& GetGroundCursor() const { return groundCursor; }
    int32_t GetMinimumPoints() const { return minimum; }

protected:
    // The clicked points, each a little above the ground picked.
    std::vector<Vec3> Points;
    // The ground point under the mouse.
    Vec3 groundCursor;

private:
    int32_t minimum;
    Closing closingRule;
};

class AddDimensionTool final : public AddShapeTool {
    ENGINE_CLASS(AddDimensionTool, AddShapeTool)

public:
    AddDimensionTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    bool SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) override;
};

class AddLotBoundaryTool final : public AddShapeTool {
    ENGINE_CLASS(AddLotBoundaryTool, AddShapeTool)

public:
    AddLotBoundaryTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    bool SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) override;
};

// Lays out a camera path: a closed loop whose every point looks at the middle of the loop.
class AddRealtimeCameraTool final : public AddShapeTool {
    ENGINE_CLASS(AddRealtimeCameraTool, AddShapeTool)

public:
    AddRealtimeCameraTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    float GetPreviewSharpness() const override { return -1.0f; }
    bool SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) override;
};

class AddRegionTool : public AddShapeTool {
    ENGINE_CLASS(AddRegionTool, AddShapeTool)

public:
    AddRegionTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    float GetPreviewSharpness() const override;
    bool SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) override;
    // Sets up the region from the outline with one sharpness per point.
    virtual bool CreateRegionObject(Object* object, const std::vector<Vec3>& points,
                                    const std::vector<float>& sharpness);

protected:
    AddRegionTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, int32_t cursor, Props& defaults);
};

class AddRockBorderTool final : public AddShapeTool {
    ENGINE_CLASS(AddRockBorderTool, AddShapeTool)

public:
    AddRockBorderTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    float GetPreviewSharpness() const override;
    bool SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) override;
};

class AddPathTool : public CreateTool {
    ENGINE_CLASS(AddPathTool, CreateTool)

public:
    AddPathTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();

    // ---- Tool ----
    void Render(RenderContext* context) override;
    bool OnLButtonDown(const CursorPoint* point) override;
    bool OnRButtonUp(const CursorPoint* point) override;
    bool OnMouseMove(const CursorPoint* point) override;
    bool OnKeyDown(int32_t key) override;

    // ---- AddPathTool ----
    // A new object set up from the centre line, not yet committed; null when none could be made.
    virtual Object* FinishShape();
    // The widths, sharpness, ribbon and centre line from the points.
    virtual void BuildPreview();
    virtual float GetWidth() const;
    virtual float GetSharpness() const;

    // A clicked point: added unless the last two points lie on one spot of the screen.
    void AppendPoint(const Vec3& point);
    // Ends the path at the last clicked point, or at the floating one when the mouse is farther away.
    void FinishPath();
    // BACKSPACE: the floating point goes (with too few points, all of them).
    void RemoveLastPath();

    const std::vector<Vec3>& GetPoints() const { return Points; }
    const std::vector<Vec3>& GetRibbon() const { return Ribbon; }

protected:
    AddPathTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, int32_t cursor, Props& defaults);
    void Clear();

    // The clicked points and, last, the floating point that follows the mouse.
    std::vector<Vec3> Points;
    std::vector<float> Widths;
    std::vector<float> Sharpness;
    // The outline of the ribbon around the centre line, and the centre line itself.
    std::vector<Vec3> Ribbon;
    Polyline CentreLine;
};
