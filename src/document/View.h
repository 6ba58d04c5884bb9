// The view: the engine part of the main window's client view. It holds the top-down and the
// perspective camera, turns the current one into the view transform and projection of every render,
// converts between screen points and world rays, moves the cameras for the navigation tools, keeps
// the camera above the ground, stores the cameras in the document and captures the frame for
// printing. It is also the screen projection through which the geometry library picks by distance.
#pragma once

#include "core/Control.h"
#include "document/Camera.h"
#include "document/EngineClass.h"
#include "document/ViewHost.h"
#include "geometry/Plane.h"
#include "geometry/ScreenProjection.h"
#include "platform/window/Bitmap.h"
#include "render/Transform.h"

#include <memory>
#include <optional>
#include <string>

// What printing the view needs of the program around it: the print dialog and the print service. The
// main window supplies the real ones.
class ViewPrinter {
public:
    virtual ~ViewPrinter() = default;
    // The print dialog; false when the user cancelled it.
    virtual bool ShowPrintDialog() = 0;
    // Lays the captured frame on the page and hands it to the printer.
    virtual void PrintPage(const Platform::Bitmap& frame) = 0;
};

class View : public Control, public ScreenProjection {
    ENGINE_CLASS(View, Control)

public:
    // Command ids of the view tabs and the view commands.

    static constexpr int32_t TopDownMode = 0;
    static constexpr int32_t PerspectiveMode = 1;
    static constexpr float MinEyeClearance = 6.0f;

    // Orbiting keeps the line of sight between these pitches (15 and 80 degrees looking down).
    static constexpr float MinOrbitPitch = 0.2617994f;
    static constexpr float MaxOrbitPitch = 1.3962634f;
    // Edge scrolling starts this many pixels from a window edge.
    static constexpr int32_t EdgeBand = 20;

    View(int32_t index, uint32_t magic);
    ~View() override;

    // The one view of the program, null before it is created and after it is gone.
    static View* Get();
    static ClassInfo& GetClassInfo();

    // The windows and the document the view works with (borrowed; null detaches).
    void SetWindow(ViewWindow* window);
    void SetDocument(ViewDocument* document);

    // Hands the view to the floors below: it becomes the geometry library's screen projection (picking by
    // screen distance) and its render pass answers App::Render. The program's start-up calls it once it
    // has made the view, and so does a test or a tool that makes one and draws or picks through it. The
    // destructor takes both back.
    void InstallServices();

    // ---- Cameras, transform and projection ----
    void UpdateTransforms();
    void SetClipRange(float nearDistance, float farDistance);
    bool IsTopDown() const { return mode <= TopDownMode; }
    int32_t GetViewMode() const { return mode; }
    void SetViewMode(int32_t newMode);
    void SetCamera(int32_t cameraMode, const Vec3& eye, const Vec3& at);
    void SetEye(const Vec3& eye, bool update);
    void SetAt(const Vec3& at, bool update);
    // Places both cameras over a lot of size.x by size.z and shows the top-down one.
    void ResetCameras(const Vec3& size);
    void SelectTopDown();
    void SelectPerspective();
    // Fits the cameras that are not current, then the current one, to the selection.
    void ZoomToSelection();
    void StartWalkthrough();

    // Mode 0 (or below) names the top-down camera, any other the perspective one.
    Camera& GetCamera(int32_t index) { return cameras[index <= TopDownMode ? 0 : 1]; }
    const Camera& GetCamera(int32_t index) const { return cameras[index <= TopDownMode ? 0 : 1]; }
    Camera& GetCurrentCamera() { return GetCamera(mode); }
    const Camera& GetCurrentCamera() const { return GetCamera(mode); }
    const Transform& GetViewTransform() const { return viewTransform; }
    const Matrix& GetProjection() const { return projection; }
    float GetNearClip() const { return nearClip; }
    float GetFarClip() const { return farClip; }
    float GetMinDistance() const { return minDistance; }
    // How close the eye may come to a surface it stands over.
    float GetMinEyeClearance() const { return MinEyeClearance; }
    float GetMaxPerspectiveDistance() const { return maxPerspectiveDistance; }
    float GetMaxTopDownDistance() const { return maxTopDownDistance; }

    // ---- Screen and world ----

