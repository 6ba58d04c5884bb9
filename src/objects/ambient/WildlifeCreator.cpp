// The wildlife creator: how many animals, which, and where they start.
#include "objects/ambient/WildlifeCreator.h"

#include "core/App.h"
#include "document/PerchList.h"
#include "document/Scene.h"
#include "geometry/Constants.h"
#include "geometry/Random.h"
#include "objects/ambient/Bird.h"
#include "objects/ambient/PondWildlife.h"
#include "render/Animation.h"
#include "render/ModelLibrary.h"

#include <algorithm>
#include <string>

namespace {

// Indexed by the wildlife amount, birds first: amount 2 asks for 4 birds and 6 butterflies.
constexpr WildlifeAmounts s_amounts[] = {{0, 0}, {2, 3}, {4, 6}, {8, 10}};

} // namespace

WildlifeAmounts WildlifeCreator::AmountsFor(int32_t wildlifeAmt) { return s_amounts[std::clamp(wildlifeAmt, 0, 3)]; }

// Swaps the creator's seed into the global generator for the length of the body. Bodies must not
// nest: the member is updated only at the end, so an inner call would repeat the outer one's
// draws.
template <class Body> auto WildlifeCreator::WithOwnDraws(Body body) {
    const uint32_t saved = RandomSeed;
    RandomSeed = seed;
    struct Restore {
        uint32_t& ownSeed;
        uint32_t saved;
        // Runs after the body's result is made, on an exception too, so the program's generator
        // always comes back and the next body continues where this one stopped.
        ~Restore() {
            ownSeed = RandomSeed;
            RandomSeed = saved;
        }
    } restore{seed, saved};
    return body();
}

// The three kinds draw in turn from one seed, so changing their order changes the animals a given
// seed produces.
void WildlifeCreator::Create(int32_t wildlifeAmt) {
    const WildlifeAmounts amounts = AmountsFor(wildlifeAmt);
    const int32_t birds = CreateBirds(amounts.birds);
    const int32_t butterflies = CreateButterflies(amounts.butterflies);
    const int32_t fish = CreateFish(wildlifeAmt);
    const PerchList* perches = scene.GetPerchList();
    App::Get().Log("Wildlife: %d birds for %d perches, %d butterflies, %d fish", int(birds),
                   perches != nullptr ? int(perches->GetPerches().size()) : 0, int(butterflies), int(fish));
}

int32_t WildlifeCreator::CreateButterflies(int32_t count) {
    return WithOwnDraws([&] { return PondWildlife::CreateButterflies(count); });
}

int32_t WildlifeCreator::CreateFish(int32_t wildlifeAmt) {
    return WithOwnDraws([&] { return PondWildlife::StockPonds(wildlifeAmt); });
}

Bird* WildlifeCreator::CreateBird(int32_t species) {
    auto* bird = static_cast<Bird*>(App::Get().CreateControl(Bird::ClassId));
    if (bird == nullptr) {
        return nullptr;
    }
    // Keeps the index inside the species names for callers that pass any number; 5 becomes 2.
    species = std::clamp(species, 0, 2);
    bird->SetSpecies(species);
    const std::string folder = Bird::Folder;
    bird->SetModel(GetModelInstance(folder + Bird::SpeciesNames[species] + ".qvm", ""));
    for (int32_t slot = 0; slot < Bird::ClipCount; ++slot) {
        bird->SetClip(slot, GetAnimation(folder + Bird::ClipFiles[slot]));
    }
    scene.AddObject(bird, true);
    return bird;
}

int32_t WildlifeCreator::CreateBirds(int32_t count) {
    const PerchList* perches = scene.GetPerchList();
    if (perches == nullptr) {
        return 0;
    }
    // Asking for 8 with 5 perches makes 5. With no perches the count is 0, so the loop never draws
    // from an empty list.
    count = std::min(count, int32_t(perches->GetPerches().size()));
    return WithOwnDraws([&] {
        const float now = App::Get().GetGameTime();
        int32_t made = 0;
        for (int32_t i = 0; i < count; ++i) {
            Bird* bird = CreateBird(RandomInt(0, 2));
            if (bird == nullptr) {
                // Ends the loop at the first failure; the birds made so far stay and are counted.
                break;
            }
            // Far out and high above one of the perches, where a flight in would start, so that no bird
            // starts next to the camera.
            const Perch& perch = perches->GetPerches()[size_t(RandomInt(0, int(perches->GetPerches().size()) - 1))];
            // The last point of the flight template serves as the offset from the perch.
            const Vec3 far = Bird::FlightTemplate[Bird::TemplatePointCount - 1];
            const float heading = RandomFloat(0.0f, TwoPi);
            // Turning about the vertical axis changes the side the bird comes from but not its
            // height. Two birds may draw the same perch and still start apart.
            bird->SetPosition(perch.position + far.TransformDirection(Matrix::RotationY(heading)));
            bird->SetNextStateTime(now + RandomFloat(FirstArrivalMin, FirstArrivalMax));
            ++made;
        }
        return made;
    });
}
