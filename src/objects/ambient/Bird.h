// A small bird of the walkthrough. It flies in from far away along a curved path, lands on a free
// perch of a fountain or waterfall, idles there with random animations, takes off when its time is up
// or when the camera comes close, flies away and, after a pause, comes back to another free perch. A
// bird that lands on water sets it rippling while it sits.
#pragma once

#include "core/Control.h"
#include "core/Resource.h"
#include "document/Forward.h"
#include "objects/ambient/Actor.h"
#include "render/Forward.h"

#include <array>
#include <cstdint>
#include <vector>

enum class BirdState : int32_t { Away = 0, Arriving = 1, Perched = 2, Leaving = 3 };

class Bird : public Actor {
    ENGINE_CLASS(Bird, Actor)

public:
    // The animation slots, in the order of the species' clip names.
    enum Clip : int32_t {
        IdleClip = 0, // six of them, 0 to 5
        TakeoffClip = 6,
        FlyClip = 7,
        GlideClip = 8,
        PrepareLandClip = 9,
        LandClip = 10,
        ClipCount = 11
    };
    static constexpr int32_t IdleClipCount = 6;
    static constexpr const char* ClipFiles[ClipCount] = {
        "bird_idle0.qva",   "bird_idle1.qva", "bird_idle2.qva", "bird_idle3.qva",    "bird_idle4.qva", "bird_idle5.qva",
        "bird_takeoff.qva", "fly.qva",        "glide.qva",      "bird_prepland.qva", "bird_land.qva"};
    static constexpr const char* Folder = "data\\wildlife\\bird\\";
    static constexpr const char* SpeciesNames[3] = {"jay", "robin", "sparrow"};
    static constexpr float SpeciesScales[3] = {0.06f, 0.05f, 0.04f};

    static constexpr float Never = 9999999.0f;
    static constexpr float CruiseSpeed = 105.6f;
    static constexpr float PerchSpeed = 1.76f;
    static constexpr float MaxPitch = 0.78539816f;
    // The arriving bird slows down over this last stretch, the leaving one speeds up over the first.
    static constexpr float LandingStretch = 14.0f;
    static constexpr float TakeoffStretch = 18.0f;
    static constexpr float LookAhead = 12.0f;
    // Walking (eye below this height), only the horizontal distance to the eye counts.
    static constexpr float FlyingEyeHeight = 192.0f;
    static constexpr float StartleDistanceSquared = 1296.0f;
    static constexpr int32_t SamplesPerPoint = 32;
    // The flight path in the bird's frame at a perch: x across, y up, z out from the perch.
    static constexpr int32_t TemplatePointCount = 8;
    static const Vec3 FlightTemplate[TemplatePointCount];

    Bird(int32_t index, uint32_t magic);
    ~Bird() override;
    static ClassInfo& GetClassInfo();

    // ---- set-up by the wildlife creator ----
    void SetSpecies(int32_t value) { species = value; }
    int32_t GetSpecies() const { return species; }
    void SetClip(int32_t slot, Animation* animation);
    void SetNextStateTime(float time) { nextStateTime = time; }
    void SetPosition(const Vec3& value) { position = value; }

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    // Rays that startle meet the bird's box: it offers itself and is startled.
    void RayPick(RayQuery& query) override;

    // Whether the camera has come close; once startled, a bird stays so until its next approach.
    bool IsStartled();

    BirdState GetState() const { return state; }
    float GetStateTime() const { return stateTime; }
    float GetNextStateTime() const { return nextStateTime; }
    float GetNextAnimationTime() const { return nextAnimationTime; }
    const Vec3& GetPositionNow() const { return position; }
    float GetHeading() const { return heading; }
    float GetPitch() const { return pitch; }
    float GetSizeFactor() const { return sizeFactor; }
    float GetDistance() const { return distance; }
    float GetPathLength() const { return pathLength; }
    const std::vector<Vec3>& GetFlightPath() const { return flightPath; }
    Perch* GetPerch() const { return perch; }
    bool IsSplashChecked() const { return splashChecked; }
    Handle GetRippleEmitter() const { return rippleEmitter; }

private:
    static float Now();
    static float Step();

    void PlayAnimation(int32_t slot, bool loop, float fade, float minimum, float maximum);
    void BuildFlightPath(bool arriving);
    bool FlightStep(bool arriving);
    void TurnTowardTargets();
    void ApplyPose();
    void StartApproach();
    void ApproachStep();
    void Land();
    void PerchedStep();
    void StartLeaving();
    void LeaveStep();
    void GoAway();
    void RemoveRippleEmitter();
    bool IsPlaying(int32_t slot) const;

    Vec3 position;
    float heading = 0.0f;
    float pitch = 0.0f;
    int32_t species = 0;
    float targetHeading = 0.0f;
    float targetPitch = 0.0f;
    BirdState state = BirdState::Away;
    float stateTime = 0.0f;
    float nextStateTime = Never;
    float nextAnimationTime = Never;
    Perch* perch = nullptr;
    std::vector<Vec3> flightPath;
    float distance = 0.0f;
    float pathLength = 0.0f;
    int32_t cursorSegment = 0;
    float cursorStart = 0.0f;
    bool splashChecked = false;
    float sizeFactor = 1.0f;
    Handle rippleEmitter;
    std::array<ResourceRef<Animation>, ClipCount> clips;
    bool startled = false;
};
