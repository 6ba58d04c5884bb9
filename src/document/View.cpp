// The view's cameras, transforms, screen and world conversion and the document block.
#include "document/View.h"

#include "core/App.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "document/CommandIds.h"
#include "document/RayQuery.h"
#include "document/RenderPass.h"
#include "document/ViewLocal.h"
#include "geometry/Constants.h"
#include "geometry/RayIntersect.h"
#include "geometry/ScalarMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The view of a camera; false when it or its product with the projection (which picking inverts) has no
// inverse, as a camera far beyond any garden has.
bool TryLookAt(const Camera& camera, const Matrix& projection, Transform& out) {
    out.matrix.LookAt(camera.eye, camera.at, camera.up);
    out.inverse = out.matrix;
    Matrix picking = out.matrix * projection;
    return out.inverse.TryInvert() && picking.TryInvert();
}

// What was last logged about a camera that cannot be shown as it is, so that a camera that stays so (in
// the walkthrough, every frame) is logged once.
std::string s_cameraTrouble;

void NoteCameraTrouble(const std::string& text) {
    if (text != s_cameraTrouble) {
        App::Get().Log("%s", text.c_str());
        s_cameraTrouble = text;
    }
}

ClassInfoOf<View> s_viewClass;

View* s_view = nullptr;
RenderPass s_renderPass;

// A drag ray shorter than this gives no plane hit.
constexpr float ShortestDragRay = 0.1f;

// (x, y, z, w) x m with all four components.
void TransformVec4(const float in[4], const Matrix& m, float out[4]) {
    for (int col = 0; col < 4; ++col) {
        out[col] = in[0] * m.m[0][col] + in[1] * m.m[1][col] + in[2] * m.m[2][col] + in[3] * m.m[3][col];
    }
}

} // namespace

Matrix PerspectiveFov(float fov, float aspect, float nearDistance, float farDistance) {
    const float yScale = 1.0f / std::tan(fov * 0.5f);
    const float xScale = yScale / aspect;
    const float depth = farDistance / (farDistance - nearDistance);
    return Matrix(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -nearDistance * depth, 0);
}

View::View(int32_t index, uint32_t magic) : Control(index, magic) {
    // The first view is the program's; another one made by name (a damaged document's object block)
    // must not take its place.
    if (s_view == nullptr) {
        s_view = this;
    }
}

View::~View() {
    if (s_view == this) {
        s_view = nullptr;
    }
    if (GetScreenProjection() == this) {
        SetScreenProjection(nullptr);
        if (App::Get().GetRenderPassService() == &s_renderPass) {
            App::Get().SetRenderPassService(nullptr);
        }
    }
}

void View::InstallServices() {
    SetScreenProjection(this);
    App::Get().SetRenderPassService(&s_renderPass);
}

View* View::Get() { return s_view; }

ClassInfo& View::GetClassInfo() { return s_viewClass; }

void View::SetWindow(ViewWindow* newWindow) { window = newWindow; }

void View::SetDocument(ViewDocument* newDocument) { document = newDocument; }

// ---- Cameras, transform and projection ----

Matrix View::BuildProjection(const Camera& camera) const {
    const Rect client = GetClientRect();
    const float height = static_cast<float>(std::max(1, client.GetHeight()));
    return PerspectiveFov(camera.fov, static_cast<float>(client.GetWidth()) / height, nearClip, farClip);
}

void View::UpdateTransforms() {
    if (window == nullptr || !window->HasDevice()) {
        App::Get().FatalError("Attempt to call View::UpdateTransforms() before device has been initialized");
        return;
    }
    Camera& camera = GetCurrentCamera();
    if (IsTopDown()) {
        camera.eye.x = camera.at.x;
        camera.eye.z = camera.at.z;
    }
    // An eye on its own target has no line of sight and no invertible view; a document can hold one.
    if (camera.eye.DistanceSquared(camera.at) < Tolerance * Tolerance) {
        NoteCameraTrouble("View::UpdateTransforms: the camera's eye is on its target; raising the eye");
        camera.eye.y += minDistance;
    }
    // A camera so far out that its view overflows cannot be shown: the view stays as it was.
    Transform look;
    if (!TryLookAt(camera, BuildProjection(camera), look)) {
        NoteCameraTrouble("View::UpdateTransforms: the camera at (" + FormatFloat(camera.eye.x) + ", " +
                          FormatFloat(camera.eye.y) + ", " + FormatFloat(camera.eye.z) +
                          ") has no view; the view stays");
        return;
    }
    s_cameraTrouble.clear();
    viewTransform = look;
    projection = BuildProjection(camera);
    window->SetListener(camera.eye, UnitOf(camera.at.Subtract(camera.eye)), Vec3(0.0f, 1.0f, 0.0f));
    window->SetRedraw();
}

