// Control-point outlines: point editing, the property views of sharpness and channels, and picking.
#include "document/ControlPointOutline.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "document/Blob.h"
#include "document/Object.h"
#include "document/Prop.h"
#include "document/RayQuery.h"
#include "document/SceneHost.h"
#include "geometry/Constants.h"
#include "geometry/PointList.h"
#include "geometry/ScalarMath.h"
#include "geometry/ScreenProjection.h"
#include "platform/system/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Dropped points stay within this height of the ground plane.
constexpr float DropHeightLimit = 1080.0f;

// Without a scene host point mode counts as off, and the property setters then change the whole
// outline instead of the selected points.
bool IsPointModeOn() {
    const SceneHost* host = GetSceneHost();
    return host != nullptr && host->IsPointMode();
}

} // namespace

ControlPointOutline::~ControlPointOutline() = default;

// Replaces the points, which are kept in local space with the matrix that takes them to the world.
// sharpnessValues must hold one float per point, or be null for zeros. The selection is cleared.
// The curve is not rebuilt here; DropToTerrain does that.
int32_t ControlPointOutline::Set(const Matrix& matrix_, const std::vector<Vec3>& localPoints,
                                 const float* sharpnessValues, bool closed_, const std::vector<int32_t>* pointIds) {
    points = localPoints;
    const size_t n = points.size();
    if (sharpnessValues != nullptr) {
        sharpness.assign(sharpnessValues, sharpnessValues + n);
    } else {
        sharpness.assign(n, 0.0f);
    }
    closed = closed_;
    if (pointIds != nullptr && pointIds->size() == n) {
        ids = *pointIds;
        // The counter goes one past the highest id taken over, so later inserts cannot collide:
        // ids 4, 9 and 2 make the next one 10.
        nextId = ids.empty() ? 1 : *std::max_element(ids.begin(), ids.end()) + 1;
    } else {
        // Without a matching id list the points get fresh ids from the running counter, so an id
        // held from before does not come to name a different point.
        ids.resize(n);
        for (int32_t& id : ids) {
            id = nextId++;
        }
    }
    selected.assign(n, 0);
    // Channels keep their values but must stay as long as the points.
    for (OutlineDataChannel& channel : channels) {
        channel.values.resize(n, 0.0f);
    }
    matrix = matrix_;
    return static_cast<int32_t>(n);
}

// Drops the old channels with their ranges and makes new ones filled with zeros. A negative
// pointCount means the present number of points; an explicit count allows channels to be sized
// before Set, which later fits them to its points.
void ControlPointOutline::ResetChannels(int32_t channelCount, int32_t pointCount) {
    const size_t count = pointCount < 0 ? points.size() : static_cast<size_t>(pointCount);
    channels.assign(static_cast<size_t>(std::max(channelCount, 0)), OutlineDataChannel{});
    for (OutlineDataChannel& channel : channels) {
        channel.values.assign(count, 0.0f);
    }
}

// Sets the range that SetChannelValue enforces. Values, when given, must hold one float for each
// point the outline has now and are not checked against the range; null keeps the present ones.
void ControlPointOutline::SetChannelInfo(int32_t channel, float min, float max, const float* values, bool perSegment) {
    if (channel < 0 || channel >= GetChannelCount()) {
        Platform::Logf("ControlPointOutline::SetChannelInfo: no channel %d of %d", channel, GetChannelCount());
        return;
    }
    OutlineDataChannel& c = channels[static_cast<size_t>(channel)];
    c.min = min;
    c.max = max;
    c.perSegment = perSegment;
    if (values != nullptr) {
        c.values.assign(values, values + points.size());
    }
}

Matrix ControlPointOutline::GetInverse() const {
    Matrix inverse = matrix;
    inverse.Invert();
    return inverse;
}

// Works in world space, where heights are measured: takes the points there, sets their heights,
// brings the heights back to local space and rebuilds the curve. Picking and InsertPointAt use
// that curve, so call this after points change.
void ControlPointOutline::DropToTerrain(DrapeMode mode, float fixedHeight, int32_t channel) {
    std::vector<Vec3> world = points;
    matrix.TransformPoints(world.data(), static_cast<int>(world.size()));
    const Matrix inverse = GetInverse();
    const bool hasChannel = channel >= 0 && channel < GetChannelCount();
    for (size_t i = 0; i < world.size(); ++i) {
        Vec3& w = world[i];
        if (mode != DrapeMode::None) {
            // The limit holds the draped height alone. The channel's offset is added afterwards,
            // so a draped height of 1100 with an offset of 5 ends at 1085.
            w.y = std::clamp(DrapedHeight(w, mode), -DropHeightLimit, DropHeightLimit);
        } else {
            w.y = fixedHeight;
        }
        if (hasChannel) {
            w.y += channels[static_cast<size_t>(channel)].values[i];
        }
        // Just the height is taken back; local x and z keep their exact values instead of passing
        // through both matrices.
        points[i].y = w.Transform(inverse).y;
    }
    // The curve gets world points, so its pick methods take and return world positions.
    curve.SetSpline(world, sharpness.data(), nullptr, closed, mode);
}

