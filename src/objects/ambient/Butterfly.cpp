// Butterflies: the start after the delay and the flight within the area.
#include "objects/ambient/Butterfly.h"

#include "core/App.h"
#include "document/SceneQueries.h"
#include "geometry/Constants.h"
#include "geometry/Random.h"
#include "geometry/ScalarMath.h"
#include "render/Animation.h"
#include "render/Model.h"

#include <algorithm>
#include <cmath>

namespace {

ClassInfoOf<Butterfly> s_butterflyClass;

constexpr float StartFade = 0.2f;
// About one step in 26 the butterfly changes from climbing to sinking or back.
constexpr int FlipChances = 25;

} // namespace

ClassInfo& Butterfly::GetClassInfo() { return s_butterflyClass; }

// A delay drawn as exactly 0 would never start the flight, so the smallest delay is a hair above it.
Butterfly::Butterfly(int32_t index, uint32_t magic)
    : Actor(index, magic), stateTime(App::Get().GetGameTime()), startDelay(std::max(RandomFloat(0.0f, 1.0f), 1e-4f)) {
    area.Reset();
}

void Butterfly::SetSpeeds(float forward, float vertical) {
    forwardSpeed = forward;
    verticalSpeed = vertical;
}

void Butterfly::SetAnimations(Animation* flying, Animation* idle) {
    flyingAnimation = flying;
    idleAnimation = idle;
}

void Butterfly::Update() {
    Actor::Update();
    if (startDelay > 0.0f) {
        startDelay -= App::Get().GetFrameStep();
        if (startDelay <= 0.0f) {
            startDelay = 0.0f;
            state = State::Flying;
            if (GetPlayer() != nullptr && flyingAnimation) {
                GetPlayer()->Play(flyingAnimation.Get(), true, StartFade);
            }
            stateTime = App::Get().GetGameTime();
        }
    }
    if (state == State::Flying) {
        FlightStep();
    }
}

void Butterfly::Render(RenderContext* context) {
    if (startDelay <= 0.0f) {
        Actor::Render(context);
    }
}

void Butterfly::FlightStep() {
    const float dt = App::Get().GetFrameStep();
    const Vec3 step = Vec3(0.0f, verticalSpeed, forwardSpeed).Transform(Matrix::RotationY(heading)) * dt;
    const Vec3 candidate = position + step;
    const float ground =
        SurfaceHeightAt(candidate, nullptr, nullptr, nullptr, nullptr, SurfaceMode::Everything, nullptr, 0, 0);
    const float rise = ground - position.y;
    if (rise > 0.0f || !BoxContains(area, candidate)) {
        heading = WrapAnglePi(heading + RandomFloat(-2.0f * Pi, 2.0f * Pi));
        // Turning cannot bring back a butterfly that would leave through the top or the bottom of its
        // area: it would hang there for good. It climbs or sinks the other way instead.
        if (area.IsValid() && candidate.x >= area.min.x && candidate.x <= area.max.x && candidate.z >= area.min.z &&
            candidate.z <= area.max.z && (candidate.y > area.max.y || candidate.y < area.min.y)) {
            verticalSpeed = -verticalSpeed;
        }
        return;
    }
    if (RandomInt(0, FlipChances) == 0) {
        verticalSpeed = -verticalSpeed;
    }
    const float height = -rise;
    if (height < MinHeight) {
        verticalSpeed = RandomFloat(0.75f, 1.0f) * ClimbSpeed;
    } else if (height > MaxHeight) {
        verticalSpeed = RandomFloat(0.75f, 1.0f) * -ClimbSpeed;
    }
    position = candidate;
    Matrix matrix = Matrix::RotationY(heading);
    matrix.SetTranslation(position);
    ApplyTransform(matrix);
}
