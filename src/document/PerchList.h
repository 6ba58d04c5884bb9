// The walkthrough's bird perches: spots on fountains and waterfalls from which at least one of four
// directions gives a bird a clear flight line out and up. The Scene makes the list when the walkthrough
// starts and deletes it when it stops; the water features add to it while they build for the
// walkthrough, and the birds claim and release its perches.
#pragma once

#include "document/Forward.h"
#include "geometry/Matrix.h"
#include "geometry/Vector.h"
#include "render/Forward.h"

#include <cstdint>
#include <deque>

struct Perch {
    Vec3 position;
    // Radians; direction k is the base heading + k x 90 degrees.
    float baseHeading = 0.0f;
    // Bit k set when direction k is free.
    int32_t freeDirections = 0;
    // The bird that claimed it, null when free.
    Object* occupant = nullptr;
    // The feature whose part it is, null for one added without.
    const Object* owner = nullptr;
    // Its feature was rebuilt or went during the walkthrough: the perch is given out no more, and a
    // bird sitting on it leaves.
    bool withdrawn = false;
};

class PerchList {
public:
    // A candidate further above or below the surface under it than this is no perch.
    static constexpr float MaxGroundGap = 12.0f;
    // The flight lines start this far out and end this close to the perch.
    static constexpr float FlightLineReach = 1200.0f;
    static constexpr float FlightLineEnd = 2.0f;
    // A free perch with more than one perched bird this close (squared) is not given out.
    static constexpr float CrowdDistanceSquared = 2304.0f;
    static constexpr int32_t ClaimTries = 50;

    // The perch on the surface under the point when it has a free direction; false when none was added.
    bool TryAddPerch(const Vec3& point, const Object* owner = nullptr);
    // One perch at the centre of the first mesh of the node (or of its parts), placed by the node's
    // matrix and the matrix of what holds it; false when the node has no mesh or no perch was added.
    bool AddPerchesFromModel(const ModelNode& node, const Matrix& parentMatrix, const Object* owner = nullptr);
    // Withdraws every perch the feature added, as it rebuilds (and adds its perches again where they now
    // are) or goes: a perch left where the feature was would hold a bird in the air or inside it.
    void WithdrawPerchesOf(const Object* owner);
    // A random free perch that is not crowded or withdrawn, now the bird's; null when none was found.
    Perch* Claim(Object* bird);
    // The perch is free again; nothing when either is missing.
    void Release(Object* bird, Perch* perch);

    const std::deque<Perch>& GetPerches() const { return perches; }
    // The direction of a perch's heading with the climb angle (radians) above the horizontal.
    static Vec3 FlightDirection(float heading, float climb);

private:
    // Perches never move once added (a deque keeps them in place as it grows), so claims may keep
    // pointers to them.
    std::deque<Perch> perches;
};
