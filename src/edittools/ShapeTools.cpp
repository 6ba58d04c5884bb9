// Drawing outlines and centre lines point by point, and the set-up of each outline object.
#include "edittools/ShapeTools.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/Object.h"
#include "document/Props.h"
#include "document/Scene.h"
#include "edittools/EditToolsLocal.h"
#include "geometry/BoundingBox.h"
#include "geometry/Ribbon.h"
#include "geometry/ScalarMath.h"
#include "geometry/Spline.h"
#include "objects/ambient/RealtimeCamera.h"
#include "objects/landscape/Dimension.h"
#include "objects/landscape/LotBoundary.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/RockBorder.h"
#include "platform/window/Input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {

// Two clicks closer than this on the screen (squared pixels) fall on one spot.
constexpr int32_t SameSpotSquared = 64;
// A path finished this close to its last clicked point ends there.
constexpr int32_t PathEndSquared = 256;
// The clicked points stand this far above the ground picked, so that the line is not lost in it.
constexpr float AboveGround = 0.1f;
// The preview's samples per point.
constexpr int32_t PreviewSamples = 32;

// GetInt yields a signed value, and the cast keeps its bits, so the -1 given as the second
// argument becomes 0xFFFFFFFF as a colour.
uint32_t ColorOf(const Props& table, int32_t row) { return static_cast<uint32_t>(table.GetInt(row, -1)); }

// Compares each axis on its own with a tolerance of one millionth. FinishShape uses it so that an
// outline already ending on its first point doesn't get that point twice.
bool SamePoint(const Vec3& a, const Vec3& b) {
    constexpr float Tolerance = 1e-6f;
    return std::fabs(a.x - b.x) <= Tolerance && std::fabs(a.y - b.y) <= Tolerance && std::fabs(a.z - b.z) <= Tolerance;
}

// Gives null both for a null object and for one of another class, but logs only the second case.
// The object isn't destroyed here; that stays with the caller, who still holds the untyped
// pointer.
template <class T> T* As(Object* object) {
    T* typed = dynamic_cast<T*>(object);
    if (object != nullptr && typed == nullptr) {
        App::Get().Log("Add tool: the new object of class %s is no %s", object->GetClassName(), T::ClassName);
    }
    return typed;
}

} // namespace

// ---- AddShapeTool ----

AddShapeTool::AddShapeTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, int32_t cursor,
                           Props& defaults, int32_t minimumPoints, Closing closing)
    : CreateTool(index, magic, objectClass, command, cursor, defaults), minimum(minimumPoints), closingRule(closing) {}

// A press that belongs to the camera adds no point, yet it is reported as handled like any other.
bool AddShapeTool::OnLButtonDown(const CursorPoint* point) {
    if (!IsCameraLeftPress(point)) {
        AddPoint(false);
    }
    return true;
}

bool AddShapeTool::OnRButtonUp(const CursorPoint* point) {
    // A right click adds the point under the mouse and finishes.
    if (IsOwnRightClick(point)) {
        AddPoint(true);
    }
    return true;
}

// The base class sees the move first, and a move it takes doesn't shift the preview. Before the
// first click there is nothing to draw, so the move is passed on without a redraw.
bool AddShapeTool::OnMouseMove(const CursorPoint* point) {
    if (Tool::OnMouseMove(point)) {
        return true;
    }
    if (Points.empty()) {
        return false;
    }
    PickGround(*point, groundCursor);
    RequestRedraw();
    return true;
}

bool AddShapeTool::OnKeyDown(int32_t key) {
    switch (key) {
    case Platform::Key::Backspace:
        if (!Points.empty()) {
            Points.pop_back();
        }
        RequestRedraw();
        return true;
    // ENTER finishes an open outline from the clicked points alone; the point under the mouse is
    // left out, unlike with a right click.
    case Platform::Key::Enter:
        FinishShape(false);
        return true;
    default:
        return HandleCommonKey(key);
    }
}

