// The editable outline that most shaped scene objects own: the control points the user places and
// drags, a stable id, a corner sharpness and a selection flag per point, any number of per-point data
// channels, and the generated curve sampled from the points by the outline spline. Owners forward
// their outline-point operations to it and rebuild the curve when told the outline changed. Drawing
// the curve and the point markers belongs to the render context's floor.
#pragma once

#include "core/Forward.h"
#include "document/Forward.h"
#include "geometry/Matrix.h"
#include "geometry/Polyline.h"
#include "geometry/Rect.h"
#include "geometry/Vector.h"
#include "render/Forward.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Per-point data of an outline (heights, widths, depths, as the owner needs).
struct OutlineDataChannel {
    std::vector<float> values;
    float min = 0.0f;
    float max = 0.0f;
    // The value belongs to the segment that starts at the point rather than to the point.
    bool perSegment = false;
};

// The undo copy of one point.
struct OutlinePointRecord {
    int32_t index = 0;
    Vec3 localPoint;
    int32_t id = 0;
    float sharpness = 0.0f;
    std::vector<float> channelValues;
};

// The values of the sharpness and channel queries when the edited points differ, or when no point is
// edited.
inline constexpr float OutlineMixedValue = 9999999.0f;
inline constexpr float OutlineNoValue = -9999999.0f;

// A control point is picked within 16 pixels of the cursor (squared screen distance below 256).
constexpr float PointPickPixelsSquared = 256.0f;

// The check-box value of an outline's data channel 0 over the edited points: 1 when above 0, 0
// otherwise; PropIntNone when no point is edited and PropIntBlank when the points differ. The same
// for an object without an outline or channels: PropIntNone.
int32_t GetOutlineChannelCheck(Object* object);

class ControlPointOutline {
public:
    ControlPointOutline() = default;
    virtual ~ControlPointOutline();

    // Copies the points, sharpness (one per point, or null for 0) and closed flag, then the matrix.
    // With ids they are kept and the next id follows the largest; without, each point gets a fresh
    // id. The selection is cleared; channels and curve stay. Returns the number of points.
    int32_t Set(const Matrix& matrix, const std::vector<Vec3>& localPoints, const float* sharpnessValues, bool closed_,
                const std::vector<int32_t>* pointIds);
    // Replaces all channels by channelCount new ones of pointCount zero values (-1: the current
    // number of points).
    void ResetChannels(int32_t channelCount, int32_t pointCount = -1);
    void SetChannelInfo(int32_t channel, float min, float max, const float* values, bool perSegment);
    OutlineDataChannel& Channel(int32_t channel) { return channels[static_cast<size_t>(channel)]; }
    const OutlineDataChannel& Channel(int32_t channel) const { return channels[static_cast<size_t>(channel)]; }
    int32_t GetChannelCount() const { return static_cast<int32_t>(channels.size()); }
    // Puts the points on the surface (drape mode) or at a fixed height (DrapeMode::None), raised by a
    // channel's values unless the channel is -1, and rebuilds the curve on the surface.
    void DropToTerrain(DrapeMode mode, float fixedHeight, int32_t channel);

    // Point access. Indexes come from the outline itself; one outside it is refused with a log line.
    int32_t GetPointCount() const { return static_cast<int32_t>(points.size()); }
    bool IsClosed() const { return closed; }
    void SetClosed(bool value) { closed = value; }
    // The world position of a point.
    Vec3 GetPoint(int32_t index) const;
    // Stores the world position in local space; true when it moved by the tolerance or more.
    bool MovePoint(int32_t index, const Vec3& world);
    void SetPointSharpness(int32_t index, float value);
    float GetPointSharpness(int32_t index) const;
    int32_t GetPointId(int32_t index) const;
    int32_t FindPointById(int32_t id) const;
    int32_t GetNextId() const { return nextId; }
    bool IsPointSelected(int32_t index) const;
    void SetPointSelected(int32_t index, bool selected);
    // A new point on the curve near the world position (nearest to it within 8 pixels), selected,
    // with interpolated channel values; its index, or -1 when the position is not near the curve.
    // The curve is not rebuilt here.
    int32_t InsertPointAt(const Vec3& world);
    // Puts a recorded point back at the index, selected (the undo of a delete).
    void InsertPointRecord(int32_t index, const OutlinePointRecord& record);
    std::unique_ptr<OutlinePointRecord> SnapshotPoint(int32_t index) const;
    // Refused below the least number of points: 2 for an open outline, 3 for a closed one.
    bool DeletePoint(int32_t index);
    void ClearPointSelection();
    // Segments whose both ends are selected (the closing one only when closed).
    int32_t CountSelectedSegments() const;