void View::SetClipRange(float nearDistance, float farDistance) {
    nearClip = nearDistance;
    farClip = farDistance;
    UpdateTransforms();
}

void View::SetViewMode(int32_t newMode) {
    if (newMode != TopDownMode && newMode != PerspectiveMode) {
        App::Get().Log("View::SetViewMode: mode %d is neither top-down nor perspective; using perspective", newMode);
        newMode = PerspectiveMode;
    }
    mode = newMode;
    if (window != nullptr) {
        window->SelectViewTab(CommandIds::TopDown + mode);
    }
    UpdateTransforms();
    if (window != nullptr) {
        window->UpdateUI();
    }
}

void View::SetCamera(int32_t cameraMode, const Vec3& eye, const Vec3& at) {
    Camera& camera = GetCamera(cameraMode);
    camera.eye = eye;
    camera.at = at;
    SetViewMode(cameraMode <= TopDownMode ? TopDownMode : PerspectiveMode);
}

void View::SetEye(const Vec3& eye, bool update) {
    GetCurrentCamera().eye = eye;
    if (update) {
        UpdateTransforms();
    }
}

void View::SetAt(const Vec3& at, bool update) {
    GetCurrentCamera().at = at;
    if (update) {
        UpdateTransforms();
    }
}

void View::ResetCameras(const Vec3& size) {
    Camera& top = cameras[0];
    top.eye = {size.x * 0.5f, 4.0f * size.z, size.z * 0.5f};
    top.at = {size.x * 0.5f, 0.0f, size.z * 0.5f};
    top.up = {0.0f, 0.0f, 1.0f};
    top.fov = topDownFov;
    Camera& perspective = cameras[1];
    perspective.eye = {size.x * 0.5f, 0.4f * size.z, 0.0f};
    perspective.at = {size.x * 0.5f, 0.0f, size.z * 0.5f};
    perspective.up = {0.0f, 1.0f, 0.0f};
    perspective.fov = perspectiveFov;
    SetViewMode(TopDownMode);
}

void View::SelectTopDown() {
    if (IsTopDown()) {
        return;
    }
    SetViewMode(TopDownMode);
    // The plan view centres over what the perspective camera looked at, keeping its own height.
    Camera& top = cameras[0];
    const Vec3 target = cameras[1].at;
    top.at = target;
    top.eye = {target.x, std::max(top.eye.y, target.y + nearClip), target.z};
    UpdateTransforms();
}

void View::SelectPerspective() {
    if (!IsTopDown()) {
        return;
    }
    SetViewMode(PerspectiveMode);
    // The perspective camera keeps its direction and distance and looks at the plan view's target.
    Camera& perspective = cameras[1];
    const Vec3 offset = perspective.at.Subtract(perspective.eye);
    const float distance = offset.Length();
    perspective.at = cameras[0].at;
    perspective.eye = perspective.at.Subtract(UnitOf(offset).MulScalar(distance));
    UpdateTransforms();
}

void View::ZoomToSelection() {
    const int32_t current = mode;
    mode = IsTopDown() ? PerspectiveMode : TopDownMode;
    FitCamera();
    mode = current;
    FitCamera();
}

void View::StartWalkthrough() {
    if (walkthroughOpen || document == nullptr || document->IsRealtime() || window == nullptr) {
        return;
    }
    walkthroughOpen = true;
    // The tab of the view in use stays selected while the dialog is open.
    window->SelectViewTab(CommandIds::TopDown + mode);
    const bool confirmed = window->ShowRealtimeSettings();
    walkthroughOpen = false;
    if (confirmed) {
        document->StartRealtime();
    }
}

// ---- Screen and world ----

Rect View::GetClientRect() const {
    if (window == nullptr) {
        return {0, 0, 8, 8};
    }
    Rect client = window->GetClientRect();
    client.right = std::max(client.right, client.left + 8);
    client.bottom = std::max(client.bottom, client.top + 8);
    return client;
}

Rect View::GetDeviceRect() const { return window != nullptr ? window->GetDeviceViewport() : GetClientRect(); }

Matrix View::GetViewProjection() const { return viewTransform.matrix * projection; }

