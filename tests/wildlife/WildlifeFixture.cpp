/*
 * Writes the bird models and clips into the test's data folder during set-up, then gives tests
 * short calls for perches, a bird and the camera. The files go in after the base set-up and before
 * a test body runs, so they are there when a bird is made. The helpers work on the scene and view
 * inherited from the water fixture.
 */
#include "wildlife/WildlifeFixture.h"

#include "core/App.h"
#include "document/View.h"
#include "objects/ambient/WildlifeCreator.h"
#include "render/Animation.h"

#include <filesystem>
#include <fstream>

namespace wildlife {

void WildlifeTest::SetUp() {
    WaterTest::SetUp();
    WriteClip("default/default.qva", 0.0f, false);
    for (const char* species : Bird::SpeciesNames) {
        WriteModelFile(std::string("wildlife/bird/") + species + ".qvm",
                       {water::BoxNode("body", BoundingBox(Vec3(-60, 0, -100), Vec3(60, 120, 100)))});
    }
    // Slots below IdleClipCount get the idle length, take-off and landing their own, and the
    // remaining slots one second.
    for (int32_t slot = 0; slot < Bird::ClipCount; ++slot) {
        float length = 1.0f;
        if (slot < Bird::IdleClipCount) {
            length = IdleLength;
        } else if (slot == Bird::TakeoffClip) {
            length = TakeoffLength;
        } else if (slot == Bird::LandClip) {
            length = LandLength;
        }
        WriteClip(std::string("wildlife/bird/") + Bird::ClipFiles[slot], length, true);
    }
}

void WildlifeTest::WriteClip(const std::string& file, float length, bool withBone) {
    // The bone name must match the "body" node that SetUp puts in each model. Two equal keys, at 0
    // and at the clip's length, hold the bone still for the whole clip.
    AnimationClip clip;
    clip.length = length;
    if (withBone) {
        AnimationChannel channel;
        channel.boneName = "body";
        channel.keys.push_back({0.0f, Vec3(0, 0, 0), Quaternion()});
        channel.keys.push_back({length, Vec3(0, 0, 0), Quaternion()});
        clip.channels.push_back(channel);
    }
    const std::vector<uint8_t> bytes = EncodeAnimation(clip);
    // A failed ASSERT leaves only this helper, so SetUp still goes on to its next file.
    ASSERT_FALSE(bytes.empty());
    const std::string path = dataFolder + "/" + file;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

PerchList& WildlifeTest::StartWithPerches(const std::vector<Vec3>& points) {
    EXPECT_TRUE(StartWalkthrough());
    PerchList* list = scene->GetPerchList();
    EXPECT_NE(list, nullptr);
    for (const Vec3& point : points) {
        EXPECT_TRUE(list->TryAddPerch(point)) << point.x << " " << point.y << " " << point.z;
    }
    return *list;
}

Bird* WildlifeTest::MakeBird(int32_t species) {
    // A new creator with seed 7 on every call, so each bird starts from the same draws.
    WildlifeCreator creator(*scene, 7);
    return creator.CreateBird(species);
}

void WildlifeTest::SetEye(const Vec3& eye) { view->SetCamera(View::PerspectiveMode, eye, eye + Vec3(0, 0, 100)); }

} // namespace wildlife
