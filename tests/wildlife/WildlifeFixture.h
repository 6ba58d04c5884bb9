// The animals' test garden: the water features' fixture with bird models and clips of the test's own
// in its data folder (one bone each, so that every clip plays on every model), and helpers that start
// the walkthrough with perches where a test wants them.
#pragma once

#include "water/WaterFixture.h"

#include "document/PerchList.h"
#include "objects/ambient/Bird.h"

#include <string>
#include <vector>

namespace wildlife {

class WildlifeTest : public water::WaterTest {
protected:
    // Lengths of the test's clips (the once-played ones longer than the half-second fades into them).
    static constexpr float IdleLength = 2.0f;
    static constexpr float TakeoffLength = 1.0f;
    static constexpr float LandLength = 0.8f;

    void SetUp() override;

    // The walkthrough, its perch list emptied of whatever the garden gave it.
    PerchList& StartWithPerches(const std::vector<Vec3>& points);
    // A bird of the species with the test's model and clips, in the scene, away.
    Bird* MakeBird(int32_t species = 0);
    // Frames of the step until the condition holds or the seconds run out; whether it held.
    template <class Condition> bool RunUntil(Condition condition, float seconds, float step = 0.04f) {
        for (float t = 0.0f; t < seconds; t += step) {
            if (condition()) {
                return true;
            }
            Frame(step);
        }
        return condition();
    }
    void SetEye(const Vec3& eye);

private:
    void WriteClip(const std::string& file, float length, bool withBone);
};

} // namespace wildlife
