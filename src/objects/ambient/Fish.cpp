// Fish: the frame's decision every quarter second (food, or swimming and resting in turn), the probes
// ahead, and the turn and pace towards what was decided.
#include "objects/ambient/Fish.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/SceneHost.h"
#include "geometry/Polyline.h"
#include "geometry/Random.h"
#include "geometry/ScalarMath.h"
#include "objects/ambient/FishFood.h"
#include "objects/ambient/FishPond.h"
#include "objects/ambient/PondLife.h"
#include "render/Animation.h"
#include "render/Model.h"

#include <cmath>

namespace {

ClassInfoOf<Fish> s_fishClass;

float Now() { return App::Get().GetGameTime(); }
float Step() { return App::Get().GetFrameStep(); }

// The appetite grows slowly and a meal takes a tenth of it.
constexpr float AppetiteGrowth = 0.01f;
// With the growth of 0.01 a second, the appetite lost to one meal takes ten seconds to come back.
constexpr float MealShare = 0.1f;
// Summed frame steps come to a hair under a whole value: that counts as reaching it.
constexpr float AppetiteSlack = 1e-5f;
// Seconds after the last obstacle during which TryEat ignores food.
constexpr float AvoidMemory = 2.0f;
constexpr float EatStrength = 0.1f;
constexpr float Fade = 0.2f;

// The value moved towards the target by at most the rate, never past it.
float Toward(float value, float target, float rate) {
    // ApproachValue takes a signed step, so the rate gets the sign of the way to the target.
    return ApproachValue(value, target, target >= value ? rate : -rate);
}

void DeleteFromScene(Object* object) {
    if (SceneHost* host = GetSceneHost()) {
        host->DeleteObject(object);
    }
}

} // namespace

ClassInfo& Fish::GetClassInfo() { return s_fishClass; }

// Backdating the last avoidance by the full memory lets a new fish look for food at once instead
// of waiting two seconds.
Fish::Fish(int32_t index, uint32_t magic) : Actor(index, magic), lastAvoidTime(Now() - AvoidMemory) {}

FishPond* Fish::GetPond() const { return ResolveFishPond(pond); }

// The pond is kept as a handle, not a pointer, so a pond that has gone resolves to null and Update
// can react.
void Fish::SetPond(FishPond* home) { pond = home != nullptr ? HandleOf(home->GetPondObject()) : NullHandle; }

void Fish::SetSize(float bodyWidth, float bodyLength, float modelScale) {
    width = bodyWidth;
    length = bodyLength;
    scale = modelScale;
    // A distance of zero moves nothing but rebuilds the model's matrix with the new scale;
    // SetHeading and SetPosition use the same call.
    SwimForward(0.0f);
}

void Fish::SetAnimation(Clip clip, Animation* animation) { animations[int32_t(clip)] = animation; }

void Fish::SetHeading(float angle) {
    heading = angle;
    // Without this the next Swim would turn the fish back towards its old target.
    targetHeading = angle;
    SwimForward(0.0f);
}

void Fish::SetPosition(const Vec3& at) {
    position = at;
    SwimForward(0.0f);
}

Vec3& Fish::GetPosition(Vec3& out) {
    out = position;
    return out;
}

void Fish::Update() {
    Actor::Update();
    const float now = Now();
    appetite = std::min(1.0f, appetite + Step() * AppetiteGrowth);
    AnimationPlayer* animator = GetPlayer();
    // The meal lasts as long as its clip. Without a player there is no clip to wait for, so it
    // ends at the next update.
    if (eating && (animator == nullptr || animator->GetTimeLeft() <= 0.0f)) {
        eating = false;
    }
    bool decides = false;
    // The comparison is strict: when TryEat sets the next think time back to now, the fish decides
    // again as soon as the clock has moved on, so it steers for food frame by frame.
    if (!eating && now > nextThinkTime) {
        // Must come before TryEat, which may replace the interval with an immediate new decision.
        nextThinkTime = now + ThinkInterval;
        decides = true;
        if (!TryEat()) {
            Wander();
        }
        FishPond* home = GetPond();
        if (home == nullptr || !home->GetPondCurve().Contains(Vec2(position.x, position.z))) {
            DeleteFromScene(this);
            // Leaving here keeps Swim from moving a fish that has just been given up for deletion.
            return;
        }
    }
    Swim(decides);
}