// The function name goes to the log, so that a bad index can be traced to the method that was
// called with it.
bool ControlPointOutline::IsValidIndex(int32_t index, const char* function) const {
    if (index >= 0 && index < GetPointCount()) {
        return true;
    }
    Platform::Logf("%s: no point %d of %d", function, index, GetPointCount());
    return false;
}

Vec3 ControlPointOutline::GetPoint(int32_t index) const {
    if (!IsValidIndex(index, "ControlPointOutline::GetPoint")) {
        return {};
    }
    return points[static_cast<size_t>(index)].Transform(matrix);
}

// Stores the position in any case, but reports a move only when a local coordinate changed by at
// least Tolerance. The curve keeps its old shape until DropToTerrain runs.
bool ControlPointOutline::MovePoint(int32_t index, const Vec3& world) {
    if (!IsValidIndex(index, "ControlPointOutline::MovePoint")) {
        return false;
    }
    const Vec3 local = world.Transform(GetInverse());
    Vec3& p = points[static_cast<size_t>(index)];
    const bool moved = std::fabs(local.x - p.x) >= Tolerance || std::fabs(local.y - p.y) >= Tolerance ||
                       std::fabs(local.z - p.z) >= Tolerance;
    p = local;
    return moved;
}

void ControlPointOutline::SetPointSharpness(int32_t index, float value) {
    if (IsValidIndex(index, "ControlPointOutline::SetPointSharpness")) {
        sharpness[static_cast<size_t>(index)] = value;
    }
}

float ControlPointOutline::GetPointSharpness(int32_t index) const {
    return IsValidIndex(index, "ControlPointOutline::GetPointSharpness") ? sharpness[static_cast<size_t>(index)] : 0.0f;
}

int32_t ControlPointOutline::GetPointId(int32_t index) const {
    return IsValidIndex(index, "ControlPointOutline::GetPointId") ? ids[static_cast<size_t>(index)] : -1;
}

// Ids stay with their points while indices shift: inserting id 4 at index 1 of ids 1, 2, 3 gives
// 1, 4, 2, 3, and id 2 is then found at index 2. Returns -1 for an unknown id.
int32_t ControlPointOutline::FindPointById(int32_t id) const {
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : static_cast<int32_t>(found - ids.begin());
}

bool ControlPointOutline::IsPointSelected(int32_t index) const {
    return IsValidIndex(index, "ControlPointOutline::IsPointSelected") && selected[static_cast<size_t>(index)] != 0;
}

void ControlPointOutline::SetPointSelected(int32_t index, bool value) {
    if (IsValidIndex(index, "ControlPointOutline::SetPointSelected")) {
        selected[static_cast<size_t>(index)] = value ? 1 : 0;
    }
}

// Finds the place on the curve nearest to the world position and inserts a smooth, selected point
// there, with channel values blended from its neighbours. Returns the new index, or -1 when the
// curve offers no place.
int32_t ControlPointOutline::InsertPointAt(const Vec3& world) {
    Vec3 c;
    int32_t k = 0;
    if (curve.PickNearPoint(world, &c, &k) >= FarValue) {
        return -1;
    }
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && settings->gridSnap) {
        // Snapping comes before the change to local space because the grid lies in the world.
        c = SnapToGrid(c, settings->gridSize);
    }
    c = c.Transform(GetInverse());
    const int32_t n = GetPointCount();
    // A curve that was not rebuilt after the points changed may name a place past the points.
    k = std::clamp(k, 0, n);
    float f = 0.0f;
    int32_t a = 0;
    int32_t b = 0;
    if (n > 0 && !channels.empty()) {
        // The neighbours are the points before and after the insert place. In a closed outline of
        // 4 points, places 0 and 4 both lie between point 3 and point 0. At place 0 of an open one
        // both are point 0, so its values are copied.
        a = k > 0 ? k - 1 : (closed ? n - 1 : 0);
        b = k % n;
        const Vec3& qa = points[static_cast<size_t>(a)];
        const Vec3& qb = points[static_cast<size_t>(b)];
        float span = qb.Distance(qa);
        if (span < Tolerance) {
            // Coinciding neighbours would otherwise divide by zero.
            span = 1.0f;
        }
        // The share of the way from a to b, by straight distances. With the neighbours 10 apart
        // and the new point 4 from a, f is 0.4, and channel values 2 and 7 blend to 4.
        f = c.Distance(qa) / span;
    }
    OutlinePointRecord record;
    record.index = k;
    record.localPoint = c;
    record.id = nextId++;
    record.sharpness = 0.0f;
    for (const OutlineDataChannel& channel : channels) {
        const float va = n > 0 ? channel.values[static_cast<size_t>(a)] : 0.0f;
        const float vb = n > 0 ? channel.values[static_cast<size_t>(b)] : 0.0f;
        record.channelValues.push_back(va + (vb - va) * f);
    }
    InsertPointRecord(k, record);
    return k;
}

