// Birds: the flight paths in and out, the states between and what startles them.
#include "objects/ambient/Bird.h"

#include "core/App.h"
#include "document/Effect.h"
#include "document/PerchList.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/SceneQueries.h"
#include "document/View.h"
#include "geometry/PointList.h"
#include "geometry/Random.h"
#include "geometry/RayIntersect.h"
#include "geometry/ScalarMath.h"
#include "geometry/Spline.h"
#include "objects/ambient/WaterAccess.h"
#include "render/Animation.h"
#include "render/Model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

ClassInfoOf<Bird> s_birdClass;

constexpr float QuarterTurn = Pi * 0.5f;
// How far above and below a landed bird the splash probe reaches.
constexpr float SplashProbe = 24.0f;

PerchList* ScenePerches() {
    Scene* scene = Scene::Get();
    return scene != nullptr ? scene->GetPerchList() : nullptr;
}

// One step of an angle toward its target, the short way round, never past it.
float TurnToward(float angle, float target, float step) {
    // AngleDifference gives the signed short way, and the goal is angle plus that difference, not
    // target itself. From 3.0 to -3.0 the goal is about 3.28, so the turn crosses Pi instead of
    // going back through 0.
    const float difference = AngleDifference(angle, target);
    if (std::fabs(difference) <= 1e-6f) {
        return angle;
    }
    return ApproachValue(angle, angle + difference, difference > 0.0f ? step : -step);
}

} // namespace

// In leaving order: the perch is the origin and the last point lies 1236 out and 564 up.
// BuildFlightPath reverses a copy for arrivals.
const Vec3 Bird::FlightTemplate[TemplatePointCount] = {
    Vec3(0, 0, 0),     Vec3(0, 24, 12),   Vec3(0, 48, 36),   Vec3(0, 84, 96),
    Vec3(0, 204, 180), Vec3(0, 324, 312), Vec3(0, 396, 528), Vec3(0, 564, 1236),
};

ClassInfo& Bird::GetClassInfo() { return s_birdClass; }

// The bird starts Away with nextStateTime at Never, so it stays hidden until SetNextStateTime
// gives Update a time it can reach.
Bird::Bird(int32_t index, uint32_t magic) : Actor(index, magic), species(RandomInt(0, 2)), stateTime(Now()) {}

Bird::~Bird() = default;

float Bird::Now() { return App::Get().GetGameTime(); }
float Bird::Step() { return App::Get().GetFrameStep(); }

void Bird::SetClip(int32_t slot, Animation* animation) {
    if (slot >= 0 && slot < ClipCount) {
        clips[size_t(slot)] = animation;
    }
}

bool Bird::IsPlaying(int32_t slot) const {
    const Animation* clip = clips[size_t(slot)].Get();
    return clip != nullptr && GetPlayer() != nullptr && GetPlayer()->IsPlaying(clip->GetName());
}

void Bird::PlayAnimation(int32_t slot, bool loop, float fade, float minimum, float maximum) {
    if (AnimationPlayer* player = GetPlayer()) {
        player->Play(clips[size_t(slot)].Get(), loop, fade);
    }
    nextAnimationTime = minimum >= Never ? Never : Now() + RandomFloat(minimum, maximum);
}

// The flag latches: only StartApproach clears it, so a startled bird still leaves after the camera
// has backed off.
bool Bird::IsStartled() {
    if (startled) {
        return true;
    }
    const View* view = View::Get();
    if (view == nullptr) {
        return false;
    }
    const Vec3 eye = view->GetCurrentCamera().eye;
    Vec3 d = position - eye;
    if (eye.y < FlyingEyeHeight) {
        d.y = 0.0f;
    }
    // The limit is 36 squared. With the eye at 64, a bird 100 higher and 30 away across the ground
    // counts 900 and is startled; with the eye at 200, the height difference would count too.
    if (d.Dot(d) < StartleDistanceSquared) {
        startled = true;
    }
    return startled;
}