void Fish::Wander() {
    const float now = Now();
    // Drops any turn left over from food or an obstacle. Swim runs afterwards and may set a new
    // one if its probe meets something.
    targetHeading = heading;
    turning = false;
    // Any speed above zero, a dash included, changes to rest, and zero changes to swimming.
    // Between changes the target speed stays as it was: a fish stopped by an obstacle rests until
    // this time comes, then swims on.
    if (now >= restToggleTime) {
        restToggleTime = now + RandomFloat(3.0f, 6.0f);
        targetSpeed = targetSpeed > 0.0f ? RestSpeed : SwimSpeed;
    }
}

bool Fish::TryEat() {
    const float now = Now();
    // The wait after an obstacle gives the avoiding turn time to work before food can pull the
    // fish back towards what it met.
    if (eating || now < lastAvoidTime + AvoidMemory || appetite < HungerThreshold - AppetiteSlack) {
        return false;
    }
    FishPond* home = GetPond();
    PondLife* life = home != nullptr ? home->GetPondLife() : nullptr;
    if (life == nullptr) {
        return false;
    }
    float distance = 0.0f;
    float angle = 0.0f;
    FishFood* food = WildlifeList::FindNearest(*life, position, direction, distance, angle);
    if (food == nullptr) {
        return false;
    }
    // Which side of the fish's line the food lies on: headings grow from +z towards +x.
    const Vec3 offset = food->GetPositionValue() - position;
    // With heading 0 the fish faces +z and this is just offset.x: food at +x gives side 1, so the
    // target heading grows towards it. Food exactly in line gives 0 and also takes side 1.
    const float across = offset.x * std::cos(heading) - offset.z * std::sin(heading);
    const float side = across < 0.0f ? -1.0f : 1.0f;
    // Toward compares headings as plain numbers, so the heading is wrapped first and the target
    // derived from it; the two then differ by just the angle to the food.
    heading = WrapAnglePi(heading);
    targetHeading = heading + side * angle;
    nextThinkTime = now;
    turning = true;
    // Beyond about 15 degrees the target speed is zero, so the fish slows while it turns instead
    // of circling the pellet.
    if (std::fabs(heading - targetHeading) >= EatAngle) {
        targetSpeed = RestSpeed;
    } else if (distance <= EatReach) {
        eating = true;
        PlayAnimation(Clip::Eat, false, Fade);
        food->SetEaten();
        appetite = std::max(0.0f, appetite - MealShare);
        // Taken before the pellet is deleted, because the ripple is made afterwards at the same
        // place.
        const Vec3 at = food->GetPositionValue();
        DeleteFromScene(food);
        home->Disturb(at, EatStrength);
    } else {
        targetSpeed = DashSpeed;
    }
    return true;
}

void Fish::PlayAnimation(Clip clip, bool loop, float fade) {
    AnimationPlayer* animator = GetPlayer();
    Animation* animation = animations[int32_t(clip)].Get();
    if (animator == nullptr || animation == nullptr) {
        return;
    }
    const float left = animator->GetTimeLeft();
    // A time left this large marks a clip without an end, such as a loop, which may be replaced. A
    // clip with a real end, such as Eat, blocks others until it runs out.
    const bool free = animator->GetCurrent() == nullptr || left <= 0.0f || left >= 9999999.0f;
    if (free && !animator->IsPlaying(animation->GetName())) {
        animator->Play(animation, loop, fade);
    }
}

