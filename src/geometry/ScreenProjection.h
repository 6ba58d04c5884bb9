// The view as the geometry library sees it: the camera's view and projection matrices and the
// client area of the window they draw into. Picking by screen distance and screen rectangles of
// point lists project through the current one, which the view installs and keeps up to date.
#pragma once

#include "geometry/Matrix.h"
#include "geometry/Rect.h"
#include "geometry/Vector.h"

#include <cstdint>

// Clip flags of a projected point.
struct ClipFlags {
    static constexpr uint32_t Left = 0x1;   // x < -w
    static constexpr uint32_t Right = 0x2;  // x > w
    static constexpr uint32_t Top = 0x4;    // y > w
    static constexpr uint32_t Bottom = 0x8; // y < -w
    static constexpr uint32_t Near = 0x10;  // in front of the near plane or behind the eye
    static constexpr uint32_t Far = 0x20;   // beyond the far plane
};

class ScreenProjection {
public:
    virtual ~ScreenProjection() = default;

    // The view matrix times the projection matrix of the current camera.
    virtual Matrix GetViewProjection() const = 0;
    // The client rectangle of the view's window, in pixels.
    virtual Rect GetClientRect() const = 0;

    // The point (x, y, z, 1) x m in client pixels (x right, y down; z the depth 0..1) with its clip
    // flags. A point behind the eye has no meaningful screen position and carries ClipFlags::Near.
    virtual Vec3 ProjectPoint(const Vec3& point, const Matrix& m, uint32_t& clipFlags) const;

    // The client pixel position of a world point.
    Vec2 WorldToScreen(const Vec3& world) const;
};

// The point (x, y, z, 1) x m mapped to the pixels of the viewport rectangle (x right, y down; z the depth
// 0..1), with its clip flags. The one projection under the view, the render context and picking.
Vec3 ProjectToViewport(const Vec3& point, const Matrix& m, const Rect& viewport, uint32_t& clipFlags);
// The reverse: the point whose projection through the matrix that `inverse` inverts lands on the
// viewport pixel (screen.x, screen.y) at depth screen.z (0 near, 1 far).
Vec3 UnprojectFromViewport(const Vec3& screen, const Matrix& inverse, const Rect& viewport);

// The projection that picking uses; null until a view installs one. Not owned.
void SetScreenProjection(ScreenProjection* projection);
ScreenProjection* GetScreenProjection();

// The squared distance in pixels between the screen positions of two world points; FarValue when no
// view is installed, so that nothing is picked by screen distance without one.
float ScreenDistanceSquared(const Vec3& a, const Vec3& b);

// The screen bounding rectangle of points (stride bytes apart) placed by the world matrix. Points
// behind the eye are skipped; points outside the view are limited to +-8000 pixels. True when the
// rectangle is not empty and overlaps the client area; the rectangle keeps its unclipped bounds and
// is written only then.
bool ProjectToScreenRect(const Matrix& world, const void* points, int count, int stride, Rect& rect);