// Inserts into the parallel arrays at the same place, which keeps one index valid for them all. An
// index equal to the point count appends. The record's own id is used, so a deleted point comes
// back under its old id; it arrives selected, and channel values the record lacks become 0.
void ControlPointOutline::InsertPointRecord(int32_t index, const OutlinePointRecord& record) {
    if (index < 0 || index > GetPointCount()) {
        Platform::Logf("ControlPointOutline::InsertPointRecord: no place %d among %d points", index, GetPointCount());
        return;
    }
    const auto at = static_cast<std::ptrdiff_t>(index);
    points.insert(points.begin() + at, record.localPoint);
    ids.insert(ids.begin() + at, record.id);
    sharpness.insert(sharpness.begin() + at, record.sharpness);
    selected.insert(selected.begin() + at, 1);
    for (size_t j = 0; j < channels.size(); ++j) {
        const float value = j < record.channelValues.size() ? record.channelValues[j] : 0.0f;
        channels[j].values.insert(channels[j].values.begin() + at, value);
    }
}

// Copies what InsertPointRecord needs to put the point back after a deletion. The selection state
// is not part of it. Returns null for a bad index.
std::unique_ptr<OutlinePointRecord> ControlPointOutline::SnapshotPoint(int32_t index) const {
    if (!IsValidIndex(index, "ControlPointOutline::SnapshotPoint")) {
        return nullptr;
    }
    auto record = std::make_unique<OutlinePointRecord>();
    const auto i = static_cast<size_t>(index);
    record->index = index;
    record->localPoint = points[i];
    record->id = ids[i];
    record->sharpness = sharpness[i];
    for (const OutlineDataChannel& channel : channels) {
        record->channelValues.push_back(channel.values[i]);
    }
    return record;
}

// Refuses to go below 3 points for a closed outline or 2 for an open one. Callers must check the
// result before treating the point as gone.
bool ControlPointOutline::DeletePoint(int32_t index) {
    if (index < 0 || index >= GetPointCount()) {
        return false;
    }
    if (GetPointCount() <= (closed ? 3 : 2)) {
        return false;
    }
    const auto at = static_cast<std::ptrdiff_t>(index);
    points.erase(points.begin() + at);
    ids.erase(ids.begin() + at);
    sharpness.erase(sharpness.begin() + at);
    selected.erase(selected.begin() + at);
    for (OutlineDataChannel& channel : channels) {
        channel.values.erase(channel.values.begin() + at);
    }
    return true;
}

void ControlPointOutline::ClearPointSelection() { std::fill(selected.begin(), selected.end(), 0); }

// A segment counts when both its ends are selected. In a closed outline of 4 points with 0, 1 and
// 3 selected, that is 0 to 1 and the closing 3 to 0, so 2.
int32_t ControlPointOutline::CountSelectedSegments() const {
    const int32_t n = GetPointCount();
    int32_t count = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        count += selected[static_cast<size_t>(i)] != 0 && selected[static_cast<size_t>(i + 1)] != 0 ? 1 : 0;
    }
    // The n > 1 test keeps a single point from counting as a segment to itself.
    if (closed && n > 1 && selected[static_cast<size_t>(n - 1)] != 0 && selected[0] != 0) {
        ++count;
    }
    return count;
}

// The index is not checked; callers pass one within the points.
bool ControlPointOutline::IsPointEdited(int32_t index) const {
    return !IsPointModeOn() || selected[static_cast<size_t>(index)] != 0;
}

