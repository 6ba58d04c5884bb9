// Camera paths: the path and its channels, its drawing and picking, its keys and rows, and playback.
#include "objects/ambient/RealtimeCamera.h"

#include "core/App.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "core/Units.h"
#include "document/DocumentStrings.h"
#include "document/OutlineProperties.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/View.h"
#include "geometry/Matrix.h"
#include "geometry/PointList.h"
#include "geometry/ScalarMath.h"
#include "geometry/Spline.h"
#include "objects/landscape/ObjectSupport.h"
#include "platform/ResourceIds.h"
#include "render/Device.h"
#include "render/Model.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace {

ClassInfoOf<RealtimeCamera> s_cameraClass;

constexpr float DegreesToRadians = 0.017453292f;
// Playback speed per unit of a point's speed setting, and the most the speed changes in a second.
constexpr float SpeedUnit = 12.0f;
constexpr float Acceleration = 48.0f;
constexpr float MaxSpeedSetting = 40.0f;
// Speed settings and hold times at or below about this size count as zero in StepAt.
constexpr float Small = 1e-6f;

// A row's text: the string table's, or the built-in one when the table lacks it.
std::string RowText(int id, const char* fallback) {
    // An empty result counts as a missing string, so a row's label is the fallback rather than
    // blank.
    std::string text = DocumentStringFirstPart(id);
    return text.empty() ? std::string(fallback) : text;
}

std::string CameraLabel() { return RowText(StringId::RealtimeCameraName, RealtimeCamera::Label); }

// The range of one data channel, in that channel's own unit: degrees for the heading and pitch,
// seconds for the hold.
struct ChannelLimits {
    float min;
    float max;
};
// Indexed by RealtimeCamera::Channel, so the order must be heading, pitch, elevation, hold, speed.
// The rows in GetPropertyTable repeat these numbers; change both together, or the panel will
// accept values that Create and LoadPath treat as out of range.
constexpr ChannelLimits s_limits[RealtimeCamera::ChannelCount] = {
    {-360.0f, 360.0f}, {-45.0f, 89.0f}, {1.0f, 2400.0f}, {0.0f, 99.0f}, {1.0f, 40.0f}};

// Without settings, camera paths count as off. Both BuildPlayback and Update ask this, so turning
// the setting off stops the stepping even when the curves are already built.
bool CameraPathsOn() {
    const Settings* settings = App::Get().GetSettings();
    return settings != nullptr && settings->rtCameraEnabled;
}

// Where a camera at a point looks: 10 units ahead, tilted by the pitch and then turned by the heading.
Vec3 LookPoint(const Vec3& point, float heading, float pitch) {
    // Takes radians, as GetPointView returns them. The offset is turned about the origin before
    // the point is added, so the distance from eye to look point stays 10 whatever the angles.
    return point + Vec3(0, 0, 10).TransformDirection(Matrix::RotationX(pitch) * Matrix::RotationY(heading));
}

} // namespace

RealtimeCamera::RealtimeCamera(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    // The camera model is an editor marker, so it neither receives nor casts light in the scene.
    flags &= ~(ObjectFlags::LitReceiver | ObjectFlags::LitCaster);
}

RealtimeCamera::~RealtimeCamera() = default;

ClassInfo& RealtimeCamera::GetClassInfo() { return s_cameraClass; }

void RealtimeCamera::Create(const std::string& cameraName, const std::vector<Vec3>& points,
                            const std::vector<float>& headings, const std::vector<float>& pitches) {
    name = cameraName;
    cameraModel = GetModelInstance(ModelFile, "");
    // Set comes first because the channels hold one value per point: ResetChannels sizes them to
    // the points just stored, and SetChannelInfo then fills them.
    path.Set(Matrix::Identity(), points, nullptr, true, nullptr);
    const size_t count = points.size();
    path.ResetChannels(ChannelCount, static_cast<int32_t>(count));
    // One buffer serves all five channels. Each pass writes every element before handing it over,
    // so nothing is left over from the channel before.
    std::vector<float> values(count);
    for (int32_t channel = 0; channel < ChannelCount; ++channel) {
        for (size_t i = 0; i < count; ++i) {
            switch (channel) {
            case Heading:
                // A heading or pitch list shorter than the points is allowed; the points beyond
                // its end get 0.
                values[i] = i < headings.size() ? headings[i] : 0.0f;
                break;
            case Pitch:
                values[i] = i < pitches.size() ? pitches[i] : 0.0f;
                break;
            case Elevation:
                values[i] = DefaultElevation;
                break;
            case Hold:
                values[i] = 0.0f;
                break;
            default:
                values[i] = DefaultSpeed;
                break;
            }
            // Keeps the caller's angles inside the channel's range: a pitch of 95 degrees is
            // stored as 89, a heading of -400 as -360.
            values[i] = std::clamp(values[i], s_limits[channel].min, s_limits[channel].max);
        }
        path.SetChannelInfo(channel, s_limits[channel].min, s_limits[channel].max, values.data(), false);
    }
    Reseat();
}