    // The screen point of a point under the world matrix, and its clip flags against wvp.
    uint32_t ProjectWorldPoint(const Matrix& world, const Matrix& wvp, const Vec3& point, Vec3& screen) const;
    // The world point under a screen point just short of the far plane, through the inverse matrix.
    void UnprojectScreenPoint(Vec3& out, const Matrix& inverse, const Vec2& screen) const;
    // The world points under the screen point on the near and on the far plane.
    void GetPickRay(const Vec2& screen, Vec3& nearPoint, Vec3& farPoint) const;
    // The same ray as the scene takes it.
    void ScreenToWorldRay(const Vec2& screen, Vec3& nearPoint, Vec3& farPoint) const {
        GetPickRay(screen, nearPoint, farPoint);
    }
    // The screen pixel of a world point, truncated toward zero.
    void WorldToScreen(CursorPoint& out, const Vec3& world) const;
    using ScreenProjection::WorldToScreen;
    // The point where the ray under the screen point meets the scene, snapped to the grid when grid
    // snap is on; false when it meets nothing.
    bool PickObject(const Vec2& screen, Vec3& out, uint32_t rayFlags);
    bool CastRay(const Vec2& screen, Vec3& out, uint32_t rayFlags) { return PickObject(screen, out, rayFlags); }
    // How far a drag moved on a plane: starting fixes the horizontal plane through reference and the
    // first hit; later calls give the hit's offset from that first hit.
    void DragOnPlane(Vec3& out, const Vec2& screen, const Vec3& reference, Vec3& first, Plane& plane, bool starting);

    // ---- Navigation, with the cursor and camera saved when the drag began ----
    void ZoomByDrag(const CursorPoint& current, CursorPoint start, const Vec3& startEye);
    // A turn of the wheel worth that many pixels of vertical drag (positive away from the eye), as a
    // proportional step: a turn in and the same turn out give the distance back. The cursor stays.
    void ZoomByWheel(int32_t pixels);
    void PanByDrag(const CursorPoint& current, const CursorPoint& start, const Vec3& startEye, const Vec3& startAt);
    void OrbitByDrag(const CursorPoint& current, CursorPoint start, const Vec3& startEye);
    bool EdgeScroll(const CursorPoint& cursor);
    void FitCamera();
    // The ground offset of a screen drag from a to b (b follows a wrapped cursor).
    Vec3 ScreenDragToGround(const CursorPoint& a, CursorPoint& b);
    // Moves the target back onto the lot, the eye by the same amount.
    void ClampToTerrain(Vec3& eye, Vec3& at) const;
    // Keeps the eye at least the minimum distance in front of ground and water along its line of sight.
    void KeepAboveSurface(Vec3& eye, Vec3& at);

    // ---- Document block ----
    // The view's records as a document holds them, read before they are applied: the value texts of
    // each camera's "Eye" and "At" and of "ViewSetting", absent where the document has none.
    struct Records {
        std::optional<std::string> eye[2];
        std::optional<std::string> at[2];
        std::optional<std::string> mode;
    };
    void SaveSettings(Persist* writer);
    // Reads the two cameras' sections, in either order, and the view mode. The mode's line is the last
    // line every document is written with: false when the document ends without it.
    static bool ReadSettings(Persist& reader, Records& records);
    // Applies the records over the current cameras and mode; the plan camera then looks straight down.
    void ApplySettings(const Records& records);
    void LoadSettings(Persist* reader);

    // ---- Printing: a one-page document of the captured frame ----

    // Prints the current view (CommandIds::Print): prepares, prints the one page and ends.
    void Print(ViewPrinter& printer);
    // Nothing to print without a scene or during the walkthrough; otherwise the print dialog, then the
    // frame is captured unless one is held. False when printing stops (cancelled, or no frame).
    bool PreparePrinting(ViewPrinter& printer);
    const Platform::Bitmap* GetPrintBitmap() const { return printBitmap.get(); }
    void EndPrinting() { printBitmap.reset(); }

    // ---- Control ----
    void Render(RenderContext* context) override;
    void Update() override;
    void OnDeviceReset() override { UpdateTransforms(); }
    void Load(Persist* reader) override { LoadSettings(reader); }
    void Save(Persist* writer) override { SaveSettings(writer); }

    // ---- ScreenProjection ----
    Matrix GetViewProjection() const override;
    Rect GetClientRect() const override;

private:
    // The projection of the camera for the current client size.
    Matrix BuildProjection(const Camera& camera) const;
    float ClampDistance(float distance) const;
    // Moves both eye and target of the current camera by the offset, then keeps them on the lot and
    // above the ground.
    void MoveCurrentCamera(const Vec3& eye, const Vec3& at);
    Rect GetDeviceRect() const;
    // Renders one frame into a scratch file and reads it back into printBitmap.
    bool CapturePrintFrame();

    ViewWindow* window = nullptr;
    ViewDocument* document = nullptr;

    Camera cameras[2];
    int32_t mode = PerspectiveMode;
    Transform viewTransform;
    float nearClip = 6.0f;
    float farClip = 24000.0f;
    Matrix projection;
    std::unique_ptr<Platform::Bitmap> printBitmap;
    float perspectiveFov = 1.2217305f;
    float topDownFov = 0.1745329f;
    float maxPerspectiveDistance = 1800.0f;
    float maxTopDownDistance = 15600.0f;
    float minDistance = 48.0f;
    bool walkthroughOpen = false;
};

// A left-handed perspective projection: fov the vertical field of view, aspect width / height.
Matrix PerspectiveFov(float fov, float aspect, float nearDistance, float farDistance);