uint32_t View::ProjectWorldPoint(const Matrix& world, const Matrix& wvp, const Vec3& point, Vec3& screen) const {
    const Rect device = GetDeviceRect();
    uint32_t clipFlags = 0;
    ProjectToViewport(point, wvp, device, clipFlags);
    uint32_t unused = 0;
    screen = ProjectToViewport(point, world * GetViewProjection(), device, unused);
    return clipFlags;
}

void View::UnprojectScreenPoint(Vec3& out, const Matrix& inverse, const Vec2& screen) const {
    // A point just short of the far plane (depth 0.999), scaled by 10 so that the divide keeps its precision.
    const Rect device = GetDeviceRect();
    const float halfWidth = std::max(1.0f, static_cast<float>(device.GetWidth()) * 0.5f);
    const float halfHeight = std::max(1.0f, static_cast<float>(device.GetHeight()) * 0.5f);
    const float in[4] = {(screen.x - halfWidth) * 10.0f / halfWidth, (halfHeight - screen.y) * 10.0f / halfHeight,
                         9.99f, 10.0f};
    float p[4];
    TransformVec4(in, inverse, p);
    const float w = std::fabs(p[3]) > 1e-12f ? p[3] : 1e-12f;
    out = {p[0] / w, p[1] / w, p[2] / w};
}

void View::GetPickRay(const Vec2& screen, Vec3& nearPoint, Vec3& farPoint) const {
    const Rect client = GetClientRect();
    const Rect device = GetDeviceRect();
    const float x = screen.x * static_cast<float>(device.GetWidth()) / static_cast<float>(client.GetWidth());
    const float y = screen.y * static_cast<float>(device.GetHeight()) / static_cast<float>(client.GetHeight());
    Matrix inverse = viewTransform.matrix * BuildProjection(GetCurrentCamera());
    if (!inverse.TryInvert()) {
        // No ray leaves a view that cannot be inverted; a ray of no length hits nothing.
        nearPoint = farPoint = GetCurrentCamera().eye;
        return;
    }
    nearPoint = UnprojectFromViewport({x + static_cast<float>(device.left), y + static_cast<float>(device.top), 0.0f},
                                      inverse, device);
    farPoint = UnprojectFromViewport({x + static_cast<float>(device.left), y + static_cast<float>(device.top), 1.0f},
                                     inverse, device);
}

void View::WorldToScreen(CursorPoint& out, const Vec3& world) const {
    const Matrix m = viewTransform.matrix * BuildProjection(GetCurrentCamera());
    uint32_t clipFlags = 0;
    const Vec3 screen = ProjectToViewport(world, m, GetDeviceRect(), clipFlags);
    out.x = TruncateToInt(screen.x);
    out.y = TruncateToInt(screen.y);
}

bool View::PickObject(const Vec2& screen, Vec3& out, uint32_t rayFlags) {
    if (document == nullptr) {
        return false;
    }
    Vec3 nearPoint;
    Vec3 farPoint;
    GetPickRay(screen, nearPoint, farPoint);
    RayQuery query(nearPoint, farPoint, rayFlags, nullptr, nullptr, nullptr, 0);
    document->CastRay(query);
    if (!query.HasHit()) {
        return false;
    }
    out = query.hitPoint;
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && settings->gridSnap) {
        out = SnapToGrid(out, settings->gridSize);
    }
    return true;
}

void View::DragOnPlane(Vec3& out, const Vec2& screen, const Vec3& reference, Vec3& first, Plane& plane, bool starting) {
    if (starting) {
        plane = Plane(Vec3(0.0f, 1.0f, 0.0f), -reference.y);
        first = {0.0f, 0.0f, 0.0f};
    }
    out = {0.0f, 0.0f, 0.0f};
    Vec3 nearPoint;
    Vec3 farPoint;
    GetPickRay(screen, nearPoint, farPoint);
    const Vec3 ray = farPoint.Subtract(nearPoint);
    if (ray.Length() <= ShortestDragRay) {
        return;
    }
    // A ray that grazes the plane would meet it far away or not at all: tilt it about the reference
    // point until it looks down at least as steeply as the orbit's lowest pitch.
    const float pitch = PitchAngle(ray);
    if (pitch < MinOrbitPitch) {
        const float facing = FacingAngle(ray);
        Matrix tilt;
        tilt.Translate(reference.Negate());
        tilt.RotateY(-facing);
        tilt.RotateX(MinOrbitPitch - pitch);
        tilt.RotateY(facing);
        tilt.Translate(reference);
        nearPoint = nearPoint.Transform(tilt);
        farPoint = farPoint.Transform(tilt);
    }
    Vec3 hit;
    if (!RayIntersectsPlane(nearPoint, farPoint, plane, &hit)) {
        return;
    }
    if (starting) {
        first = hit;
    }
    out = hit.Subtract(first);
}