// Left and right clicks both end here. The redraw is requested before the pick, so it happens even
// when no ground is hit and no point is added.
void AddShapeTool::AddPoint(bool finish) {
    RequestRedraw();
    if (!PickGround(MousePos, groundCursor)) {
        return;
    }
    // The limit of 64 means less than 8 pixels away. This is tested before the closing rule, so a
    // click near both the last and the first point counts as a repeat of the last. The repeat adds
    // nothing, but with finish set the outline is still completed from the points it has.
    const bool onLast = Points.size() >= 2 && ScreenDistanceSquared(groundCursor, Points.back()) < SameSpotSquared;
    if (!onLast) {
        // Closing needs at least three points. The outline finishes here with closed set,
        // whichever button was used, and the click itself isn't stored, so FinishShape decides
        // whether the first point is repeated.
        if (Points.size() >= 3 && ScreenDistanceSquared(groundCursor, Points.front()) < SameSpotSquared) {
            FinishShape(true);
            return;
        }
        Points.push_back(groundCursor.Add(Vec3(0, AboveGround, 0)));
    }
    if (finish) {
        FinishShape(false);
    }
}

// With too few points this returns before any object is made, and the user can go on clicking.
// Points is cleared only after the object was set up, so a failure leaves the drawn outline in
// place.
void AddShapeTool::FinishShape(bool closed) {
    if (static_cast<int32_t>(Points.size()) < minimum) {
        return;
    }
    Object* object = CreateObject();
    if (object == nullptr) {
        return;
    }
    // Working on a copy keeps the repeated closing point out of Points. With AppendsFirst, a
    // closed outline A, B, C is handed over as A, B, C, A.
    std::vector<Vec3> outline = Points;
    if (closed && closingRule == Closing::AppendsFirst && !SamePoint(outline.back(), outline.front())) {
        outline.push_back(outline.front());
    }
    // The object hears of the closing only under PassedOn or AppendsFirst; under Ignored the flag
    // is false even after a click on the first point. An object that can't be set up was never
    // committed, so it has to be destroyed here.
    if (!SetUpShape(object, outline, closed && closingRule != Closing::Ignored)) {
        App::Get().DestroyControl(object);
        return;
    }
    // The outline is emptied before the commit, so whatever FinishObject sets off finds the tool
    // without points.
    Points.clear();
    FinishObject(object, GetCommandId());
}

// One sharpness value is spread over all points, so the corner list matches them in length. At
// zero or below the list stays empty and a null pointer is passed instead, which is how the smooth
// preview is asked for.
void AddShapeTool::BuildPreview(const std::vector<Vec3>& points, std::vector<Vec3>& line) const {
    const float sharpness = GetPreviewSharpness();
    std::vector<float> corners;
    if (sharpness > 0.0f) {
        corners.assign(points.size(), sharpness);
    }
    SampleSpline(points, corners.empty() ? nullptr : corners.data(), line, false, nullptr, DrapeMode::None,
                 PreviewSamples);
}

void AddShapeTool::Render(RenderContext* context) {
    if (Points.empty()) {
        return;
    }
    // The point under the mouse is added to a copy as a provisional last point, so the preview
    // shows the outline as the next click would leave it. With one clicked point there are already
    // two to draw a line through.
    std::vector<Vec3> drawn = Points;
    drawn.push_back(groundCursor);
    std::vector<Vec3> line;
    BuildPreview(drawn, line);
    // The lambda captures its lists by value because the drawing is deferred: the locals end with
    // this call, and Points may change before the lambda runs.
    EditToolDrawing::Defer(context, [drawn, line](RenderContext& c) {
        EditToolDrawing::DrawLine(c, line, false);
        EditToolDrawing::DrawHandles(c, drawn, true);
        EditToolDrawing::DrawLengths(c, drawn, false);
    });
}

// ---- The outline objects ----

AddDimensionTool::AddDimensionTool(int32_t index, uint32_t magic)
    : AddShapeTool(index, magic, ClassIds::Dimension, CommandIds::AddDimension, 32, Dimension::GetDefaultProps(), 2,
                   Closing::AppendsFirst) {}

// The function-local static is built on the first call and shared by every later one, so the class
// has a single info object. The other GetClassInfo methods here work the same way.
ClassInfo& AddDimensionTool::GetClassInfo() {
    static ClassInfoOf<AddDimensionTool> s_info;
    return s_info;
}

// The flag can be dropped because the tool uses AppendsFirst: a closed outline already arrives
// with its first point repeated at the end.
bool AddDimensionTool::SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) {
    (void)closed;
    auto* dimension = As<Dimension>(object);
    if (dimension == nullptr) {
        return false;
    }
    const Props& table = GetDefaults();
    dimension->Create(points, ColorOf(table, Dimension::PropLineColor), table.GetFloat(Dimension::PropElevation, 0));
    return true;
}