// Every point stands at its elevation above height 0.
void RealtimeCamera::Reseat() {
    SetDirty();
    // Elevation is channel 2, so the path needs at least three channels before it can be seated by
    // it. A path loaded with fewer gets here safely and keeps its heights.
    if (path.GetChannelCount() > Elevation) {
        path.DropToTerrain(DrapeMode::None, 0.0f, Elevation);
    }
}

// Reads a channel without trusting either index's upper end: a missing channel or a point outside
// the list gives 0. StepAt relies on this, since a missing speed then reads as 0 and takes the cut
// to the next point. The channel itself must not be negative.
float RealtimeCamera::ChannelAt(int32_t channel, int32_t point) const {
    if (channel >= path.GetChannelCount()) {
        return 0.0f;
    }
    const std::vector<float>& values = path.Channel(channel).values;
    return point >= 0 && point < static_cast<int32_t>(values.size()) ? values[static_cast<size_t>(point)] : 0.0f;
}

// Scans all the points and gives up at the second selected one, so a result of 0 or more means
// that exactly one point is selected. Render and GetSelectedPointView both treat -1 as nothing to
// show.
int32_t RealtimeCamera::GetSelectedPoint() const {
    if (!IsSelected() || !Landscape::IsPointMode()) {
        return -1;
    }
    int32_t found = -1;
    for (int32_t i = 0; i < path.GetPointCount(); ++i) {
        if (path.IsPointSelected(i)) {
            if (found >= 0) {
                return -1;
            }
            found = i;
        }
    }
    return found;
}

Vec3 RealtimeCamera::GetPointView(int32_t i, float& heading, float& pitch) const {
    // The channels store degrees; everything that builds a matrix from them needs radians, so the
    // conversion is done here once.
    heading = ChannelAt(Heading, i) * DegreesToRadians;
    pitch = ChannelAt(Pitch, i) * DegreesToRadians;
    return path.GetPoint(i);
}

void RealtimeCamera::DrawCameraAt(RenderContext& context, int32_t point) {
    Model* model = cameraModel.Get();
    // A point of -1, which GetSelectedPoint gives for no selection or several, ends here and draws
    // nothing.
    if (model == nullptr || point < 0 || point >= path.GetPointCount()) {
        return;
    }
    float heading = 0.0f;
    float pitch = 0.0f;
    const Vec3 at = GetPointView(point, heading, pitch);
    // The same order as in LookPoint, pitch first and then heading, so that the drawn camera faces
    // the way playback will look. The translation goes in afterwards, because it must not be
    // rotated.
    Matrix m = Matrix::RotationX(pitch) * Matrix::RotationY(heading);
    m._41 = at.x;
    m._42 = at.y;
    m._43 = at.z;
    // The matrix stays on the model after drawing. RayPick, GetBounds and GetScreenRect ask the
    // same model without placing it themselves.
    model->GetRoot().SetMatrix(m);
    model->Draw(context);
}

void RealtimeCamera::Render(RenderContext* context) {
    const Device* device = Device::GetCurrent();
    if (context == nullptr || Landscape::InWalkthrough() || (device != nullptr && device->IsRenderingOffscreen())) {
        return;
    }
    if (!IsSelected()) {
        // An unselected camera shows just its model at the first point, without the path's
        // outline.
        DrawCameraAt(*context, 0);
        return;
    }
    const bool pointMode = Landscape::IsPointMode();
    // In point mode the model moves to the one selected point, and disappears while none or
    // several are selected.
    DrawCameraAt(*context, pointMode ? GetSelectedPoint() : 0);
    // A camera that belongs to a group leaves out its own outline, even when selected.
    if (GetGroup().IsNull()) {
        path.Render(*context, pointMode, false, RenderContext::White);
    }
}