// ---- Document block ----

void View::SaveSettings(Persist* writer) {
    for (int32_t i = 0; i < 2; ++i) {
        char section[32];
        std::snprintf(section, sizeof(section), "[ViewSettings %d]", i);
        writer->Write(section, "");
        writer->WriteVec3("Eye", cameras[i].eye);
        writer->WriteVec3("At", cameras[i].at);
    }
    writer->WriteInt("ViewSetting", mode);
}

bool View::ReadSettings(Persist& reader, Records& records) {
    // Lines nobody reads (a block this program ignores, an unknown section) may stand before the
    // records: the first section is found by a forward search.
    auto sectionName = [](int32_t i) {
        char name[32];
        std::snprintf(name, sizeof(name), "[ViewSettings %d]", i);
        return std::string(name);
    };
    const uint32_t start = reader.Tell();
    if (!reader.SeekKey(sectionName(0).c_str())) {
        reader.Seek(start);
        if (!reader.SeekKey(sectionName(1).c_str())) {
            reader.Seek(start);
        }
    }
    for (int32_t section = 0; section < 2; ++section) {
        int32_t camera = -1;
        for (int32_t i = 0; i < 2 && camera < 0; ++i) {
            char value[8];
            if (reader.ReadValue(sectionName(i).c_str(), value, sizeof(value))) {
                camera = i;
            }
        }
        if (camera < 0) {
            break;
        }
        std::string text;
        if (reader.ReadString("Eye", text, "")) {
            records.eye[camera] = text;
        }
        if (reader.ReadString("At", text, "")) {
            records.at[camera] = text;
        }
    }
    // Lines nobody reads may stand before the mode; a document cut short has none.
    std::string text;
    if (reader.ReadString("ViewSetting", text, "") ||
        (reader.SeekKey("ViewSetting") && reader.ReadString("ViewSetting", text, ""))) {
        records.mode = text;
        return true;
    }
    return false;
}

void View::ApplySettings(const Records& records) {
    // A value with fewer numbers than three keeps the rest of the current one; one with a number that is
    // not finite keeps the current one whole, as every reader of documents does.
    auto apply = [](const char* name, const std::optional<std::string>& text, Vec3& value) {
        if (text) {
            float xyz[3] = {value.x, value.y, value.z};
            if (!AllFinite(xyz, ScanFloats(*text, xyz, 3))) {
                Persist::LogNonFinite(name, *text);
                return;
            }
            value = Vec3(xyz[0], xyz[1], xyz[2]);
        }
    };
    for (int32_t i = 0; i < 2; ++i) {
        Camera read = cameras[i];
        apply("Eye", records.eye[i], read.eye);
        apply("At", records.at[i], read.at);
        // A camera whose view cannot be built (one far beyond any garden) leaves the current one.
        Transform look;
        if (read.eye.DistanceSquared(read.at) >= Tolerance * Tolerance &&
            !TryLookAt(read, BuildProjection(read), look)) {
            App::Get().Log("View::ApplySettings: camera %d at (%g, %g, %g) has no view; the current one stays", i,
                           read.eye.x, read.eye.y, read.eye.z);
            continue;
        }
        cameras[i] = read;
    }
    // The plan camera always looks straight down from its eye.
    Camera& top = cameras[0];
    top.at = {top.eye.x, 0.0f, top.eye.z};
    top.up = {0.0f, 0.0f, 1.0f};
    SetViewMode(records.mode ? ParseInt(*records.mode) : mode);
    UpdateTransforms();
}

void View::LoadSettings(Persist* reader) {
    Records records;
    ReadSettings(*reader, records);
    ApplySettings(records);
}

// ---- Control ----

void View::Render(RenderContext* context) {
    (void)context;
    if (window != nullptr && !window->IsSizingOrMoving()) {
        window->RenderView(viewTransform, projection);
    }
}

void View::Update() {
    if (window != nullptr) {
        window->OnDeviceCheck();
    }
    if (document != nullptr && document->IsGroundChanging()) {
        Camera& camera = GetCurrentCamera();
        KeepAboveSurface(camera.eye, camera.at);
        UpdateTransforms();
    }
}
