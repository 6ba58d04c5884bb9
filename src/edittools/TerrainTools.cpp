// Sizing height grids and height maps and directing slopes with two clicks.
#include "edittools/TerrainTools.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/Object.h"
#include "document/Props.h"
#include "document/SceneQueries.h"
#include "edittools/EditToolsLocal.h"
#include "geometry/Spline.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/HeightMap.h"
#include "objects/landscape/Slope.h"
#include "platform/window/Input.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace {

// The second point counts as a new one only this far from the first on the screen (squared pixels).
constexpr int32_t SameSpotSquared = 64;
// A finish needs the two points at least 16 pixels apart on the screen.
constexpr int32_t FinishSquared = 256;
constexpr float ArrowSize = 6.0f;
constexpr int32_t PreviewSamples = 32;

// Offsets within 1e-6 of zero count as no direction, so a drag straight along x yields 0 for z and
// the constraint leaves that axis at the first point.
float SignOf(float value) {
    constexpr float Tolerance = 1e-6f;
    return value < -Tolerance ? -1.0f : (value > Tolerance ? 1.0f : 0.0f);
}

// The rectangle the two points span: its centre (at height 0) and its extents along x and z.
void SpannedRect(const std::vector<Vec3>& points, Vec3& centre, float& width, float& length) {
    // Two points must be present; Finish checks that before it calls CreateShape. Taking the
    // minimum and maximum per axis makes the order of the clicks irrelevant: (10, 40) and (30, 10)
    // in x and z give the centre (20, 0, 25), a width of 20 and a length of 30.
    const Vec3& a = points[0];
    const Vec3& b = points[1];
    const float minX = std::min(a.x, b.x);
    const float maxX = std::max(a.x, b.x);
    const float minZ = std::min(a.z, b.z);
    const float maxZ = std::max(a.z, b.z);
    centre = Vec3((minX + maxX) * 0.5f, 0.0f, (minZ + maxZ) * 0.5f);
    width = maxX - minX;
    length = maxZ - minZ;
}

float TerrainHeight(float x, float z) {
    return SurfaceHeightAt(Vec3(x, 0, z), nullptr, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
}

// Narrows a newly created object to the class the tool needs. Null passes through without a
// message; an object of another class is logged and destroyed here, so a caller that gets null has
// nothing left to release.
template <class T> T* As(Object* object) {
    T* typed = dynamic_cast<T*>(object);
    if (object != nullptr && typed == nullptr) {
        App::Get().Log("Add tool: the new object of class %s is no %s", object->GetClassName(), T::ClassName);
        App::Get().DestroyControl(object);
    }
    return typed;
}

} // namespace

// ---- TwoPointTool ----

bool TwoPointTool::WantsSquare() {
    const ToolWindow& window = GetWindow();
    return window.IsKeyDown(Platform::Key::Control) || window.IsKeyDown(Platform::Key::Shift);
}

void TwoPointTool::AddCorner(const Vec3& point) {
    const size_t n = Points.size();
    if (n < 2 || ScreenDistanceSquared(Points[n - 1], Points[n - 2]) >= SameSpotSquared) {
        Points.push_back(point);
    }
    RequestRedraw();
}

bool TwoPointTool::OnLButtonDown(const CursorPoint* point) {
    if (IsCameraLeftPress(point)) {
        return true;
    }
    Vec3 ground;
    if (!PickGround(*point, ground)) {
        return false;
    }
    if (Points.empty()) {
        AddCorner(ground);
    }
    if (Points.size() == 1) {
        // The second point starts on the first.
        Points.push_back(ground);
    } else {
        // The click's own ground point only shows that the ground was hit; the object takes the
        // second point as the last mouse move and Constrain left it.
        Finish();
    }
    return true;
}

bool TwoPointTool::OnMouseMove(const CursorPoint* point) {
    if (Tool::OnMouseMove(point)) {
        return true;
    }
    if (Points.empty()) {
        return false;
    }
    Vec3 ground;
    if (!PickGround(*point, ground)) {
        return true;
    }
    // The moving point comes off first, so AddCorner finds only the fixed one and adds the new
    // position without comparing distances.
    Points.pop_back();
    AddCorner(ground);
    if (Points.size() == 2) {
        Constrain();
    }
    return true;
}

bool TwoPointTool::OnRButtonUp(const CursorPoint* point) {
    if (IsOwnRightClick(point)) {
        Finish();
    }
    return true;
}

bool TwoPointTool::OnKeyDown(int32_t key) {
    switch (key) {
    case Platform::Key::Backspace:
        // Dropping both points cancels the shape but not the tool: mouse moves place nothing until
        // the next click on the ground sets a first point.
        Points.clear();
        RequestRedraw();
        return true;
    case Platform::Key::Enter:
        Finish();
        return true;
    default:
        return HandleCommonKey(key);
    }
}

void TwoPointTool::Finish() {
    const size_t n = Points.size();
    // Right after the first click both points coincide, so an immediate second click or Enter ends
    // here and the points stay. The limit is squared: 12 pixels across and 12 down give 288 and
    // pass, 10 and 10 give 200 and do not.
    if (n < 2 || ScreenDistanceSquared(Points[n - 1], Points[n - 2]) < FinishSquared) {
        return;
    }
    Object* object = CreateShape();
    if (object == nullptr) {
        return;
    }
    // Cleared only now, because CreateShape reads the points and they are kept when it returns
    // null.
    Points.clear();
    FinishObject(object, GetCommandId());
}