// Playback advances only for the chosen camera, with camera paths on, during a walkthrough. The
// curves must have been built by then; without them StepAt returns at once.
void RealtimeCamera::Update() {
    if (playing && CameraPathsOn() && Landscape::InWalkthrough()) {
        Step();
    }
}

void RealtimeCamera::LoadPath(Persist& reader) {
    if (!path.Load(reader)) {
        App::Get().Log("RealtimeCamera::Load: the outline was refused; the camera keeps no points");
    }
    const int32_t count = path.GetPointCount();
    if (path.GetChannelCount() != ChannelCount) {
        // A path without its five channels gets the values a new camera has.
        std::vector<float> headings(static_cast<size_t>(count), 0.0f);
        std::vector<float> pitches(static_cast<size_t>(count), 0.0f);
        // Saves what the old path has of channels 0 and 1, the heading and pitch. At most one
        // value per point is copied, so a list longer than the points cannot overrun the buffers,
        // and a shorter one leaves zeros at its end.
        for (int32_t i = 0; i < path.GetChannelCount() && i <= Pitch; ++i) {
            const std::vector<float>& values = path.Channel(i).values;
            std::copy(values.begin(), values.begin() + std::min<ptrdiff_t>(values.size(), count),
                      (i == Heading ? headings : pitches).begin());
        }
        // The points and the matrix are copied out before Create, which overwrites the path and
        // sets its matrix to identity. The points are local ones, so putting the matrix back
        // afterwards returns them to their place.
        std::vector<Vec3> points = path.GetLocalPoints();
        const Matrix matrix = path.GetMatrix();
        Create(name, points, headings, pitches);
        path.SetMatrix(matrix);
    }
    // The ranges in use are the ones in s_limits, whatever the document stored. By now the path
    // has all five channels, either loaded or made by Create, so each index is valid.
    for (int32_t channel = 0; channel < ChannelCount; ++channel) {
        OutlineDataChannel& c = path.Channel(channel);
        c.min = s_limits[channel].min;
        c.max = s_limits[channel].max;
    }
}

PropertyObject::PanelTitle RealtimeCamera::GetTitle() { return {RowTitle, CameraLabel()}; }

// The model is not among the saved keys, so it is fetched again here, and the points are seated at
// the elevations just loaded.
void RealtimeCamera::OnLoaded() {
    cameraModel = GetModelInstance(ModelFile, "");
    Reseat();
}

void RealtimeCamera::RayPick(RayQuery& query) {
    if (query.callerWord != RayCaller::Selection || !query.Accept(this)) {
        return;
    }
    Model* model = cameraModel.Get();
    if (model == nullptr || path.GetPointCount() == 0) {
        return;
    }
    // HitTest lowers bestDistance when the model is hit nearer than anything before it. Comparing
    // with the value from before the call makes this camera the hit object only when it is the
    // nearest so far.
    const float best = query.bestDistance;
    model->HitTest(query, false);
    if (query.bestDistance < best) {
        query.SetHitObject(this);
    }
}

bool RealtimeCamera::GetScreenRect(Rect& rect) {
    // While points are being edited the whole curve is what matters on screen, so its bounds
    // replace those of the small camera model.
    if (IsSelected() && Landscape::IsPointMode()) {
        return path.GetCurveBounds(rect);
    }
    Model* model = cameraModel.Get();
    return model != nullptr && model->GetScreenRect(&rect);
}

BoundingBox RealtimeCamera::GetBounds() {
    Model* model = cameraModel.Get();
    return model != nullptr ? model->GetBounds() : BoundingBox();
}

void RealtimeCamera::ApplyTransform(const Matrix& matrix) {
    // The points are seated again only if the transform was taken, since moving the outline can
    // shift them off their elevations.
    if (Landscape::SetOutlineTransform(path, matrix, "RealtimeCamera")) {
        Reseat();
    }
}

void RealtimeCamera::OnOutlineChanged() {
    Reseat();
    // The panel's view from the selected point follows the point while it is dragged.
    if (Scene* scene = Scene::Get(); scene != nullptr && IsSelected()) {
        scene->GetServices().RefreshPropertyPanel(GetClassId());
    }
}

