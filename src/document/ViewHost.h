// What the view needs of the windows around it and of the document it looks at. The main window's
// viewport (which owns the render device) and the Scene supply these; the view reaches them only
// through the two interfaces, so that it sits below both.
#pragma once

#include "core/Control.h"
#include "document/Forward.h"
#include "geometry/BoundingBox.h"
#include "geometry/Matrix.h"
#include "geometry/Rect.h"
#include "render/Transform.h"

#include <string>

// The viewport child window, its device and the main window's bars.
class ViewWindow {
public:
    virtual ~ViewWindow() = default;

    // False until the render device exists.
    virtual bool HasDevice() const = 0;
    // The client rectangle of the active device window, at least 8 x 8.
    virtual Rect GetClientRect() const = 0;
    // The device's viewport rectangle in pixels.
    virtual Rect GetDeviceViewport() const = 0;
    // Keeps a dragged cursor inside the window by warping it to the opposite edge; the offset by which
    // the point moved, (0, 0) when it did not.
    virtual CursorPoint WrapCursor(const CursorPoint& point) = 0;
    virtual void SetRedraw() = 0;
    // Renders one frame with the transform and projection and presents it.
    virtual void RenderView(const Transform& viewTransform, const Matrix& projection) = 0;
    // The device's lost-device check, once a frame.
    virtual void OnDeviceCheck() = 0;
    // True while the main window runs a sizing or moving loop.
    virtual bool IsSizingOrMoving() const = 0;
    // The next rendered frame is also written to this BMP file.
    virtual void RequestScreenshot(const std::string& path) = 0;
    // Selects the view tab with the command id and refreshes the main window's bars.
    virtual void SelectViewTab(int32_t commandId) = 0;
    virtual void UpdateUI() = 0;
    // Places the sound listener at the eye.
    virtual void SetListener(const Vec3& position, const Vec3& forward, const Vec3& top) = 0;
    // The modal walkthrough settings dialog; true when the user confirmed it.
    virtual bool ShowRealtimeSettings() = 0;
};

// The document as the view needs it: rays into the scene, the lot and the selection.
class ViewDocument {
public:
    virtual ~ViewDocument() = default;

    virtual void CastRay(RayQuery& query) = 0;
    // The terrain's extent: x its width, z its depth; false while there is no terrain.
    virtual bool GetTerrainSize(Vec3& size) const = 0;
    // True while the terrain is dirty or being edited, so the camera must rise with the ground.
    virtual bool IsGroundChanging() const = 0;
    // The selected objects' box, or the terrain's box when the selection gives none.
    virtual BoundingBox GetSelectionBounds() = 0;
    // The height of the terrain's surface at (x, z); false outside the terrain.
    virtual bool SurfaceHeightAt(float x, float z, float& height) = 0;
    virtual bool IsRealtime() const = 0;
    virtual void StartRealtime() = 0;
};