// Outside point mode every value is edited. In point mode a per-segment value belongs to the
// segment starting at its index, so both ends must be selected.
bool ControlPointOutline::IsChannelValueEdited(const OutlineDataChannel& channel, int32_t index) const {
    if (!IsPointModeOn()) {
        return true;
    }
    if (!channel.perSegment) {
        return selected[static_cast<size_t>(index)] != 0;
    }
    const int32_t n = GetPointCount();
    int32_t next = index + 1;
    if (next == n) {
        // The last point of an open outline starts no segment.
        if (!closed) {
            return false;
        }
        next = 0;
    }
    return selected[static_cast<size_t>(index)] != 0 && selected[static_cast<size_t>(next)] != 0;
}

// Returns the value shared by the edited entries, OutlineMixedValue as soon as two differ, or
// OutlineNoValue when none is edited. The comparison is exact, without Tolerance.
template <class Edited> float ControlPointOutline::CommonValue(const std::vector<float>& values, Edited edited) const {
    float common = OutlineNoValue;
    bool any = false;
    for (int32_t i = 0; i < static_cast<int32_t>(values.size()); ++i) {
        if (!edited(i)) {
            continue;
        }
        const float value = values[static_cast<size_t>(i)];
        if (!any) {
            common = value;
            any = true;
        } else if (value != common) {
            return OutlineMixedValue;
        }
    }
    return common;
}

// Fills either the text or the blob. With a common value the blob is left as it came, which tells
// the setters to use the text.
void ControlPointOutline::FillValueText(float common, const std::vector<float>& values, std::string& text,
                                        Blob& blob) const {
    if (common != OutlineMixedValue) {
        text = FormatFloat(common);
        return;
    }
    // Mixed values have no text; undo takes them all back from the blob.
    text.clear();
    blob.Assign(values.data(), values.size() * sizeof(float));
}

// Copies no more floats than both sides hold, so a blob taken with another point count neither
// overruns the values nor changes their number.
bool ControlPointOutline::RestoreValues(std::vector<float>& values, const Blob& blob) {
    size_t size = 0;
    const uint8_t* bytes = blob.Get(&size);
    const size_t count = std::min(values.size(), size / sizeof(float));
    if (bytes != nullptr && count > 0) {
        std::memcpy(values.data(), bytes, count * sizeof(float));
    }
    return true;
}

bool ControlPointOutline::SetSharpnessPercent(float percent) {
    // Written as a negated range test so that NaN is refused too.
    if (!(percent >= 0.0f && percent <= 100.0f)) {
        return false;
    }
    // Sharpness is stored as a fraction: 50 percent becomes 0.5.
    const float value = percent * 0.01f;
    bool changed = false;
    for (int32_t i = 0; i < GetPointCount(); ++i) {
        float& s = sharpness[static_cast<size_t>(i)];
        if (IsPointEdited(i) && std::fabs(s - value) >= Tolerance) {
            s = value;
            changed = true;
        }
    }
    return changed;
}

// The two marker values skip the scaling to percent; multiplied by 100 they would no longer be
// recognised by FillValueText and other callers.
float ControlPointOutline::GetSharpness() const {
    const float common = CommonValue(sharpness, [this](int32_t i) { return IsPointEdited(i); });
    return common == OutlineMixedValue || common == OutlineNoValue ? common : common * 100.0f;
}

void ControlPointOutline::GetSharpnessText(std::string& text, Blob& blob) const {
    FillValueText(GetSharpness(), sharpness, text, blob);
}

// A filled blob wins over the text and restores the values of all points, selected or not; text
// changes the edited points alone.
bool ControlPointOutline::SetSharpnessText(const char* text, const Blob* blob) {
    if (blob != nullptr && !blob->IsEmpty()) {
        return RestoreValues(sharpness, *blob);
    }
    return SetSharpnessPercent(ParseFloat(text != nullptr ? text : ""));
}

// Refuses a value outside the channel's range, or NaN, and returns true only if an edited value
// differed by at least Tolerance.
bool ControlPointOutline::SetChannelValue(int32_t channel, float value) {
    if (channel < 0 || channel >= GetChannelCount()) {
        Platform::Logf("ControlPointOutline::SetChannelValue: no channel %d of %d", channel, GetChannelCount());
        return false;
    }
    OutlineDataChannel& c = channels[static_cast<size_t>(channel)];
    if (!(value >= c.min && value <= c.max)) {
        return false;
    }
    bool changed = false;
    for (int32_t i = 0; i < GetPointCount(); ++i) {
        float& v = c.values[static_cast<size_t>(i)];
        if (IsChannelValueEdited(c, i) && std::fabs(v - value) >= Tolerance) {
            v = value;
            changed = true;
        }
    }
    return changed;
}

