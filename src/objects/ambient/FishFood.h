// A fish food pellet: thrown over a pond, it falls, bounces off what it meets, lands on the pond's
// water and floats there, bobbing with the ripples, until a fish eats it or it expires. A pellet that
// lands on other water, falls below the ground or comes to rest anywhere but a pond is lost.
#pragma once

#include "objects/ambient/Actor.h"

class FishPond;

class FishFood : public Actor {
    ENGINE_CLASS(FishFood, Actor)

public:
    static constexpr float Gravity = 96.0f;
    // A pellet slower than this has come to rest; a thrown one starts faster.
    static constexpr float RestSpeed = 16.0f;
    static constexpr float BounceLoss = 0.25f;
    // Lost when it falls this far below the ground.
    static constexpr float LostDepth = 12.0f;
    static constexpr float FloatHeight = 0.25f;

    FishFood(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();

    // The creator's set-up: thrown from the position with the velocity, to float until the time.
    void Throw(const Vec3& from, const Vec3& velocity, float expiry);

    void Update() override;
    Vec3& GetPosition(Vec3& out) override;

    void Fall();
    void Float();

    const Vec3& GetPositionValue() const { return position; }
    const Vec3& GetVelocity() const { return velocity; }
    FishPond* GetPond() const;
    bool IsFalling() const { return falling; }
    bool IsEaten() const { return eaten; }
    void SetEaten() { eaten = true; }
    float GetExpiryTime() const { return expiryTime; }
    // Lands on the pond at the position (what a fall does when it meets the pond's water).
    void LandOn(FishPond& home, const Vec3& at);

private:
    void Place();
    void Lose();

    Vec3 position;
    Vec3 velocity;
    Handle pond;
    bool falling = false;
    bool eaten = false;
    float expiryTime = 0.0f;
};
