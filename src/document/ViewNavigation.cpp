// Moving the view's cameras: zoom, pan and orbit drags, edge scrolling, fitting the selection, and the
// rules that keep the camera over the lot and above the ground.
#include "document/View.h"

#include "document/RayQuery.h"
#include "document/ViewLocal.h"
#include "geometry/Constants.h"
#include "geometry/ScalarMath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float SurfaceProbeBack = 2688.0f;
// Terrain, and ponds and streams always: the surfaces the camera must stay in front of.
constexpr uint32_t SurfaceRayFlags = 0x10004;
constexpr int32_t SurfaceRayCaller = 2;

constexpr float OrbitRadiansPerPixel = 0.005f;
// Zooming changes the distance by distance / farClip x this per pixel of drag.
constexpr float ZoomSpeed = 60.0f;
// Edge scrolling: the deepest overshoot into the band that still speeds up, and pixels of scroll per
// pixel of overshoot.
constexpr int32_t EdgeOvershootLimit = 80;
constexpr float EdgeSpeed = 0.25f;

// The ground offset of a drag from a to b for a camera: one pixel is the ground width it covers
// straight below the eye, and screen up is the camera's horizontal heading.
Vec3 GroundDelta(const Camera& camera, int32_t clientHeight, const CursorPoint& a, const CursorPoint& b) {
    Vec3 forward = camera.at.Subtract(camera.eye);
    forward.y = 0.0f;
    if (forward.Normalize() < Tolerance) {
        // Looking straight down, the camera's up vector is screen up.
        forward = camera.up;
    }
    const float heading = FacingAngle(forward);
    const int32_t halfHeight = std::max(clientHeight, 2) / 2;
    const float perPixel = std::tan(camera.fov * 0.5f) * camera.eye.y / static_cast<float>(halfHeight);
    const Vec3 delta(perPixel * static_cast<float>(a.x - b.x), 0.0f, perPixel * static_cast<float>(b.y - a.y));
    Vec3 out = delta.Transform(Matrix::RotationY(heading));
    out.y = 0.0f;
    return out;
}

void AddOffset(CursorPoint& point, const CursorPoint& offset) {
    point.x += offset.x;
    point.y += offset.y;
}

} // namespace

float View::ClampDistance(float distance) const {
    const float largest = IsTopDown() ? maxTopDownDistance : maxPerspectiveDistance;
    return std::clamp(distance, minDistance, std::max(minDistance, largest));
}

Vec3 View::ScreenDragToGround(const CursorPoint& a, CursorPoint& b) {
    if (window != nullptr) {
        AddOffset(b, window->WrapCursor(a));
    }
    return GroundDelta(GetCurrentCamera(), GetClientRect().GetHeight(), a, b);
}

void View::ClampToTerrain(Vec3& eye, Vec3& at) const {
    Vec3 size;
    if (document == nullptr || !document->GetTerrainSize(size)) {
        return;
    }
    // The target stays on the lot; the eye keeps its offset from it.
    auto clampAxis = [](float& eyeValue, float& atValue, float extent) {
        if (atValue > extent) {
            eyeValue -= atValue - extent;
            atValue = extent;
        } else if (atValue < 0.0f) {
            eyeValue -= atValue;
            atValue = 0.0f;
        }
    };
    clampAxis(eye.x, at.x, size.x);
    clampAxis(eye.z, at.z, size.z);
}

void View::KeepAboveSurface(Vec3& eye, Vec3& at) {
    if (document == nullptr) {
        return;
    }
    const Vec3 dir = UnitOf(at.Subtract(eye));
    RayQuery query(eye.Subtract(dir.MulScalar(SurfaceProbeBack)), eye.Add(dir.MulScalar(minDistance)), SurfaceRayFlags,
                   nullptr, nullptr, nullptr, SurfaceRayCaller);
    document->CastRay(query);
    if (!query.HasHit()) {
        return;
    }
    const Vec3 hit = query.hitPoint;
    eye = hit.Subtract(dir.MulScalar(minDistance));
    if (UnitOf(at.Subtract(eye)).Dot(dir) < 0.0f) {
        at = hit;
    }
}

void View::MoveCurrentCamera(const Vec3& eye, const Vec3& at) {
    Vec3 newEye = eye;
    Vec3 newAt = at;
    ClampToTerrain(newEye, newAt);
    KeepAboveSurface(newEye, newAt);
    Camera& camera = GetCurrentCamera();
    camera.eye = newEye;
    camera.at = newAt;
    UpdateTransforms();
}

void View::ZoomByDrag(const CursorPoint& current, CursorPoint start, const Vec3& startEye) {
    if (window != nullptr) {
        AddOffset(start, window->WrapCursor(current));
    }
    Camera& camera = GetCurrentCamera();
    const Vec3 offset = camera.at.Subtract(startEye);
    const float distance = offset.Length();
    const Vec3 dir = UnitOf(offset);
    // Dragging down moves away, up moves closer, in proportion to the distance.
    const float wanted = distance + distance / farClip * ZoomSpeed * static_cast<float>(current.y - start.y);
    Vec3 eye = camera.at.Subtract(dir.MulScalar(ClampDistance(wanted)));
    KeepAboveSurface(eye, camera.at);
    camera.eye = eye;
    UpdateTransforms();
}