// Built once, on the first call, and shared by all cameras. The elevation, direction and angle
// rows name Reseat as their change handler; hold and speed do not, as they leave the points where
// they are. The last entry has no row: it saves and loads the path itself.
const PropertyTable<RealtimeCamera>& RealtimeCamera::GetPropertyTable() {
    using namespace PropertyFlags;
    using Path = RealtimeCamera;
    static const PropertyTable<RealtimeCamera> s_table{
        Property<Path>(RowSection)
            .Row(PlainRow(PropType::PropGroup, [] { return RowText(StringId::CameraPath, "Camera Path"); })),
        Property<Path>(RowName)
            .Key("Name")
            .Row(PlainRow(PropType::PropString, [] { return RowText(StringId::CameraNameLabel, "Name"); }))
            .AddValue(std::string("Camera 1"))
            .Access(Member<&Path::name>()),
        Property<Path>(RowEditPoints)
            .Row(PlainRow(PropType::PropToggle, [] { return RowText(StringId::EditPoints, "Edit points"); })),
        ChannelProperty<Path, Elevation, &Path::Reseat>(
            RowElevation,
            LabelledBy(NumberRow(UnitKind::Length, 0, 1.0f, 2400.0f, "", 1.0f, 360.0f),
                       [] { return RowText(StringId::Elevation, "Elevation"); }),
            0.0f),
        // A single direction is brought into 0..360 before the limits are checked.
        ChannelProperty<Path, Heading, &Path::Reseat>(
            RowDirection,
            LabelledBy(NumberRow(UnitKind::Angle, 1, -360.0f, 360.0f, ""),
                       [] { return RowText(StringId::Direction, "Direction"); }),
            0.0f)
            .Text(
                [](Path& camera, std::string& text, Blob* blob) {
                    // GetChannelText needs a blob to write to, so a caller that passes none gets a
                    // throwaway one.
                    Blob unused;
                    camera.path.GetChannelText(Heading, text, blob != nullptr ? *blob : unused);
                },
                [](Path& camera, const char* text, const Blob* blob) {
                    // An empty blob means one typed value. It is wrapped before it is stored: 450
                    // becomes 90 and -90 becomes 270, so 450 is not judged against the 360 limit.
                    // Values that come with a blob are passed on as they are.
                    if (blob == nullptr || blob->IsEmpty()) {
                        const float degrees =
                            WrapAngle2Pi(ParseValue(UnitKind::Angle, text) * DegreesToRadians) * RadiansToDegrees;
                        if (camera.path.SetChannelValueText(Heading, FormatFloat(degrees).c_str(), nullptr)) {
                            camera.Reseat();
                        }
                    } else if (camera.path.SetChannelValueText(Heading, text, blob)) {
                        camera.Reseat();
                    }
                }),
        ChannelProperty<Path, Pitch, &Path::Reseat>(RowAngle,
                                                    LabelledBy(NumberRow(UnitKind::Angle, 1, -45.0f, 89.0f, ""),
                                                               [] { return RowText(StringId::Angle, "Angle"); }),
                                                    0.0f),
        ChannelProperty<Path, Hold>(RowHold,
                                    LabelledBy(NumberRow(UnitKind::Seconds, 1, 0.0f, 99.0f, ""),
                                               [] { return RowText(StringId::HoldTime, "Hold time"); }),
                                    0.0f),
        ChannelProperty<Path, Speed>(RowSpeed,
                                     LabelledBy(NumberRow(UnitKind::Number, 0, 1.0f, 40.0f, ""),
                                                [] { return RowText(StringId::CameraSpeed, "Camera speed"); }),
                                     DefaultSpeed),
        Property<Path>(RowView).Row(PlainRow(PropType::PropCamera, "")).Flags(NotInAddTable),
        Property<Path>().Keys([](Path& camera, Persist& writer) { camera.path.Save(writer); },
                              [](Path& camera, Persist& reader) { camera.LoadPath(reader); }),
    };
    return s_table;
}

void RealtimeCamera::StaticInit() { BuildDefaultProps(); }

bool RealtimeCamera::GetSelectedPointView(Vec3& position, float& heading, float& pitch) const {
    const int32_t point = GetSelectedPoint();
    if (point < 0) {
        return false;
    }
    position = GetPointView(point, heading, pitch);
    return true;
}

// ---- Playback ----