// Closing is Ignored, so a click on the first point merely finishes the outline: the points arrive
// without a repeated first point.
AddLotBoundaryTool::AddLotBoundaryTool(int32_t index, uint32_t magic)
    : AddShapeTool(index, magic, ClassIds::LotBoundary, CommandIds::AddLotBoundary, 24, LotBoundary::GetDefaultProps(),
                   2, Closing::Ignored) {}

ClassInfo& AddLotBoundaryTool::GetClassInfo() {
    static ClassInfoOf<AddLotBoundaryTool> s_info;
    return s_info;
}

bool AddLotBoundaryTool::SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) {
    (void)closed;
    auto* boundary = As<LotBoundary>(object);
    if (boundary == nullptr) {
        return false;
    }
    boundary->Create(points, ColorOf(GetDefaults(), LotBoundary::PropColor));
    return true;
}

AddRealtimeCameraTool::AddRealtimeCameraTool(int32_t index, uint32_t magic)
    : AddShapeTool(index, magic, ClassIds::RealtimeCamera, CommandIds::AddRealtimeCamera, 31,
                   RealtimeCamera::GetDefaultProps(), 2, Closing::Ignored) {}

ClassInfo& AddRealtimeCameraTool::GetClassInfo() {
    static ClassInfoOf<AddRealtimeCameraTool> s_info;
    return s_info;
}

namespace {

// The panel's name, unless it is empty or a "Camera N" name: then one past the largest N among the
// scene's cameras, so that each new path gets a name of its own.
std::string CameraName(const std::string& asked) {
    constexpr size_t PrefixLength = 7;
    // Any name starting with "camera ", in upper or lower case, is replaced, whatever follows the
    // prefix. Other names are returned as they are, even if a camera in the scene already uses
    // them.
    if (!asked.empty() && strncasecmp(asked.c_str(), "camera ", PrefixLength) != 0) {
        return asked;
    }
    int32_t largest = 0;
    if (Scene* scene = Scene::Get()) {
        for (Object* object : scene->GetObjectList().GetObjects()) {
            const auto* camera = dynamic_cast<const RealtimeCamera*>(object);
            if (camera == nullptr || strncasecmp(camera->GetName().c_str(), "camera ", PrefixLength) != 0) {
                continue;
            }
            // strtol reads the digits after the seven-character prefix and gives 0 when there are
            // none, so a name such as "Camera Pool" doesn't raise the maximum. With "Camera 2" and
            // "camera 7" in the scene the result is "Camera 7 + 1", that is "Camera 8"; with no
            // match it is "Camera 1".
            largest = std::max(largest, int32_t(std::strtol(camera->GetName().c_str() + PrefixLength, nullptr, 10)));
        }
    }
    return "Camera " + std::to_string(largest + 1);
}

} // namespace

// Turns the clicked outline into three parallel lists, one position, heading and pitch per point,
// which must stay equal in length and order.
bool AddRealtimeCameraTool::SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) {
    (void)closed;
    auto* camera = As<RealtimeCamera>(object);
    if (camera == nullptr) {
        return false;
    }
    std::vector<Vec3> raised = points;
    for (Vec3& point : raised) {
        point.y += RealtimeCamera::DefaultElevation;
    }
    // The middle is taken after raising the points, so on level ground it lies at camera height
    // and the views have no vertical part. It is the centre of the bounding box, not the average:
    // points at x 0, 0 and 10 give 5.
    const Vec3 middle = BoundsOfPoints(raised).GetCenter();
    std::vector<float> headings;
    std::vector<float> pitches;
    for (const Vec3& point : raised) {
        const Vec3 d = middle - point;
        headings.push_back(FacingAngle(d) * RealtimeCamera::RadiansToDegrees);
        pitches.push_back(PitchAngle(d) * RealtimeCamera::RadiansToDegrees);
    }
    camera->Create(CameraName(GetDefaults().GetString(RealtimeCamera::RowName, "")), raised, headings, pitches);
    return true;
}

AddRegionTool::AddRegionTool(int32_t index, uint32_t magic)
    : AddRegionTool(index, magic, ClassIds::Region, CommandIds::AddRegion, 25, Region::GetDefaultProps()) {}

// Derived tools come in through this constructor with their own class, command, cursor and
// defaults, while the three-point minimum and the ignored closing stay fixed.
AddRegionTool::AddRegionTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, int32_t cursor,
                             Props& defaults)
    : AddShapeTool(index, magic, objectClass, command, cursor, defaults, 3, Closing::Ignored) {}