void View::ZoomByWheel(int32_t pixels) {
    // Each pixel changes the distance by the factor a drag gives to its first pixel, so that steps
    // in and out multiply back to where they began; the wheel is no cursor, so nothing wraps.
    Camera& camera = GetCurrentCamera();
    const Vec3 offset = camera.at.Subtract(camera.eye);
    const float distance = offset.Length();
    const Vec3 dir = UnitOf(offset);
    const float perPixel = std::log1p(ZoomSpeed / farClip);
    const float wanted = distance * std::exp(perPixel * static_cast<float>(pixels));
    Vec3 eye = camera.at.Subtract(dir.MulScalar(ClampDistance(wanted)));
    KeepAboveSurface(eye, camera.at);
    camera.eye = eye;
    UpdateTransforms();
}

void View::PanByDrag(const CursorPoint& current, const CursorPoint& start, const Vec3& startEye, const Vec3& startAt) {
    Camera& camera = GetCurrentCamera();
    camera.eye = startEye;
    camera.at = startAt;
    // The ground follows the cursor, so the camera moves against the drag.
    CursorPoint from = start;
    const Vec3 delta = ScreenDragToGround(current, from).Negate();
    MoveCurrentCamera(startEye.Add(delta), startAt.Add(delta));
}

void View::OrbitByDrag(const CursorPoint& current, CursorPoint start, const Vec3& startEye) {
    if (IsTopDown()) {
        return;
    }
    if (window != nullptr) {
        AddOffset(start, window->WrapCursor(current));
    }
    Camera& camera = GetCurrentCamera();
    const Vec3 offset = camera.at.Subtract(startEye);
    const float distance = offset.Length();
    const float yaw = FacingAngle(offset) + static_cast<float>(current.x - start.x) * OrbitRadiansPerPixel;
    const float pitch = std::clamp(PitchAngle(offset) + static_cast<float>(current.y - start.y) * OrbitRadiansPerPixel,
                                   MinOrbitPitch, MaxOrbitPitch);
    Matrix turn = Matrix::RotationX(pitch);
    turn.RotateY(yaw);
    Vec3 eye = camera.at.Add(Vec3(0.0f, 0.0f, -distance).Transform(turn));
    KeepAboveSurface(eye, camera.at);
    camera.eye = eye;
    UpdateTransforms();
}

bool View::EdgeScroll(const CursorPoint& cursor) {
    const Rect client = GetClientRect();
    // Pixels past the inner border of the band, turned into a step of scroll.
    auto stepFor = [](int32_t overshoot) {
        return static_cast<int32_t>(static_cast<float>(std::min(overshoot, EdgeOvershootLimit)) * EdgeSpeed);
    };
    CursorPoint step;
    if (cursor.x > client.right - EdgeBand) {
        step.x += stepFor(cursor.x - (client.right - EdgeBand));
    }
    if (cursor.x < client.left + EdgeBand) {
        step.x -= stepFor(client.left + EdgeBand - cursor.x);
    }
    if (cursor.y > client.bottom - EdgeBand) {
        step.y += stepFor(cursor.y - (client.bottom - EdgeBand));
    }
    if (cursor.y < client.top + EdgeBand) {
        step.y -= stepFor(client.top + EdgeBand - cursor.y);
    }
    if (step.x == 0 && step.y == 0) {
        return false;
    }
    // The step is not a cursor position, so it is never wrapped.
    Camera& camera = GetCurrentCamera();
    const Vec3 delta = GroundDelta(camera, client.GetHeight(), CursorPoint{}, step).Negate();
    MoveCurrentCamera(camera.eye.Add(delta), camera.at.Add(delta));
    return true;
}

void View::FitCamera() {
    if (document == nullptr) {
        return;
    }
    Camera& camera = GetCurrentCamera();
    const Vec3 dir = UnitOf(camera.at.Subtract(camera.eye));
    BoundingBox box = document->GetSelectionBounds();
    if (!box.IsValid()) {
        return;
    }
    Vec3 centre = box.GetCenter();
    if (IsTopDown()) {
        centre.y = 0.0f;
    } else {
        float ground = 0.0f;
        if (document->SurfaceHeightAt(centre.x, centre.z, ground) && ground > centre.y) {
            centre.y = ground;
        }
    }
    // The box's size as the camera sees it: across, up and along the line of sight.
    Matrix frame;
    frame.LookAt(centre, centre.Add(dir), Vec3(0.0f, 1.0f, 0.0f));
    SceneBounds(box, frame);
    const Vec3 size = box.GetSize();
    const Rect client = GetClientRect();
    const float longer = static_cast<float>(std::max({client.GetWidth(), client.GetHeight(), 1}));
    const float shorter = static_cast<float>(std::max(std::min(client.GetWidth(), client.GetHeight()), 1));
    const float distance =
        std::max(size.x, size.y) * 0.5f / std::tan(camera.fov * 0.5f) * (longer / shorter) + size.z * 0.5f;
    MoveCurrentCamera(centre.Subtract(dir.MulScalar(ClampDistance(distance))), centre);
}
