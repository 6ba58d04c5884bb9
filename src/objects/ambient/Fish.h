// A pond fish: it swims at an easy pace for a few seconds, then rests, feels ahead for the banks, rocks
// and other fish and turns to the freer side, and when it is hungry turns towards the nearest pellet,
// dashes to it and eats it. A fish lives at one depth; it deletes itself should it ever leave its
// pond's outline. The pond updates and draws it; the Scene does neither.
#pragma once

#include "core/Resource.h"
#include "objects/ambient/Actor.h"
#include "render/Forward.h"

class FishPond;

class Fish : public Actor {
    ENGINE_CLASS(Fish, Actor)

public:
    // Target speeds: resting, swimming, dashing to food.
    static constexpr float RestSpeed = 0.0f;
    static constexpr float SwimSpeed = 6.0f;
    static constexpr float DashSpeed = 12.0f;
    static constexpr float TurnRate = 0.78539816f;
    // Food is eaten when it lies within this angle of the heading and this distance.
    static constexpr float EatAngle = 0.26179939f;
    static constexpr float EatReach = 9.0f;
    static constexpr float ThinkInterval = 0.25f;
    static constexpr float HungerThreshold = 0.25f;
    static constexpr float AvoidTurn = 0.78539816f;
    static constexpr float NoObstacle = 9999999.0f;

    Fish(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();

    enum class Clip : int32_t { Idle = 0, SwimSlow = 1, SwimFast = 2, Eat = 3 };

    // The creator's set-up: the pond, the body's size and the model's scale, the four clips.
    void SetPond(FishPond* home);
    void SetSize(float bodyWidth, float bodyLength, float modelScale);
    void SetAnimation(Clip clip, Animation* animation);
    void SetHeading(float angle);
    // Stores the position and places the model there.
    void SetPosition(const Vec3& at);
    void SetAppetite(float value) { appetite = value; }

    void Update() override;
    void RayPick(RayQuery& query) override;
    Vec3& GetPosition(Vec3& out) override;

    // The steps of a frame.
    void Wander();
    bool TryEat();
    void Swim(bool decides);
    void SwimForward(float distance);
    // Plays the clip unless a clip that ends by itself is still running, or it already plays.
    void PlayAnimation(Clip clip, bool loop, float fade);
    // The distance to the nearest obstacle ahead at the angle from the heading; NoObstacle for none.
    float Probe(float angle);
    void StartSwimming();

    const Vec3& GetPositionValue() const { return position; }
    const Vec3& GetDirection() const { return direction; }
    float GetHeading() const { return heading; }
    float GetTargetHeading() const { return targetHeading; }
    float GetSpeed() const { return speed; }
    float GetTargetSpeed() const { return targetSpeed; }
    float GetAppetite() const { return appetite; }
    float GetWidth() const { return width; }
    float GetLength() const { return length; }
    bool IsEating() const { return eating; }
    bool IsTurning() const { return turning; }
    bool IsAvoiding() const { return avoiding; }
    FishPond* GetPond() const;

private:
    Vec3 position;
    Vec3 direction;
    float heading = 0.0f;
    float speed = 0.0f;
    float targetHeading = 0.0f;
    float targetSpeed = 0.0f;
    bool turning = false;
    float nextThinkTime = 0.0f;
    float restToggleTime = 0.0f;
    float width = 0.0f;
    float length = 0.0f;
    float scale = 1.0f;
    bool avoiding = false;
    float avoidTurn = 0.0f;
    float lastAvoidTime;
    Handle pond;
    float appetite = 1.0f;
    float slowAcceleration = 4.0f;
    float fastAcceleration = 15.0f;
    bool eating = false;
    ResourceRef<Animation> animations[4];
};