void TwoPointTool::Render(RenderContext* context) {
    if (Points.size() < 2) {
        return;
    }
    const Vec3 first = Points[0];
    const Vec3 second = Points[1];
    if (!IsRectangle()) {
        // The drawing is deferred, so the lambda takes copies of the points instead of referring
        // to a list that may change before it runs.
        EditToolDrawing::Defer(context, [first, second](RenderContext& c) {
            c.DrawDirectionArrow(first, second, ArrowSize, EditToolDrawing::LineColor, DrapeMode::None);
            EditToolDrawing::DrawHandles(c, {first}, false);
            EditToolDrawing::DrawLengths(c, {first, second}, false);
        });
        return;
    }
    // The corners run round the rectangle, one axis changing at a time, so the closed line follows
    // the edges instead of crossing the middle.
    std::vector<Vec3> corners = {Vec3(first.x, 0, first.z), Vec3(second.x, 0, first.z), Vec3(second.x, 0, second.z),
                                 Vec3(first.x, 0, second.z)};
    for (Vec3& corner : corners) {
        corner.y = TerrainHeight(corner.x, corner.z);
    }
    const std::vector<float> sharp(corners.size(), 1.0f);
    std::vector<Vec3> line;
    SampleSpline(corners, sharp.data(), line, true, nullptr, DrapeMode::None, PreviewSamples);
    EditToolDrawing::Defer(context, [corners, line](RenderContext& c) {
        EditToolDrawing::DrawLine(c, line, true);
        EditToolDrawing::DrawLengths(c, corners, true);
    });
}

// ---- Height grid ----

AddHeightGridTool::AddHeightGridTool(int32_t index, uint32_t magic)
    : TwoPointTool(index, magic, ClassIds::HeightGrid, CommandIds::AddHeightGrid, 22, HeightGrid::GetDefaultProps()) {}

ClassInfo& AddHeightGridTool::GetClassInfo() {
    static ClassInfoOf<AddHeightGridTool> s_info;
    return s_info;
}

// Extents are squared and clamped as absolute values, then the signs put the second point back on
// its side of the first. With Control held, an offset of 30 in x and -50 in z becomes 50 and -50,
// provided 50 lies between MinSize and MaxSize.
void AddHeightGridTool::Constrain() {
    const Vec3& first = Points[0];
    Vec3& second = Points[1];
    const Vec3 d = second.Subtract(first);
    float w = std::fabs(d.x);
    float l = std::fabs(d.z);
    if (WantsSquare()) {
        w = l = std::max(w, l);
    }
    w = std::clamp(w, HeightGrid::MinSize, HeightGrid::MaxSize);
    l = std::clamp(l, HeightGrid::MinSize, HeightGrid::MaxSize);
    // A zero extent along an axis stays zero on screen while the object still gets the least size.
    second = Vec3(first.x + SignOf(d.x) * w, second.y, first.z + SignOf(d.z) * l);
}

Object* AddHeightGridTool::CreateShape() {
    auto* grid = As<HeightGrid>(CreateObject());
    if (grid == nullptr) {
        return nullptr;
    }
    Vec3 centre;
    float width = 0;
    float length = 0;
    SpannedRect(Points, centre, width, length);
    // Clamped again because Constrain leaves an axis without movement at zero; the grid then gets
    // MinSize there, centred on the line between the points.
    grid->Create(centre, std::clamp(width, HeightGrid::MinSize, HeightGrid::MaxSize),
                 std::clamp(length, HeightGrid::MinSize, HeightGrid::MaxSize), 0.0f);
    return grid;
}

// ---- Height map ----

AddHeightMapTool::AddHeightMapTool(int32_t index, uint32_t magic)
    : TwoPointTool(index, magic, ClassIds::HeightMap, CommandIds::AddHeightMap, 23, HeightMap::GetDefaultProps()) {}

ClassInfo& AddHeightMapTool::GetClassInfo() {
    static ClassInfoOf<AddHeightMapTool> s_info;
    return s_info;
}

void AddHeightMapTool::Constrain() {
    if (!WantsSquare()) {
        return;
    }
    const Vec3& first = Points[0];
    Vec3& second = Points[1];
    const Vec3 d = second.Subtract(first);
    // The longer side wins, so the square reaches at least as far as the mouse along each axis
    // that moved.
    const float s = std::max(std::fabs(d.x), std::fabs(d.z));
    second = Vec3(first.x + SignOf(d.x) * s, second.y, first.z + SignOf(d.z) * s);
}

Object* AddHeightMapTool::CreateShape() {
    auto* map = As<HeightMap>(CreateObject());
    if (map == nullptr) {
        return nullptr;
    }
    Vec3 centre;
    float width = 0;
    float length = 0;
    SpannedRect(Points, centre, width, length);
    const Props& table = GetDefaults();
    // Unlike the height grid, the size has a lower bound here but no upper one. The image and the
    // height are read from the tool's defaults at the moment of creation.
    map->LoadImage(table.GetString(HeightMap::RowImage, ""), centre, std::max(width, HeightMap::MinSize),
                   std::max(length, HeightMap::MinSize), table.GetFloat(HeightMap::RowHeight, 0.0f), 0.0f);
    return map;
}

// ---- Slope ----

AddSlopeTool::AddSlopeTool(int32_t index, uint32_t magic)
    : TwoPointTool(index, magic, ClassIds::Slope, CommandIds::AddSlope, 21, Slope::GetDefaultProps()) {}

ClassInfo& AddSlopeTool::GetClassInfo() {
    static ClassInfoOf<AddSlopeTool> s_info;
    return s_info;
}

Object* AddSlopeTool::CreateShape() {
    auto* slope = As<Slope>(CreateObject());
    if (slope == nullptr) {
        return nullptr;
    }
    // The points go in unsorted, since their order gives the slope its direction, and with their
    // picked heights, where the rectangles use a centre at height 0.
    slope->Create(Points[0], Points[1], GetDefaults().GetFloat(Slope::RowRise, 0.0f));
    return slope;
}
