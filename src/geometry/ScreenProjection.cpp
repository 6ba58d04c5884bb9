// Projection of world points to the view's client pixels.
#include "geometry/ScreenProjection.h"

#include "geometry/Constants.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Maps world points to client pixels with clip flags, and maps pixels with a depth back through an
// inverse matrix. Both conversions are free functions that take their matrix and rectangle as
// arguments. Screen distances and bounding rectangles instead go through the installed projection
// held here, so SetScreenProjection has to come first; until then they answer FarValue and false.
// The pointer is kept without ownership, so a projection must be replaced or cleared before it is
// destroyed.
ScreenProjection* s_projection = nullptr;

// Screen coordinates of points outside the view are limited to this, so that truncation to int stays
// defined and the rectangle keeps a useful size.
constexpr float ScreenLimit = 8000.0f;

} // namespace

Vec3 ProjectToViewport(const Vec3& p, const Matrix& m, const Rect& client, uint32_t& clipFlags) {
    const float x = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
    const float y = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
    const float z = p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43;
    const float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
    clipFlags = 0;
    // The sides are tested before the division by w, so a point can be classified even where w is
    // zero or negative.
    if (x < -w) {
        clipFlags |= ClipFlags::Left;
    }
    if (x > w) {
        clipFlags |= ClipFlags::Right;
    }
    if (y > w) {
        clipFlags |= ClipFlags::Top;
    }
    if (y < -w) {
        clipFlags |= ClipFlags::Bottom;
    }
    if (z < 0.0f || w <= Tolerance) {
        clipFlags |= ClipFlags::Near;
    }
    if (z > w) {
        clipFlags |= ClipFlags::Far;
    }
    // Where w is too small to divide by, 1 stands in; the Near flag is already set then, and it
    // tells callers to disregard the position.
    const float invW = w > Tolerance ? 1.0f / w : 1.0f;
    // Clip space runs from -1 to 1 with y up, pixels run down. In an 800 by 600 client at the
    // origin, x/w = 0.5 and y/w = 0.5 give (1.5 * 0.5 * 800, 0.5 * 0.5 * 600) = (600, 150).
    return {static_cast<float>(client.left) + (x * invW + 1.0f) * 0.5f * static_cast<float>(client.GetWidth()),
            static_cast<float>(client.top) + (1.0f - y * invW) * 0.5f * static_cast<float>(client.GetHeight()),
            z * invW};
}

Vec3 UnprojectFromViewport(const Vec3& screen, const Matrix& inverse, const Rect& viewport) {
    // At least one pixel each way, so an empty viewport does not divide by zero.
    const float width = std::max(1.0f, static_cast<float>(viewport.GetWidth()));
    const float height = std::max(1.0f, static_cast<float>(viewport.GetHeight()));
    const float x = (screen.x - static_cast<float>(viewport.left)) / width * 2.0f - 1.0f;
    const float y = 1.0f - (screen.y - static_cast<float>(viewport.top)) / height * 2.0f;
    const Matrix& m = inverse;
    const float z = screen.z;
    const float w = x * m._14 + y * m._24 + z * m._34 + m._44;
    const float invW = std::fabs(w) > 1e-12f ? 1.0f / w : 1.0f;
    return {(x * m._11 + y * m._21 + z * m._31 + m._41) * invW, (x * m._12 + y * m._22 + z * m._32 + m._42) * invW,
            (x * m._13 + y * m._23 + z * m._33 + m._43) * invW};
}

Vec3 ScreenProjection::ProjectPoint(const Vec3& p, const Matrix& m, uint32_t& clipFlags) const {
    // WorldToScreen and ProjectToScreenRect both come through this virtual call, so an override
    // changes both.
    return ProjectToViewport(p, m, GetClientRect(), clipFlags);
}

// The clip flags are dropped; a caller that must recognise a point behind the eye uses
// ProjectPoint.
Vec2 ScreenProjection::WorldToScreen(const Vec3& world) const {
    uint32_t flags = 0;
    const Vec3 screen = ProjectPoint(world, GetViewProjection(), flags);
    return {screen.x, screen.y};
}

void SetScreenProjection(ScreenProjection* projection) { s_projection = projection; }

ScreenProjection* GetScreenProjection() { return s_projection; }

float ScreenDistanceSquared(const Vec3& a, const Vec3& b) {
    if (s_projection == nullptr) {
        return FarValue;
    }
    return s_projection->WorldToScreen(a).DistanceSquared(s_projection->WorldToScreen(b));
}

bool ProjectToScreenRect(const Matrix& world, const void* points, int count, int stride, Rect& rect) {
    if (s_projection == nullptr || points == nullptr) {
        return false;
    }
    const Matrix m = world * s_projection->GetViewProjection();
    // Starts inside out, so the first point sets all four sides.
    Rect r{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    const auto* bytes = static_cast<const unsigned char*>(points);
    for (int i = 0; i < count; ++i) {
        Vec3 p;
        // The position is the first thing in each record; copying its bytes puts no alignment
        // demand on the stride.
        std::memcpy(&p, bytes + static_cast<size_t>(i) * static_cast<size_t>(stride), sizeof(Vec3));
        uint32_t flags = 0;
        Vec3 screen = s_projection->ProjectPoint(p, m, flags);
        // A point behind the eye, or one that projects to no finite place (a position far beyond any
        // garden), marks no pixel.
        if ((flags & ClipFlags::Near) != 0 || !std::isfinite(screen.x) || !std::isfinite(screen.y)) {
            continue;
        }
        // Unflagged points already lie within the client area and need no limit.
        if (flags != 0) {
            screen.x = std::clamp(screen.x, -ScreenLimit, ScreenLimit);
            screen.y = std::clamp(screen.y, -ScreenLimit, ScreenLimit);
        }
        const int x = static_cast<int>(screen.x);
        const int y = static_cast<int>(screen.y);
        ExtendRect(r, x, y);
        // Covers the whole pixel: a lone point at (10.7, 20.2) gives 10..11 by 20..21, which is
        // not empty.
        ExtendRect(r, x + 1, y + 1);
    }
    // Still inside out when no point was kept, including for a count of zero.
    if (r.left >= r.right || r.top >= r.bottom) {
        return false;
    }
    const Rect client = s_projection->GetClientRect();
    const bool overlaps =
        r.left < client.right && client.left < r.right && r.top < client.bottom && client.top < r.bottom;
    if (overlaps) {
        rect = r;
    }
    return overlaps;
}