void RealtimeCamera::BuildPlayback() {
    // For a camera that does not play, the function leaves the old curves and state untouched.
    if (!playing || !CameraPathsOn()) {
        return;
    }
    // All playback state goes back to the start along with the curves, because the segment index,
    // distance and cursors have meaning only for the curves they were made with. A start time of 0
    // marks a segment whose clock has not started; StepAt sets it on its first step.
    segment = 0;
    segmentStartTime = 0.0f;
    speed = 0.0f;
    distance = 0.0f;
    eyeCursor = 0;
    eyeCursorStart = 0.0f;
    lookCursor = 0;
    lookCursorStart = 0.0f;
    looped = false;
    segments.clear();

    const int32_t count = path.GetPointCount();
    // Leaves segments empty, which StepAt and CountFrames both take as nothing to play.
    if (count == 0) {
        return;
    }
    std::vector<Vec3> points;
    std::vector<Vec3> looks;
    for (int32_t i = 0; i < count; ++i) {
        float heading = 0.0f;
        float pitch = 0.0f;
        const Vec3 point = GetPointView(i, heading, pitch);
        points.push_back(point);
        // The look points form a second loop with their own spline, so the view direction turns
        // smoothly between points instead of being interpolated as angles.
        looks.push_back(LookPoint(point, heading, pitch));
    }
    std::vector<Vec3> eyeCurve;
    std::vector<Vec3> lookCurve;
    SampleSpline(points, nullptr, eyeCurve, true, nullptr, DrapeMode::None, SamplesPerSegment);
    SampleSpline(looks, nullptr, lookCurve, true, nullptr, DrapeMode::None, SamplesPerSegment);
    for (int32_t i = 0; i < count; ++i) {
        CameraPathSegment piece;
        // Piece i is the run of 64 samples starting at i * 64: piece 2 takes samples 128 to 191 of
        // both curves.
        const auto from = static_cast<size_t>(i) * SamplesPerSegment;
        // Stops at the first piece either curve cannot fill, so each stored piece has its full 64
        // samples and front() is valid in StepAt.
        if (from + SamplesPerSegment > eyeCurve.size() || from + SamplesPerSegment > lookCurve.size()) {
            break;
        }
        piece.eye.assign(eyeCurve.begin() + ptrdiff_t(from), eyeCurve.begin() + ptrdiff_t(from + SamplesPerSegment));
        piece.look.assign(lookCurve.begin() + ptrdiff_t(from), lookCurve.begin() + ptrdiff_t(from + SamplesPerSegment));
        // At least 1, because StepAt divides by the eye length. Two points in the same place would
        // otherwise give a length of 0.
        piece.eyeLength = std::max(1.0f, PathLength(piece.eye, false));
        piece.lookLength = std::max(1.0f, PathLength(piece.look, false));
        segments.push_back(std::move(piece));
    }
}

void RealtimeCamera::Step() { StepAt(App::Get().GetGameTime(), App::Get().GetFrameStep(), true); }

