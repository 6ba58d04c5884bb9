// A butterfly of the walkthrough: it flutters at random within its area, turning away from its edges
// and from anything higher than itself ahead, and keeps between 6 and 72 units above whatever lies
// below it. It shows only after a short random delay, so a flock does not beat in step.
#pragma once

#include "core/Resource.h"
#include "objects/ambient/Actor.h"
#include "render/Forward.h"

class Butterfly : public Actor {
    ENGINE_CLASS(Butterfly, Actor)

public:
    static constexpr float MinHeight = 6.0f;
    static constexpr float MaxHeight = 72.0f;
    static constexpr float ClimbSpeed = 24.0f;

    enum class State : int32_t { Resting = 0, Flying = 1 };

    Butterfly(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();

    // The creator's set-up.
    void SetArea(const BoundingBox& box) { area = box; }
    void SetPosition(const Vec3& at) { position = at; }
    void SetHeading(float angle) { heading = angle; }
    void SetSpeeds(float forward, float vertical);
    void SetAnimations(Animation* flying, Animation* idle);

    void Update() override;
    void Render(RenderContext* context) override;

    void FlightStep();

    const Vec3& GetPositionValue() const { return position; }
    float GetHeading() const { return heading; }
    float GetVerticalSpeed() const { return verticalSpeed; }
    float GetStartDelay() const { return startDelay; }
    State GetState() const { return state; }

private:
    State state = State::Flying;
    float stateTime;
    Vec3 position;
    float heading = 0.0f;
    float forwardSpeed = 0.0f;
    float verticalSpeed = 0.0f;
    BoundingBox area;
    float startDelay;
    ResourceRef<Animation> flyingAnimation;
    ResourceRef<Animation> idleAnimation;
};
