/*
 * Keeps 25 heights over a rectangle and turns them into curves, a terrain patch, pick results and
 * drawing. Build must run after the heights, the transform or the ground change: it fixes the
 * sample count and makes two sets of curves, plain ones holding the heights alone and draped ones
 * that follow the ground. BuildDeltas fills the cells between the plain curves, while Draw shows
 * the draped ones. The selection matters in the point-edit mode, where it decides which heights
 * are read and set.
 */
#include "objects/landscape/HeightGridNet.h"

#include "core/TextFormat.h"
#include "document/Blob.h"
#include "document/ControlPointOutline.h"
#include "document/HeightDeltaGrid.h"
#include "document/RayQuery.h"
#include "geometry/GridRaster.h"
#include "geometry/MeshHelpers.h"
#include "geometry/ScreenProjection.h"
#include "geometry/Spline.h"
#include "objects/landscape/GroundLocal.h"
#include "objects/landscape/LandscapeLocal.h"
#include "objects/landscape/Terrain.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A NaN fails the comparison, so it is refused along with values beyond the limit.
bool IsAcceptedHeight(float value) { return std::fabs(value) <= HeightGridNet::MaxHeight; }

void SetCurve(Polyline& curve, const std::vector<Vec3>& points, int32_t samples, DrapeMode drape) {
    SampleSpline(points, nullptr, curve.points, false, nullptr, drape, samples);
    curve.closed = false;
    curve.UpdateLength();
}

} // namespace

void HeightGridNet::Reset() {
    for (int32_t row = 0; row < Side; ++row) {
        for (int32_t column = 0; column < Side; ++column) {
            // Net coordinates run from -2 to 2 on both axes, with the middle point at the origin.
            // Index 7 is row 1, column 2 and lies at (0, 0, -1). The y value is not the point's
            // height: Build stores the ground's height there.
            points[static_cast<size_t>(row * Side + column)] = Vec3(float(column - 2), 0.0f, float(row - 2));
        }
    }
    heights.fill(0.0f);
    selected.fill(0);
}

bool HeightGridNet::IsTaken(int32_t index) const {
    return !Landscape::IsPointMode() || selected[static_cast<size_t>(index)] != 0;
}

float HeightGridNet::GetHeight(bool allPoints) const {
    bool any = false;
    float common = 0.0f;
    for (int32_t i = 0; i < PointCount; ++i) {
        if (!allPoints && !IsTaken(i)) {
            continue;
        }
        const float h = heights[static_cast<size_t>(i)];
        // The first point taken sets the value the others are compared with. Heights 10, 10 and 12
        // give OutlineMixedValue at the third, and no point taken gives OutlineNoValue.
        if (!any) {
            any = true;
            common = h;
        } else if (std::fabs(h - common) >= 1e-6f) {
            return OutlineMixedValue;
        }
    }
    return any ? common : OutlineNoValue;
}

// Asks for all points, so the selection has no influence. A common height of 0.005 counts as flat;
// a net standing at 50 throughout does not, although its points agree.
bool HeightGridNet::IsFlat() const { return std::fabs(GetHeight(true)) < 0.01f; }

bool HeightGridNet::SetHeight(float value) {
    if (!IsAcceptedHeight(value)) {
        return false;
    }
    bool changed = false;
    for (int32_t i = 0; i < PointCount; ++i) {
        float& h = heights[static_cast<size_t>(i)];
        // Points already at the value do not count as a change, so typing the same height again
        // returns false and the caller can skip its rebuild.
        if (IsTaken(i) && std::fabs(h - value) >= 1e-6f) {
            h = value;
            changed = true;
        }
    }
    return changed;
}

bool HeightGridNet::SetHeightText(const char* text, const Blob* blob) {
    if (blob == nullptr || blob->IsEmpty()) {
        // Without a block the text is one number for the points taken; a missing text is parsed as
        // an empty one. A block writes by index instead and ignores the selection.
        return SetHeight(ParseFloat(text != nullptr ? text : ""));
    }
    // A block restores the heights from the first on: as many as it holds, never more than the net has.
    const size_t count = std::min(blob->GetSize() / sizeof(float), static_cast<size_t>(PointCount));
    // A block of 10 bytes holds two whole floats, and its last two bytes are ignored. A refused
    // value leaves that point's height as it was, and the loop goes on.
    for (size_t i = 0; i < count; ++i) {
        float value = 0.0f;
        // Copied bytewise because the block is plain bytes and need not be aligned for a float.
        std::memcpy(&value, blob->Get() + i * sizeof(float), sizeof(float));
        if (IsAcceptedHeight(value)) {
            heights[i] = value;
        }
    }
    return true;
}