void Bird::RayPick(RayQuery& query) {
    if (query.callerWord != RayCaller::Startle || GetModel() == nullptr) {
        return;
    }
    const BoundingBox bounds = GetBounds();
    if (!query.segmentBox.Overlaps(bounds) || !query.Accept(this)) {
        return;
    }
    Vec3 point;
    if (RayIntersectsBox(bounds, query.origin, query.direction, query.length, &point)) {
        (void)query.Offer(this, point, Vec3(0, 1, 0), point.Distance(query.origin), 0, 0);
        // Set whatever Offer answered. A bird hit while arriving still finishes its landing;
        // PerchedStep then sends it off.
        startled = true;
    }
}

void Bird::Render(RenderContext* context) {
    if (state != BirdState::Away) {
        Actor::Render(context);
    }
}

// The player advances first, so the state steps read this frame's time left. Entering Arriving,
// Perched or Leaving also runs that state's step at once, so the bird is posed for its new state
// in the same frame.
void Bird::Update() {
    Actor::Update();
    switch (state) {
    case BirdState::Away:
        if (Now() >= nextStateTime) {
            StartApproach();
        }
        break;
    case BirdState::Arriving:
        ApproachStep();
        break;
    case BirdState::Perched:
        PerchedStep();
        break;
    case BirdState::Leaving:
        LeaveStep();
        break;
    }
}

// ---- Flight ----

void Bird::BuildFlightPath(bool arriving) {
    std::vector<Vec3> points(FlightTemplate, FlightTemplate + TemplatePointCount);
    if (arriving) {
        std::reverse(points.begin(), points.end());
    }
    float chosen = heading;
    if (perch != nullptr) {
        // The low four bits of freeDirections mark quarter turns from baseHeading: 5 (bits 0 and
        // 2) allows baseHeading and baseHeading plus Pi. With none set, the current heading
        // stands.
        std::vector<float> candidates;
        for (int32_t k = 0; k < 4; ++k) {
            if ((perch->freeDirections & (1 << k)) != 0) {
                candidates.push_back(perch->baseHeading + float(k) * QuarterTurn);
            }
        }
        if (!candidates.empty()) {
            if (arriving) {
                chosen = candidates[size_t(RandomInt(0, int(candidates.size()) - 1))];
            } else {
                chosen = candidates.front();
                for (float candidate : candidates) {
                    if (std::fabs(AngleDifference(heading, candidate)) < std::fabs(AngleDifference(heading, chosen))) {
                        chosen = candidate;
                    }
                }
            }
        }
    }
    // Every flight climbs a little differently.
    const float across = RandomFloat(0.75f, 1.25f);
    // Scales the heights: the last point, 564 up, ends between 423 and 705. Scaling and rotation
    // come before the translation, so the perch end of the path stays on the perch.
    const float up = RandomFloat(0.75f, 1.25f);
    Matrix matrix = Matrix::Scaling(across, up, 1.0f) * Matrix::RotationY(chosen);
    matrix.Translate(perch != nullptr ? perch->position : position);
    SampleSpline(points, nullptr, flightPath, false, &matrix, DrapeMode::None, SamplesPerPoint);
    pathLength = PathLength(flightPath, false);
    // The cursor belongs to one path: FlightStep's look-ups resume from it, so it must restart
    // together with the distance.
    distance = 0.0f;
    cursorSegment = 0;
    cursorStart = 0.0f;
}

void Bird::TurnTowardTargets() {
    const float step = Pi * Step();
    heading = TurnToward(heading, targetHeading, step);
    pitch = TurnToward(pitch, targetPitch, step);
}

void Bird::ApplyPose() {
    // FlightStep can bring sizeFactor down to 0; the floor of 0.1 keeps the matrix from
    // collapsing. Species 0 gets 0.06 at full size and 0.006 at the floor.
    const float factor = std::clamp(sizeFactor, 0.1f, 1.0f) * SpeciesScales[std::clamp(species, 0, 2)];
    // The half turn acts on the model before the pitch; after it, the bird would tilt the opposite
    // way.
    Matrix matrix = Matrix::Scaling(factor, factor, factor) * Matrix::RotationY(Pi) * Matrix::RotationX(pitch) *
                    Matrix::RotationY(heading);
    matrix.Translate(position);
    Actor::ApplyTransform(matrix);
}