float ControlPointOutline::GetChannelValue(int32_t channel) const {
    if (channel < 0 || channel >= GetChannelCount()) {
        return OutlineNoValue;
    }
    const OutlineDataChannel& c = channels[static_cast<size_t>(channel)];
    return CommonValue(c.values, [this, &c](int32_t i) { return IsChannelValueEdited(c, i); });
}

void ControlPointOutline::GetChannelText(int32_t channel, std::string& text, Blob& blob) const {
    if (channel < 0 || channel >= GetChannelCount()) {
        text = FormatFloat(OutlineNoValue);
        return;
    }
    FillValueText(GetChannelValue(channel), channels[static_cast<size_t>(channel)].values, text, blob);
}

// A bad channel skips the blob and falls through to SetChannelValue, which logs it and returns
// false.
bool ControlPointOutline::SetChannelValueText(int32_t channel, const char* text, const Blob* blob) {
    if (blob != nullptr && !blob->IsEmpty() && channel >= 0 && channel < GetChannelCount()) {
        return RestoreValues(channels[static_cast<size_t>(channel)].values, *blob);
    }
    return SetChannelValue(channel, ParseFloat(text != nullptr ? text : ""));
}

// Chooses the point closest to the ray in world units, then accepts it by its distance in pixels,
// so the reach of a pick is the same on screen at any zoom.
void ControlPointOutline::PickPoint(RayQuery& query, Object* object) const {
    int32_t best = -1;
    float bestSquared = 0.0f;
    Vec3 bestOnRay;
    Vec3 bestWorld;
    for (int32_t i = 0; i < GetPointCount(); ++i) {
        const Vec3 w = points[static_cast<size_t>(i)].Transform(matrix);
        const Vec3 r = ClosestPointOnSegment(w, query.origin, query.end);
        const float squared = r.DistanceSquared(w);
        if (best < 0 || squared < bestSquared) {
            best = i;
            bestSquared = squared;
            bestOnRay = r;
            bestWorld = w;
        }
    }
    if (best < 0 || !(ScreenDistanceSquared(bestOnRay, bestWorld) < PointPickPixelsSquared)) {
        return;
    }
    const float distance = bestOnRay.Distance(query.origin);
    // A hit already in the query wins a tie.
    if (!(distance < query.bestDistance)) {
        return;
    }
    query.Offer(object, bestOnRay, Vec3(0, 1, 0), distance, best, 0);
}

// Offers the outline as a whole, with part index 0 wherever the curve was hit.
void ControlPointOutline::PickCurve(RayQuery& query, Object* object) const {
    Vec3 onCurve;
    const float distance = curve.PickNearRay(query.origin, query.end, &onCurve);
    if (distance < FarValue) {
        query.Offer(object, onCurve, Vec3(0, 1, 0), distance, 0, 0);
    }
}

void ControlPointOutline::PickSegment(RayQuery& query, Object* object) const {
    Vec3 onCurve;
    int32_t k = 0;
    const float distance = curve.PickNearRay(query.origin, query.end, &onCurve, &k);
    // The count test also protects the remainder below from a division by zero.
    if (distance >= FarValue || GetPointCount() == 0) {
        return;
    }
    // Two offers: the segment before the insert place, then (just nearer) the point that ends it.
    query.Offer(object, onCurve, Vec3(0, 1, 0), distance, k - 1, 0);
    // The remainder wraps the closing segment's end: with 4 points and k = 4 the offers are 3,
    // then 0.
    query.Offer(object, onCurve, Vec3(0, 1, 0), distance - Tolerance, k % GetPointCount(), 0);
}

bool ControlPointOutline::GetPointScreenRect(int32_t index, Rect& rect) const {
    if (!IsValidIndex(index, "ControlPointOutline::GetPointScreenRect")) {
        return false;
    }
    const Vec3 world = GetPoint(index);
    // GetPoint already applied the matrix, so the identity is passed to avoid transforming twice.
    return ProjectToScreenRect(Matrix::Identity(), &world, 1, sizeof(Vec3), rect);
}

// Shows channel 0 as a check box: 1 when the edited values share a number above 0, 0 when they
// share another, blank when they differ. A null object, or one without outline, channels or edited
// values, gives PropIntNone. The markers must be tested before the sign.
int32_t GetOutlineChannelCheck(Object* object) {
    ControlPointOutline* outline = object != nullptr ? object->GetOutline() : nullptr;
    if (outline == nullptr || outline->GetChannelCount() == 0) {
        return PropIntNone;
    }
    const float value = outline->GetChannelValue(0);
    if (value == OutlineNoValue) {
        return PropIntNone;
    }
    if (value == OutlineMixedValue) {
        return PropIntBlank;
    }
    return value > 0.0f ? 1 : 0;
}
