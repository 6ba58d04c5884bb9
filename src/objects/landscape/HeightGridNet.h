// The control net of a height grid: 5 x 5 points over the grid's rectangle, each with a height above or
// below the existing ground. Spline curves run through the net's rows and columns; the surface between
// them, a patchwork of Coons patches, is what the grid adds to the terrain. The points are picked on the
// screen and their heights set through the property panel: the selected ones in the point-edit mode,
// all of them otherwise.
#pragma once

#include "document/Forward.h"
#include "geometry/Matrix.h"
#include "geometry/Polyline.h"
#include "geometry/Vector.h"
#include "render/Forward.h"

#include <array>
#include <cstdint>
#include <string>

class HeightGridNet {
public:
    static constexpr int32_t Side = 5;
    static constexpr int32_t PointCount = Side * Side;
    // Heights beyond this are refused, from a text or from a file.
    static constexpr float MaxHeight = 2400.0f;
    static constexpr uint32_t CurveColor = 0x80FFFFFF;

    HeightGridNet() { Reset(); }

    // The points back to their layout on the ground, every height 0, nothing selected.
    void Reset();

    // Over all points, or over the selected ones in the point-edit mode unless all are asked for:
    // OutlineNoValue when none is taken, OutlineMixedValue when they differ, else their common height.
    float GetHeight(bool allPoints) const;
    // Flat nets change no ground.
    bool IsFlat() const;
    // Gives the value to the points GetHeight would take; false when none changed or the value lies
    // beyond MaxHeight either way.
    bool SetHeight(float value);
    // A typed value, or with a block of bytes the heights from the first on (at most all of them);
    // whether anything was taken.
    bool SetHeightText(const char* text, const Blob* blob);
    // The common height of the edited points; when they differ, an empty text and every height in the
    // block, so that an undo can restore them.
    void GetHeightText(std::string& text, Blob& blob) const;

    bool IsSelected(int32_t index) const;
    void SetSelected(int32_t index, bool on);
    float GetPointHeight(int32_t index) const { return heights[static_cast<size_t>(index)]; }
    // One point's height as a document holds it; false (and no change) beyond MaxHeight.
    bool SetPointHeight(int32_t index, float value);
    // A net point in world space, on the ground.
    Vec3 GetWorldPoint(int32_t index) const;

    // The curves and the points' ground heights for the object's transform and size.
    void Build(const Matrix& transform, float width, float length);
    // The patches written into the grid (origin in grid units), smoothed.
    void BuildDeltas(HeightDeltaGrid& grid, const Vec3& origin) const;
    // The ground under the ray, offered for the net point nearest to it on the screen (within 16 pixels).
    void PickPoint(RayQuery& query, Object* object) const;
    void Draw(RenderContext& context, bool pointEditing) const;

    int32_t GetSamplesPerSegment() const { return samples; }
    const Polyline& GetRowCurve(int32_t row) const { return rowCurves[static_cast<size_t>(row)]; }
    const Polyline& GetColumnCurve(int32_t column) const { return columnCurves[static_cast<size_t>(column)]; }

private:
    // Whether GetHeight and SetHeight take the point.
    bool IsTaken(int32_t index) const;

    Matrix netTransform;
    std::array<uint8_t, PointCount> selected{};
    std::array<Vec3, PointCount> points;
    std::array<float, PointCount> heights{};
    std::array<Polyline, Side> rowCurves;
    std::array<Polyline, Side> columnCurves;
    std::array<Polyline, Side> rowCurvesDraped;
    std::array<Polyline, Side> columnCurvesDraped;
    int32_t samples = 2;
};