// Moves the bird one frame along flightPath and poses it. It returns false once the end is reached
// and goes on doing so, which ApproachStep relies on while the landing clip plays.
bool Bird::FlightStep(bool arriving) {
    sizeFactor = 1.0f;
    float speed = CruiseSpeed;
    bool eased = false;
    if (arriving) {
        if (distance > pathLength - LandingStretch) {
            eased = true;
            // With 7 of the 14 left, the speed is 1.76 + 0.5 * 103.84 = 53.68. PerchSpeed must
            // stay above zero: easing to 0 would only creep toward the end, and a takeoff from 0
            // would never begin.
            speed = PerchSpeed + (pathLength - distance) / LandingStretch * (CruiseSpeed - PerchSpeed);
        }
    } else {
        if (distance < TakeoffStretch) {
            speed = PerchSpeed + distance / TakeoffStretch * (CruiseSpeed - PerchSpeed);
        }
        if (distance > pathLength * 0.75f) {
            // Over the last quarter the bird shrinks away: on a path of 1400, the factor is 1 at
            // 1050 and 0.5 at 1225.
            sizeFactor = (pathLength - distance) / (pathLength * 0.25f);
        }
    }
    distance = std::min(distance + speed * Step(), pathLength);
    TurnTowardTargets();
    position = PointAtDistance(flightPath, distance, cursorSegment, cursorStart, false);
    if (!eased && pathLength - distance > LookAhead) {
        // The look-ahead works on copies of the cursor, so that the bird's own next look-up does
        // not start beyond its place.
        int32_t aheadSegment = cursorSegment;
        float aheadStart = cursorStart;
        const Vec3 ahead = PointAtDistance(flightPath, distance + LookAhead, aheadSegment, aheadStart, false);
        const Vec3 direction = ahead - position;
        targetHeading = FacingAngle(direction);
        targetPitch = std::clamp(PitchAngle(direction), -MaxPitch, MaxPitch);
    } else {
        targetPitch = 0.0f;
    }
    ApplyPose();
    return distance < pathLength;
}

// ---- States ----

void Bird::RemoveRippleEmitter() {
    // The emitter may be gone by now, so it is looked up by handle, and its class is checked
    // before the cast.
    if (Control* control = App::Get().ResolveHandle(rippleEmitter)) {
        if (control->IsKindOf(ClassIds::WaterRippleEmitter)) {
            if (Scene* scene = Scene::Get()) {
                scene->RemoveEffect(static_cast<Effect*>(control));
            }
        }
    }
    rippleEmitter = Handle();
}

void Bird::StartApproach() {
    RemoveRippleEmitter();
    splashChecked = false;
    // Cleared before IsStartled is asked below; otherwise a bird once startled would turn back
    // from every approach.
    startled = false;
    PerchList* perches = ScenePerches();
    if (perches != nullptr) {
        perches->Release(this, perch);
    }
    perch = perches != nullptr ? perches->Claim(this) : nullptr;
    // GoAway gives back a perch just claimed and sets another pause, so a failed attempt is
    // repeated later.
    if (perch == nullptr || IsStartled()) {
        GoAway();
        return;
    }
    state = BirdState::Arriving;
    stateTime = Now();
    nextStateTime = Never;
    PlayAnimation(FlyClip, true, 0.5f, 1.0f, 3.0f);
    BuildFlightPath(true);
    ApproachStep();
}