void HeightGridNet::GetHeightText(std::string& text, Blob& blob) const {
    const float common = GetHeight(false);
    if (common == OutlineMixedValue) {
        text.clear();
        // All 25 heights are stored, not just the selected ones, because SetHeightText restores a
        // block from the first point on.
        blob.Assign(heights.data(), sizeof(float) * heights.size());
        return;
    }
    text = FormatFloat(common);
}

bool HeightGridNet::SetPointHeight(int32_t index, float value) {
    if (index < 0 || index >= PointCount || !IsAcceptedHeight(value)) {
        return false;
    }
    heights[static_cast<size_t>(index)] = value;
    return true;
}

bool HeightGridNet::IsSelected(int32_t index) const {
    return index >= 0 && index < PointCount && selected[static_cast<size_t>(index)] != 0;
}

void HeightGridNet::SetSelected(int32_t index, bool on) {
    if (index >= 0 && index < PointCount) {
        selected[static_cast<size_t>(index)] = on ? 1 : 0;
    }
}

Vec3 HeightGridNet::GetWorldPoint(int32_t index) const {
    const Vec3& local = points[static_cast<size_t>(std::clamp(index, 0, PointCount - 1))];
    // The point is transformed at height 0 and then takes the ground height from the last Build,
    // so neither the object's own elevation nor the net height enters the result.
    Vec3 world = Vec3(local.x, 0.0f, local.z).Transform(netTransform);
    world.y = local.y;
    return world;
}

void HeightGridNet::Build(const Matrix& transform, float width, float length) {
    // Scaling comes before the object's transform and spreads -2 to 2 over the rectangle. A width
    // of 120 gives steps of 30, so column 4 lies 60 from the centre.
    netTransform = Matrix::Scaling(width / 4.0f, 1.0f, length / 4.0f) * transform;
    // One sample per five grid cells of the shorter side.
    samples = std::max(static_cast<int32_t>(std::min(length / 6.0f, width / 6.0f) * 0.2f), 2);
    std::vector<Vec3> line(Side);
    for (int32_t r = 0; r < Side; ++r) {
        for (int32_t i = 0; i < Side; ++i) {
            Vec3& point = points[static_cast<size_t>(r * Side + i)];
            Vec3 p = Vec3(point.x, 0.0f, point.z).Transform(netTransform);
            point.y = DrapedHeight(p, DrapeMode::Terrain);
            // The curve's point carries the net height, whereas the stored point has just received
            // the ground height.
            p.y = heights[static_cast<size_t>(r * Side + i)];
            line[static_cast<size_t>(i)] = p;
        }
        SetCurve(rowCurves[static_cast<size_t>(r)], line, samples, DrapeMode::None);
        SetCurve(rowCurvesDraped[static_cast<size_t>(r)], line, samples, DrapeMode::Terrain);
    }
    for (int32_t c = 0; c < Side; ++c) {
        for (int32_t i = 0; i < Side; ++i) {
            const Vec3& point = points[static_cast<size_t>(i * Side + c)];
            Vec3 p = Vec3(point.x, 0.0f, point.z).Transform(netTransform);
            p.y = heights[static_cast<size_t>(i * Side + c)];
            line[static_cast<size_t>(i)] = p;
        }
        SetCurve(columnCurves[static_cast<size_t>(c)], line, samples, DrapeMode::None);
        SetCurve(columnCurvesDraped[static_cast<size_t>(c)], line, samples, DrapeMode::Terrain);
    }
}