// One step of playback: hold at the segment's first point, cut to the next point, or move along
// the curve. The hold and speed are those of the point the segment starts from. With apply false
// the view is left alone, which lets CountFrames run the same steps off-line.
void RealtimeCamera::StepAt(float now, float dt, bool apply) {
    const int32_t count = static_cast<int32_t>(segments.size());
    if (count == 0) {
        return;
    }
    segment = std::clamp(segment, 0, count - 1);
    // The path is closed, so the last segment leads back to 0. With a single segment, next is 0 as
    // well.
    const int32_t next = segment + 1 < count ? segment + 1 : 0;
    // Zero means not started, so the hold is timed from the first step taken and not from when the
    // curves were built.
    if (segmentStartTime == 0.0f) {
        segmentStartTime = now;
    }
    const float elapsed = now - segmentStartTime;
    const float hold = ChannelAt(Hold, segment);
    const float setting = ChannelAt(Speed, segment);
    const CameraPathSegment* piece = &segments[static_cast<size_t>(segment)];

    bool nextPoint = false;
    bool resetDistance = false;
    if (hold > 0.0f && elapsed < hold) {
        eye = piece->eye.front();
        lookAt = piece->look.front();
        // The camera leaves a hold from rest and has to speed up again.
        speed = 0.0f;
        resetDistance = true;
    } else if (setting < Small || (setting == MaxSpeedSetting && hold > 0.0f)) {
        // No speed, or the fastest with a hold: a cut straight to the next point.
        nextPoint = true;
    } else {
        // The default setting of 4.4 gives 52.8 units a second. At 48 units a second of
        // acceleration, that takes 1.1 seconds to reach from rest.
        float target = setting * SpeedUnit;
        const float fraction = distance / piece->eyeLength;
        if (ChannelAt(Hold, next) > Small && fraction > 0.9f) {
            // Slow down over the last tenth of a segment that ends in a hold.
            target *= std::max(0.1f, (1.0f - std::min(fraction, 1.0f)) * 10.0f);
        }
        speed = ApproachValue(speed, target, dt * Acceleration);
        distance += dt * speed;
        // Whatever distance is left over is dropped, since the next segment starts at 0. The speed
        // is kept, so the camera passes a point without a hold at full pace.
        if (distance >= piece->eyeLength) {
            nextPoint = true;
        } else {
            // Both curves are read at the same fraction, as their lengths differ: 50 along an eye
            // curve of 200 is 0.25, which is 75 along a look curve of 300.
            const float t = distance / piece->eyeLength;
            eye = PointAtDistance(piece->eye, t * piece->eyeLength, eyeCursor, eyeCursorStart, false);
            lookAt = PointAtDistance(piece->look, t * piece->lookLength, lookCursor, lookCursorStart, false);
        }
    }
    if (nextPoint) {
        segment = next;
        segmentStartTime = now;
        // The pointer must move on with the segment, or the eye would jump back to the start of
        // the piece just finished.
        piece = &segments[static_cast<size_t>(segment)];
        eye = piece->eye.front();
        lookAt = piece->look.front();
        resetDistance = true;
    }
    // The cursors remember a place on the current curves, so they have to return to the start
    // together with the distance.
    if (resetDistance) {
        distance = 0.0f;
        eyeCursor = 0;
        eyeCursorStart = 0.0f;
        lookCursor = 0;
        lookCursorStart = 0.0f;
    }
    if (apply) {
        if (View* view = View::Get()) {
            view->SetEye(eye, false);
            view->SetAt(lookAt, true);
        }
    }
    // Back at the first point, or a path of one point.
    if (segment == 0 && next == 0) {
        // Note that next still holds the value from the top of the step. With three points, the
        // step from segment 2 sets segment to 0 while next is 0; later steps within segment 0 have
        // next at 1. The flag then stays set until BuildPlayback, CountFrames or RestorePlayback
        // changes it.
        looped = true;
    }
}

RealtimeCamera::Playback RealtimeCamera::SavePlayback() const {
    // The values are matched by position, so their order must follow the fields of Playback.
    return {segment, segmentStartTime, speed, distance, eyeCursor, eyeCursorStart, lookCursor, lookCursorStart, looped};
}

void RealtimeCamera::RestorePlayback(const Playback& state) {
    segment = state.segment;
    segmentStartTime = state.segmentStart;
    speed = state.speed;
    distance = state.distance;
    eyeCursor = state.eyeIndex;
    eyeCursorStart = state.eyeStart;
    lookCursor = state.lookIndex;
    lookCursorStart = state.lookStart;
    looped = state.looped;
}

// Runs StepAt with a made-up clock until the loop closes, then puts everything back. The eye and
// look-at point are not part of Playback and are saved separately.
int32_t RealtimeCamera::CountFrames(float frameTime) {
    if (segments.empty()) {
        return 0;
    }
    const Playback saved = SavePlayback();
    const Vec3 savedEye = eye;
    const Vec3 savedLook = lookAt;
    // Starts at 1 and not 0, because StepAt reads a start time of 0 as not yet set.
    float now = 1.0f;
    segmentStartTime = 0.0f;
    looped = false;
    int32_t count = 0;
    while (!looped) {
        // The cap ends the loop for a path that never closes, for instance when the frame time is
        // 0 and nothing advances. At 30 frames a second it stands for 3000 seconds. The result is
        // then 90001, not an error value.
        if (count >= MaxCountedFrames) {
            App::Get().Log("RealtimeCamera::CountFrames: %s does not come back to its first point within %d frames",
                           name.c_str(), MaxCountedFrames);
            break;
        }
        StepAt(now, frameTime, false);
        now += frameTime;
        ++count;
    }
    RestorePlayback(saved);
    eye = savedEye;
    lookAt = savedLook;
    return count + 1;
}