ClassInfo& AddRegionTool::GetClassInfo() {
    static ClassInfoOf<AddRegionTool> s_info;
    return s_info;
}

float AddRegionTool::GetPreviewSharpness() const {
    // The panel shows the corners' sharpness in percent.
    const float sharpness = GetDefaults().GetFloat(Region::RowSharpness, 0.0f) * 0.01f;
    // Zero becomes -1 so that BuildPreview passes no corner list and draws smooth corners; a row
    // value of 50 gives 0.5.
    return sharpness > 0.0f ? sharpness : -1.0f;
}

// Every corner gets the same sharpness, here with zero kept as zero. The call goes through the
// virtual CreateRegionObject, so a derived tool can replace how the object is made and keep this
// reading of the panel.
bool AddRegionTool::SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) {
    (void)closed;
    const float sharpness = GetDefaults().GetFloat(Region::RowSharpness, 0.0f) * 0.01f;
    return CreateRegionObject(object, points, std::vector<float>(points.size(), sharpness));
}

bool AddRegionTool::CreateRegionObject(Object* object, const std::vector<Vec3>& points,
                                       const std::vector<float>& sharpness) {
    auto* region = As<Region>(object);
    if (region == nullptr) {
        return false;
    }
    region->Create(points, sharpness);
    return true;
}

AddRockBorderTool::AddRockBorderTool(int32_t index, uint32_t magic)
    : AddShapeTool(index, magic, ClassIds::RockBorder, CommandIds::AddRockBorder, 28, RockBorder::GetDefaultProps(), 2,
                   Closing::PassedOn) {}

ClassInfo& AddRockBorderTool::GetClassInfo() {
    static ClassInfoOf<AddRockBorderTool> s_info;
    return s_info;
}

float AddRockBorderTool::GetPreviewSharpness() const { return GetDefaults().GetFloat(RockBorder::PropSharpness, 0.0f); }

// A closed outline arrives without its first point repeated; the closing reaches the border
// through the flag alone. The sharpness is taken as stored, without the percent scaling the region
// uses, both here and in the preview.
bool AddRockBorderTool::SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) {
    auto* border = As<RockBorder>(object);
    if (border == nullptr) {
        return false;
    }
    const Props& table = GetDefaults();
    border->Create(points, std::vector<float>(points.size(), table.GetFloat(RockBorder::PropSharpness, 0.0f)),
                   table.GetFloat(RockBorder::PropRockSize, 0.0f), table.GetBool(RockBorder::PropSmooth, false), closed,
                   table.GetString(RockBorder::PropTexture, ""));
    return true;
}

// ---- AddPathTool ----

AddPathTool::AddPathTool(int32_t index, uint32_t magic)
    : AddPathTool(index, magic, ClassIds::Path, CommandIds::AddPath, 26, Path::GetDefaultProps()) {}

AddPathTool::AddPathTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, int32_t cursor,
                         Props& defaults)
    : CreateTool(index, magic, objectClass, command, cursor, defaults) {}

ClassInfo& AddPathTool::GetClassInfo() {
    static ClassInfoOf<AddPathTool> s_info;
    return s_info;
}

// Read afresh at each BuildPreview, so a new width in the defaults applies to the whole path at
// the next rebuild, not just to points added later.
float AddPathTool::GetWidth() const { return GetDefaults().GetFloat(Path::RowWidth, Path::DefaultWidth); }

float AddPathTool::GetSharpness() const { return GetDefaults().GetFloat(Region::RowSharpness, 0.0f) * 0.01f; }

// Drops the points together with all that was derived from them, so Render finds nothing to draw
// and the next click starts a new path.
void AddPathTool::Clear() {
    Points.clear();
    Widths.clear();
    Sharpness.clear();
    Ribbon.clear();
    CentreLine = Polyline();
}

bool AddPathTool::OnLButtonDown(const CursorPoint* point) {
    if (IsCameraLeftPress(point)) {
        return true;
    }
    Vec3 ground;
    if (!PickGround(*point, ground)) {
        return false;
    }
    // The floating point already stands at the end of the list. Adding another behind it turns the
    // old one into a clicked point and makes the new one float: A, B becomes A, B, B, and the next
    // move shifts only the last.
    AppendPoint(ground);
    if (Points.size() == 1) {
        // The first click also starts the floating point.
        Points.push_back(ground);
        BuildPreview();
    }
    RequestRedraw();
    return true;
}

