// A camera path: a named closed loop of points, each with a view direction, a view angle, an
// elevation, a hold time and a speed. When it is the walkthrough's chosen camera and camera paths are on,
// the walkthrough flies the view along it; the movie recorder counts a loop's frames off-line. In the
// editor it shows its outline and a small camera at its first (or selected) point.
#pragma once

#include "core/Resource.h"
#include "document/ControlPointOutline.h"
#include "document/PropertyObject.h"
#include "render/Forward.h"

#include <cstdint>
#include <string>
#include <vector>

// The playback curves of one point of the path to the next.
struct CameraPathSegment {
    std::vector<Vec3> eye;
    float eyeLength = 1.0f;
    std::vector<Vec3> look;
    float lookLength = 1.0f;
};

class RealtimeCamera : public PropertyClass<RealtimeCamera> {
    ENGINE_CLASS(RealtimeCamera, PropertyObject)

public:
    static constexpr const char* Label = "Realtime Camera";
    static constexpr const char* ModelFile = "data\\ui\\camera.qvm";
    static constexpr float DefaultSpeed = 4.4f;
    static constexpr float DefaultElevation = 72.0f;
    static constexpr int32_t SamplesPerSegment = 64;
    static constexpr float RadiansToDegrees = 57.295776f;
    // A loop that takes longer than this many steps is taken as endless.
    static constexpr int32_t MaxCountedFrames = 90000;

    // The data channels, one value per point.
    enum Channel : int32_t { Heading = 0, Pitch = 1, Elevation = 2, Hold = 3, Speed = 4, ChannelCount = 5 };

    // Row ids.
    static constexpr int32_t RowTitle = 2;
    static constexpr int32_t RowSection = 3;
    static constexpr int32_t RowName = 4;
    static constexpr int32_t RowEditPoints = 5;
    static constexpr int32_t RowElevation = 6;
    static constexpr int32_t RowDirection = 7;
    static constexpr int32_t RowAngle = 8;
    static constexpr int32_t RowHold = 9;
    static constexpr int32_t RowSpeed = 10;
    static constexpr int32_t RowView = 11;

    RealtimeCamera(int32_t index, uint32_t magic);
    ~RealtimeCamera() override;
    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: a closed path through the points looking along the headings and pitches
    // (degrees, one per point), at the default elevation, hold and speed.
    void Create(const std::string& cameraName, const std::vector<Vec3>& points, const std::vector<float>& headings,
                const std::vector<float>& pitches);

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    bool GetScreenRect(Rect& rect) override;
    BoundingBox GetBounds() override;
    void RefreshModel() override { BuildPlayback(); }
    void MarkForRebuild() override { segments.clear(); }
    Matrix GetTransform() override { return path.GetMatrix(); }
    void ApplyTransform(const Matrix& matrix) override;
    ControlPointOutline* GetOutline() override { return &path; }
    void OnOutlineChanged() override;

    static const PropertyTable<RealtimeCamera>& GetPropertyTable();
    static PanelTitle GetTitle();
    static void StaticInit();

    // ---- Camera path ----
    const std::string& GetName() const { return name; }
    // -1 unless the camera is selected in point-edit mode with exactly one point selected.
    int32_t GetSelectedPoint() const;
    // The point's world position and its heading and pitch in radians.
    Vec3 GetPointView(int32_t i, float& heading, float& pitch) const;
    // The view of the one selected point (the panel's view row); false when GetSelectedPoint has none.
    bool GetSelectedPointView(Vec3& position, float& heading, float& pitch) const;
    // Whether this is the walkthrough's chosen camera.
    bool IsPlaying() const { return playing; }
    void SetPlaying(bool value) { playing = value; }
    // Builds the playback curves when this camera plays with camera paths on.
    void BuildPlayback();
    // One playback step at the App's clock, applied to the view.
    void Step();
    // The frames a whole loop takes at that frame time, plus 1; 0 without playback curves. Leaves the
    // playback state as it was.
    int32_t CountFrames(float frameTime);

    const std::vector<CameraPathSegment>& GetSegments() const { return segments; }
    int32_t GetSegment() const { return segment; }
    float GetSpeed() const { return speed; }
    bool HasLooped() const { return looped; }
    // Where the last step put the eye and the look-at point.
    const Vec3& GetEye() const { return eye; }
    const Vec3& GetLookAt() const { return lookAt; }

protected:
    void OnLoaded() override;

private:
    struct Playback {
        int32_t segment = 0;
        float segmentStart = 0.0f;
        float speed = 0.0f;
        float distance = 0.0f;
        int eyeIndex = 0;
        float eyeStart = 0.0f;
        int lookIndex = 0;
        float lookStart = 0.0f;
        bool looped = false;
    };
    void StepAt(float now, float dt, bool apply);
    void Reseat();
    // The path's keys; a path of an older document gets the channels a new camera has.
    void LoadPath(Persist& reader);
    void DrawCameraAt(RenderContext& context, int32_t point);
    float ChannelAt(int32_t channel, int32_t point) const;
    Playback SavePlayback() const;
    void RestorePlayback(const Playback& state);

    std::string name;
    ControlPointOutline path;
    ResourceRef<Model> cameraModel;
    int32_t segment = 0;
    std::vector<CameraPathSegment> segments;
    float segmentStartTime = 0.0f;
    float speed = 0.0f;
    float distance = 0.0f;
    int eyeCursor = 0;
    float eyeCursorStart = 0.0f;
    int lookCursor = 0;
    float lookCursorStart = 0.0f;
    bool playing = false;
    bool looped = false;
    Vec3 eye;
    Vec3 lookAt;
};