void Bird::ApproachStep() {
    AnimationPlayer* player = GetPlayer();
    const float timeLeft = player != nullptr ? player->GetTimeLeft() : 0.0f;
    if (FlightStep(true)) {
        if (Now() >= nextAnimationTime || timeLeft == 0.0f) {
            // Descending, a bird glides now and then.
            int32_t clip = FlyClip;
            if (pitch > 0.0f && RandomInt(0, 1) == 0 && !IsPlaying(GlideClip)) {
                clip = GlideClip;
            }
            PlayAnimation(clip, true, 0.5f, 1.0f, 3.0f);
        } else if (pathLength - distance < LandingStretch && !IsPlaying(PrepareLandClip)) {
            PlayAnimation(PrepareLandClip, true, 1.0f, Never, Never);
        }
        return;
    }
    // The first frame at the path's end starts the landing clip and probes once for water; later
    // frames wait for the clip to run out.
    if (!splashChecked) {
        PlayAnimation(LandClip, false, 0.5f, Never, Never);
        Vec3 hit;
        Object* object = nullptr;
        int32_t part = 0;
        splashChecked = true;
        if (CastRayIntoScene(position + Vec3(0, SplashProbe, 0), position - Vec3(0, SplashProbe, 0), &hit, nullptr,
                             &object, this, &part, RayQueryFlags::Water, 0, RayCaller::Surface) &&
            object != nullptr && part == 1) {
            if (Effect* emitter = WaterAccess::StartRipples(hit, 0.1f, 2.0f, object, this)) {
                rippleEmitter = emitter->GetHandle();
            }
        }
        // timeLeft was read before LandClip started, so Land has to wait for a later frame.
        return;
    }
    if (timeLeft == 0.0f) {
        Land();
    }
}

void Bird::Land() {
    state = BirdState::Perched;
    stateTime = Now();
    targetPitch = 0.0f;
    nextStateTime = Now() + RandomFloat(6.0f, 30.0f);
    const int32_t idle = RandomInt(0, IdleClipCount - 1);
    if (AnimationPlayer* player = GetPlayer()) {
        player->Play(clips[size_t(IdleClip + idle)].Get(), false, 0.5f);
    }
    nextAnimationTime = Never;
    PerchedStep();
}

void Bird::PerchedStep() {
    TurnTowardTargets();
    ApplyPose();
    const AnimationPlayer* player = GetPlayer();
    const float timeLeft = player != nullptr ? player->GetTimeLeft() : 0.0f;
    // The threshold equals the 0.5 fade, so the next idle blends in before this one ends.
    if (Now() >= nextAnimationTime || timeLeft < 0.5f) {
        PlayAnimation(IdleClip + RandomInt(0, IdleClipCount - 1), false, 0.5f, Never, Never);
    }
    // A perch withdrawn under it is no longer where its feature is.
    if (Now() >= nextStateTime || IsStartled() || (perch != nullptr && perch->withdrawn)) {
        StartLeaving();
    }
}

// The perch stays claimed during the departure, whose path starts from it; GoAway releases it.
void Bird::StartLeaving() {
    RemoveRippleEmitter();
    state = BirdState::Leaving;
    stateTime = Now();
    nextStateTime = Never;
    if (AnimationPlayer* player = GetPlayer()) {
        player->Play(clips[TakeoffClip].Get(), false, 0.5f);
    }
    nextAnimationTime = Never;
    BuildFlightPath(false);
    LeaveStep();
}

void Bird::LeaveStep() {
    if (!FlightStep(false)) {
        GoAway();
        return;
    }
    const AnimationPlayer* player = GetPlayer();
    if (player == nullptr || player->GetTimeLeft() <= 0.5f) {
        PlayAnimation(FlyClip, true, 0.5f, Never, Never);
    }
}

// Ends a departure and also a refused approach. The perch is released before the pointer is
// dropped, and the path's samples can go because the next flight builds its own.
void Bird::GoAway() {
    if (PerchList* perches = ScenePerches()) {
        perches->Release(this, perch);
    }
    perch = nullptr;
    state = BirdState::Away;
    stateTime = Now();
    if (AnimationPlayer* player = GetPlayer()) {
        player->Stop();
    }
    nextStateTime = Now() + RandomFloat(10.0f, 30.0f);
    flightPath.clear();
    flightPath.shrink_to_fit();
}