    // Sharpness and channel values as the property panel sees them: over all points, or over the
    // selected ones in the scene's point-edit mode.
    bool SetSharpnessPercent(float percent);
    float GetSharpness() const;
    void GetSharpnessText(std::string& text, Blob& blob) const;
    bool SetSharpnessText(const char* text, const Blob* blob);
    bool SetChannelValue(int32_t channel, float value);
    float GetChannelValue(int32_t channel) const;
    void GetChannelText(int32_t channel, std::string& text, Blob& blob) const;
    bool SetChannelValueText(int32_t channel, const char* text, const Blob* blob);

    // Picking through the owner: each offers its hit to the query with the owner as the object.
    void PickPoint(RayQuery& query, Object* object) const;
    void PickCurve(RayQuery& query, Object* object) const;
    void PickSegment(RayQuery& query, Object* object) const;
    bool GetCurveBounds(Rect& rect) const { return curve.ScreenRect(&rect); }
    bool GetPointScreenRect(int32_t index, Rect& rect) const;

    // Drawing (OutlineRender.cpp). The markers: every control point as a screen sprite, the selected
    // ones in the selection texture. Render draws the curve in the colour, the markers when asked and,
    // with the "AutoDim" setting in point-edit mode, the edge lengths; outside a flush of the
    // far-to-near list it queues itself there and draws when the list is drawn.
    static constexpr const char* PointMarkerFile = "data\\ui\\CtrlPoint.tga";
    static constexpr const char* SelectedPointMarkerFile = "data\\ui\\SelCtrlPoint.tga";
    void DrawPointMarkers(RenderContext& context) const;
    void Render(RenderContext& context, bool markers, bool lengths, uint32_t color) const;

    // The outline's document keys: the closed flag, the channel and point counts, each point with its
    // channel values, then each channel's range. Points are written in world space and read back with
    // the identity matrix; the curve is the owner's to rebuild. A count out of range, or one that the
    // lines after it do not bear out, is reported to the reader as damage and leaves the outline as it
    // was (false).
    void Save(Persist& writer) const;
    bool Load(Persist& reader);
    static constexpr int32_t MaxPoints = 100000;
    static constexpr int32_t MaxChannels = 64;

    const Matrix& GetMatrix() const { return matrix; }
    // The local-to-world matrix of the points (a transform edit); the points and the curve stay.
    void SetMatrix(const Matrix& value) { matrix = value; }
    const std::vector<Vec3>& GetLocalPoints() const { return points; }
    const std::vector<float>& GetSharpnessValues() const { return sharpness; }
    Polyline& GetCurve() { return curve; }
    const Polyline& GetCurve() const { return curve; }

private:
    bool IsValidIndex(int32_t index, const char* function) const;
    Matrix GetInverse() const;
    // Whether the value of a point (or of the segment it starts) is edited now.
    bool IsPointEdited(int32_t index) const;
    bool IsChannelValueEdited(const OutlineDataChannel& channel, int32_t index) const;
    // The common value of the edited entries, OutlineMixedValue or OutlineNoValue.
    template <class Edited> float CommonValue(const std::vector<float>& values, Edited edited) const;
    void FillValueText(float common, const std::vector<float>& values, std::string& text, Blob& blob) const;
    static bool RestoreValues(std::vector<float>& values, const Blob& blob);

    Matrix matrix;
    Polyline curve;
    std::vector<Vec3> points;
    std::vector<int32_t> ids;
    std::vector<float> sharpness;
    std::vector<OutlineDataChannel> channels;
    std::vector<uint8_t> selected;
    bool closed = false;
    int32_t nextId = 1000;
};