void HeightGridNet::BuildDeltas(HeightDeltaGrid& grid, const Vec3& origin) const {
    const int32_t s = samples;
    const int32_t m = (Side - 1) * s;
    for (int32_t k = 0; k < Side; ++k) {
        // Four segments of s samples make m points per curve. The check also covers a net that has
        // not been built, whose curves are empty; the grid is then left untouched.
        if (rowCurves[static_cast<size_t>(k)].points.size() != size_t(m) ||
            columnCurves[static_cast<size_t>(k)].points.size() != size_t(m)) {
            return;
        }
    }
    std::vector<Vec3> vertices(static_cast<size_t>(m) * static_cast<size_t>(m));
    // Two triangles per quad need six indices. With a shorter side of 600, s is 20 and m is 80, so
    // the 6400 vertices fit 16-bit indices.
    std::vector<uint16_t> indices(static_cast<size_t>(6) * static_cast<size_t>(m - 1) * static_cast<size_t>(m - 1));
    GridTriangleIndices(indices.data(), m, m);
    // Both ends of a segment are sampled: with s = 4 the parameters are 0, 1/3, 2/3 and 1.
    const float step = 1.0f / float(s - 1);
    for (int32_t r = 0; r < Side - 1; ++r) {
        for (int32_t c = 0; c < Side - 1; ++c) {
            // The four sides of the cell: rows r and r + 1 along u, columns c and c + 1 along v; each
            // corner is the mean of the two sides' points that meet there.
            const Vec3* a = &rowCurves[static_cast<size_t>(r)].points[static_cast<size_t>(c * s)];
            const Vec3* b = &rowCurves[static_cast<size_t>(r + 1)].points[static_cast<size_t>(c * s)];
            const Vec3* cl = &columnCurves[static_cast<size_t>(c)].points[static_cast<size_t>(r * s)];
            const Vec3* d = &columnCurves[static_cast<size_t>(c + 1)].points[static_cast<size_t>(r * s)];
            const Vec3 p00 = (a[0] + cl[0]) * 0.5f;
            const Vec3 p10 = (a[s - 1] + d[0]) * 0.5f;
            const Vec3 p01 = (b[0] + cl[s - 1]) * 0.5f;
            const Vec3 p11 = (b[s - 1] + d[s - 1]) * 0.5f;
            for (int32_t j = 0; j < s; ++j) {
                const float v = float(j) * step;
                for (int32_t i = 0; i < s; ++i) {
                    const float u = float(i) * step;
                    // A Coons patch: the blend between the two rows plus the blend between the two
                    // columns counts the corners twice, so their bilinear blend is subtracted. At
                    // a corner where both curves have height 10, that is 10 + 10 - 10 = 10.
                    const Vec3 p =
                        a[i] * (1 - v) + b[i] * v + cl[j] * (1 - u) + d[j] * u -
                        (p00 * ((1 - u) * (1 - v)) + p10 * (u * (1 - v)) + p01 * ((1 - u) * v) + p11 * (u * v));
                    // Cells follow one another in an m-wide vertex array. With s = 4, r = 1, c =
                    // 2, j = 3 and i = 0 the index is 7 * 16 + 8 = 120. The origin is in grid
                    // units and is therefore subtracted after the scaling.
                    vertices[static_cast<size_t>(r * s + j) * m + static_cast<size_t>(c * s + i)] =
                        ScaleToGridUnits(p) - origin;
                }
            }
        }
    }
    RasterizePolygonToGrid(grid.AsGrid16(), vertices, indices);
    SmoothGrid16(grid.AsGrid16(), 8);
}

void HeightGridNet::PickPoint(RayQuery& query, Object* object) const {
    Terrain* terrain = Ground::SceneTerrain();
    if (terrain == nullptr) {
        return;
    }
    // A separate query finds the ground under the ray, so the caller's query keeps its best hit
    // until a net point is offered.
    RayQuery ground(query.origin, query.end, RayQueryFlags::Terrain | RayQueryFlags::WantNormal, nullptr, nullptr,
                    nullptr, RayCaller::Surface);
    terrain->RayPick(ground);
    if (!ground.HasHit()) {
        return;
    }
    int32_t best = -1;
    for (int32_t i = 0; i < PointCount; ++i) {
        if (ScreenDistanceSquared(ground.hitPoint, GetWorldPoint(i)) < PointPickPixelsSquared) {
            best = i;
        }
    }
    const float distance = ground.hitPoint.Distance(query.origin);
    // The distance is that of the ground hit, not of the net point, and a nearer hit already in
    // the query wins.
    if (best >= 0 && distance < query.bestDistance) {
        query.Offer(object, ground.hitPoint, ground.hitNormal, distance, best, 0);
    }
}

void HeightGridNet::Draw(RenderContext& context, bool pointEditing) const {
    for (const auto* curves : {&rowCurvesDraped, &columnCurvesDraped}) {
        for (const Polyline& curve : *curves) {
            context.DrawLineStrip(curve.points.data(), static_cast<int32_t>(curve.points.size()), CurveColor);
        }
    }
    // The curves are shown whenever the net is drawn; the markers are left to point editing.
    if (!pointEditing) {
        return;
    }
    Texture* plain = GetTexture(ControlPointOutline::PointMarkerFile, false);
    Texture* marked = GetTexture(ControlPointOutline::SelectedPointMarkerFile, false);
    for (int32_t i = 0; i < PointCount; ++i) {
        context.DrawScreenSprite(GetWorldPoint(i), IsSelected(i) ? marked : plain, 8.0f, 8.0f, ShaderRow::Sprite2D,
                                 RenderContext::White);
    }
}