float Fish::Probe(float angle) {
    Scene* scene = Scene::Get();
    if (scene == nullptr) {
        return NoObstacle;
    }
    const float turn = heading + angle;
    // Looks two body lengths ahead in the ground plane. Sine goes to x and cosine to z because
    // heading 0 points along +z.
    const Vec3 ahead(std::sin(turn) * 2.0f * length, 0.0f, std::cos(turn) * 2.0f * length);
    // Plants are soft to a fish; everything else, other fish included, is in the way.
    RayQuery query(
        position, position + ahead, RayQueryFlags::Terrain | RayQueryFlags::Objects,
        [](RayQuery&, Object* object) { return !object->IsKindOf(ClassIds::Plant); }, nullptr, this, RayCaller::Fish);
    scene->RayPick(query);
    return query.HasHit() ? query.bestDistance : NoObstacle;
}

void Fish::Swim(bool decides) {
    const float now = Now();
    const float dt = Step();
    if (decides) {
        // The probes cast rays into the scene, so they run only on deciding frames; the frames
        // between reuse the last answer.
        if (Probe(0.0f) < NoObstacle) {
            if (!avoiding) {
                // Takes the side with more room: 3 units free at +45 degrees and 9 at -45 gives
                // the negative turn, and a tie gives the positive one. The side is chosen once per
                // obstacle, so the fish does not waver between two.
                avoidTurn = Probe(AvoidTurn) < Probe(-AvoidTurn) ? -AvoidTurn : AvoidTurn;
            }
            avoiding = true;
            lastAvoidTime = now;
            turning = false;
            targetSpeed = RestSpeed;
            targetHeading = heading + avoidTurn;
        } else {
            avoiding = false;
        }
        if (targetSpeed > SwimSpeed) {
            PlayAnimation(Clip::SwimFast, true, Fade);
        } else if (targetSpeed > 0.0f) {
            PlayAnimation(Clip::SwimSlow, true, Fade);
        } else if (targetHeading != heading) {
            // A fish turning on the spot still beats its fins, though its target speed is zero.
            PlayAnimation(Clip::SwimFast, true, Fade);
        } else {
            PlayAnimation(Clip::Idle, true, Fade);
        }
    } else if (avoiding) {
        targetSpeed = RestSpeed;
        // The target moves along with the heading and stays 45 degrees away, so the turn goes on
        // until a later decision finds the way ahead clear.
        targetHeading = heading + avoidTurn;
    }
    // Only a dash uses the fast rate: 0 to 12 takes 0.8 seconds at 15, while slowing from 12 to 0
    // takes 3 seconds at 4.
    const float acceleration = targetSpeed > SwimSpeed ? fastAcceleration : slowAcceleration;
    speed = Toward(speed, targetSpeed, acceleration * dt);
    heading = Toward(heading, targetHeading, TurnRate * dt);
    SwimForward(speed * dt);
}

void Fish::SwimForward(float distance) {
    Matrix matrix = Matrix::Scaling(scale, scale, scale) * Matrix::RotationY(heading);
    Vec3 forward = Vec3(0, 0, 1).Transform(matrix);
    // Flattening the direction keeps each step level, which holds the fish at its depth.
    forward.y = 0.0f;
    // A scale of zero leaves no forward vector; the last direction is then kept.
    if (forward.Normalize() > 0.0f) {
        direction = forward;
    }
    position += direction * distance;
    matrix.SetTranslation(position);
    ApplyTransform(matrix);
}

void Fish::StartSwimming() {
    targetSpeed = SwimSpeed;
    restToggleTime = Now() + RandomFloat(3.0f, 6.0f);
}

void Fish::RayPick(RayQuery& query) {
    Model* body = GetModel();
    // Answers only rays cast by fish, which is how fish find each other in Probe. Accept then
    // applies the query's own filter.
    if (query.callerWord != RayCaller::Fish || body == nullptr || !query.Accept(this)) {
        return;
    }
    // The model test can only shorten the best distance, so a smaller value afterwards means this
    // fish is now the nearest hit.
    const float before = query.bestDistance;
    body->HitTest(query, false);
    if (query.bestDistance < before) {
        query.SetHitObject(this);
    }
}