bool AddPathTool::OnMouseMove(const CursorPoint* point) {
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
    // The floating point always follows the mouse; the one-spot rule is for clicks, so that a move
    // never swallows a clicked point however far the view is zoomed out.
    Points.back() = ground;
    BuildPreview();
    RequestRedraw();
    return true;
}

bool AddPathTool::OnRButtonUp(const CursorPoint* point) {
    if (IsOwnRightClick(point)) {
        FinishPath();
    }
    return true;
}

bool AddPathTool::OnKeyDown(int32_t key) {
    switch (key) {
    case Platform::Key::Backspace:
        RemoveLastPath();
        return true;
    case Platform::Key::Enter:
        FinishPath();
        return true;
    default:
        return HandleCommonKey(key);
    }
}

// Compares the floating point with the last clicked one, not the argument itself. If they are less
// than 8 pixels apart the click is dropped, which keeps a double click from adding two points on
// one spot.
void AddPathTool::AppendPoint(const Vec3& point) {
    const size_t n = Points.size();
    if (n >= 2 && ScreenDistanceSquared(Points[n - 1], Points[n - 2]) < SameSpotSquared) {
        RequestRedraw();
        return;
    }
    Points.push_back(point);
    BuildPreview();
}

// Must run after every change of Points, since Widths and Sharpness are passed on as bare pointers
// and need one entry per point. A lone point returns early and leaves the lists alone; the first
// click therefore builds the preview only once its floating point is added.
void AddPathTool::BuildPreview() {
    if (Points.size() < 2) {
        return;
    }
    Widths.assign(Points.size(), GetWidth());
    Sharpness.assign(Points.size(), GetSharpness());
    // The ends are sharp.
    Sharpness.front() = 1.0f;
    // With four points and a sharpness of 50 percent the list is 1, 0.5, 0.5, 1.
    Sharpness.back() = 1.0f;
    Ribbon.clear();
    BuildRibbon(Ribbon, Points, Sharpness.data(), Widths.data(), nullptr, nullptr, nullptr, DrapeMode::None);
    CentreLine.SetSpline(Points, Sharpness.data(), nullptr, false, DrapeMode::None);
}

// Uses the lists as BuildPreview left them, so they must be up to date with Points. An object of
// the wrong class is destroyed here; on success the caller receives it and has to commit it.
Object* AddPathTool::FinishShape() {
    Object* object = CreateObject();
    auto* path = As<Path>(object);
    if (path == nullptr) {
        if (object != nullptr) {
            App::Get().DestroyControl(object);
        }
        return nullptr;
    }
    path->Create(Points, Sharpness, Widths);
    return path;
}

void AddPathTool::FinishPath() {
    const size_t n = Points.size();
    if (n < 2) {
        return;
    }
    // A floating point less than 16 pixels from the last click is dropped, so finishing near that
    // click ends the path there. With only two points it is kept, because a path needs both.
    if (n > 2 && ScreenDistanceSquared(Points[n - 1], Points[n - 2]) < PathEndSquared) {
        Points.pop_back();
    }
    // Dropping the point left Widths and Sharpness one entry too long, and FinishShape hands them
    // to the path, so they are rebuilt first.
    BuildPreview();
    Object* object = FinishShape();
    if (object == nullptr) {
        return;
    }
    // Clearing has to wait until FinishShape has read the points, and a failed object returns
    // above with the drawing kept.
    Clear();
    FinishObject(object, GetCommandId());
}

// After the pop the last clicked point becomes the floating one and follows the mouse again: A, B
// and a floating point become A and a floating B. With two points only one was clicked, so the
// whole path goes.
void AddPathTool::RemoveLastPath() {
    if (Points.size() >= 3) {
        Points.pop_back();
        BuildPreview();
    } else if (!Points.empty()) {
        Clear();
    }
    RequestRedraw();
}

void AddPathTool::Render(RenderContext* context) {
    if (Points.empty() || Ribbon.empty()) {
        return;
    }
    // The lists are copied for the deferred drawing, since a mouse move or Clear can change the
    // members before it runs.
    std::vector<Vec3> ribbon = Ribbon;
    std::vector<Vec3> centre = CentreLine.points;
    std::vector<Vec3> points = Points;
    EditToolDrawing::Defer(context, [ribbon, centre, points](RenderContext& c) {
        EditToolDrawing::DrawLine(c, ribbon, true);
        EditToolDrawing::DrawLine(c, centre, false);
        EditToolDrawing::DrawHandles(c, points, false);
        EditToolDrawing::DrawLengths(c, points, false);
    });
}
