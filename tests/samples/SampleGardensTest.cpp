// The sample gardens as the program ships them: each opens whole, without a warning or an error in the
// log, draws on the software device, and saves back to exactly the bytes of its file.
#include "samples/Gardens.h"
#include "samples/SampleStage.h"

#include "LogTrouble.h"
#include "SamplePaths.h"

#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/Group.h"
#include "document/Scene.h"
#include "document/SceneQueries.h"
#include "document/View.h"
#include "objects/ambient/Fish.h"
#include "objects/ambient/RealtimeCamera.h"
#include "objects/water/Pond.h"
#include "platform/window/Bitmap.h"
#include "platform/window/Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

// The document with its engine handles numbered in the order they first appear. A handle (the Index and
// Magic pair) names an object only within one run of the program, which gives the same object another
// one next time; the links between objects must still pair up the same way.
std::string WithHandlesInOrder(const std::string& text) {
    std::map<std::pair<std::string, std::string>, int> numbers;
    std::istringstream lines(text);
    std::string out;
    std::string index;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Index=", 0) == 0) {
            index = line;
            continue;
        }
        if (line.rfind("Magic=", 0) == 0 && !index.empty()) {
            const auto key = std::make_pair(index, line);
            const bool none = index.rfind("Index=-1", 0) == 0;
            const auto [at, added] = numbers.emplace(key, int(numbers.size()));
            (void)added;
            out += none ? index + "\n" + line + "\n" : "Handle=" + std::to_string(at->second) + "\n";
            index.clear();
            continue;
        }
        if (!index.empty()) {
            out += index + "\n";
            index.clear();
        }
        out += line + "\n";
    }
    return out;
}

class SampleGardensTest : public testing::TestWithParam<size_t> {
protected:
    const Samples::SampleGarden& Garden() const { return Samples::GetSampleGardens()[GetParam()]; }
    // The garden opened on a stage of its own that logs into the scratch folder; null, with a failure, when
    // the stage does not start or the garden does not open.
    std::unique_ptr<Samples::SampleStage> OpenOnStage() {
        std::string reason;
        std::unique_ptr<Samples::SampleStage> stage =
            Samples::SampleStage::Create(BuildPath(), scratch.Path() + "/log.txt", reason);
        if (stage == nullptr) {
            ADD_FAILURE() << reason;
            return nullptr;
        }
        if (!stage->GetScene().Open(SamplePath(Garden().name))) {
            ADD_FAILURE() << Garden().name << " does not open";
            return nullptr;
        }
        return stage;
    }

    ScratchFolder scratch;
};

TEST_P(SampleGardensTest, OpensCleanlyDrawsAndSavesTheSameDocument) {
    const Samples::SampleGarden& garden = Garden();
    const std::string path = SamplePath(garden.name);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const std::string log = scratch.Path() + "/log.txt";
    std::string reason;
    std::unique_ptr<Samples::SampleStage> stage = Samples::SampleStage::Create(BuildPath(), log, reason);
    ASSERT_NE(stage, nullptr) << reason;
    const size_t before = ReadWholeFile(log).size();

    Scene& scene = stage->GetScene();
    ASSERT_TRUE(scene.Open(path)) << ReadWholeFile(log);
    stage->Settle();
    EXPECT_GT(scene.GetObjectList().GetObjects().size(), 10u);
    // The walkthrough's ambient sound is one the program brings.
    const std::string sound = App::Get().GetSettings()->GetAmbientSound(true);
    EXPECT_FALSE(sound.empty()) << garden.name;
    EXPECT_TRUE(DataFileSystem::Current()->Exists(sound)) << garden.name << ": " << sound;

    const Platform::Image frame = stage->Render(garden.eye, garden.target, 320, 240);
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 240);
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < frame.height; y += 4) {
        for (int32_t x = 0; x < frame.width; x += 4) {
            colours.insert(frame.At(x, y));
        }
    }
    EXPECT_GT(colours.size(), 200u) << "the garden is drawn, not an empty frame";
    // Kept for a look with QM_KEEP_SCRATCH.
    Platform::WritePng(Platform::Bitmap(frame), scratch.Path() + "/frame.png");

    const std::string copy = scratch.Path() + "/copy.qmd";
    ASSERT_TRUE(scene.Save(copy, false));
    const std::string saved = WithHandlesInOrder(ReadWholeFile(copy));
    const std::string shipped = WithHandlesInOrder(ReadWholeFile(path));
    EXPECT_TRUE(saved == shipped) << "the save of " << garden.name << " differs";
    EXPECT_GT(saved.size(), 1000u);

    // The walkthrough at the garden's own time of day: its lighting builds and its water runs.
    // It flies the garden's camera path, which shows its water.
    ASSERT_TRUE(stage->StartWalkthrough(App::Get().GetSettings()->GetTimeOfDayIndex()));
    RealtimeCamera* camera = nullptr;
    for (Object* object : scene.GetObjectList().GetObjects()) {
        if (object->IsKindOf(RealtimeCamera::ClassId)) {
            camera = static_cast<RealtimeCamera*>(object);
        }
    }
    ASSERT_NE(camera, nullptr) << garden.name << " has a camera path";
    // Its ponds are deep enough for fish, and the walkthrough stocks them.
    const auto count = [&scene](int32_t classId) {
        const auto& objects = scene.GetObjectList().GetObjects();
        return std::count_if(objects.begin(), objects.end(), [classId](Object* o) { return o->IsKindOf(classId); });
    };
    if (count(Pond::ClassId) > 0) {
        EXPECT_GT(count(Fish::ClassId), 0) << garden.name << "'s ponds have fish";
    }
    EXPECT_TRUE(camera->IsPlaying());
    stage->Frame();
    const Vec3 start = camera->GetEye();
    for (int i = 0; i < 50; ++i) {
        stage->Frame();
    }
    EXPECT_GT(camera->GetEye().Distance(start), 10.0f) << "the camera flies its path";
    const Platform::Image walk = stage->Render(camera->GetEye(), camera->GetLookAt(), 320, 240);
    ASSERT_EQ(walk.width, 320);
    Platform::WritePng(Platform::Bitmap(walk), scratch.Path() + "/walkthrough.png");
    scene.StopRealtime();

    const std::string written = ReadWholeFile(log).substr(before);
    const std::vector<std::string> trouble = TroubleLines(written);
    EXPECT_TRUE(trouble.empty()) << garden.name << ": " << (trouble.empty() ? "" : trouble.front());
}

// The walk that the garden's camera path flies keeps a walker's eye above the ground all the way round:
// on a sloping lot the path climbs with the ground instead of running into the hill.
TEST_P(SampleGardensTest, TheCameraPathKeepsItsEyeAboveTheGround) {
    std::unique_ptr<Samples::SampleStage> stage = OpenOnStage();
    ASSERT_NE(stage, nullptr);
    Scene& scene = stage->GetScene();
    stage->Settle();
    ASSERT_TRUE(stage->StartWalkthrough(App::Get().GetSettings()->GetTimeOfDayIndex()));
    const RealtimeCamera* camera = nullptr;
    for (Object* object : scene.GetObjectList().GetObjects()) {
        if (object->IsKindOf(RealtimeCamera::ClassId) && static_cast<RealtimeCamera*>(object)->IsPlaying()) {
            camera = static_cast<RealtimeCamera*>(object);
        }
    }
    ASSERT_NE(camera, nullptr);
    ASSERT_FALSE(camera->GetSegments().empty());
    // Half a walker's eye height at the least, wherever the eye passes.
    const float clearance = RealtimeCamera::DefaultElevation / 2;
    float lowest = 1e9f;
    Vec3 where;
    for (const CameraPathSegment& segment : camera->GetSegments()) {
        for (const Vec3& eye : segment.eye) {
            const float above =
                eye.y - SurfaceHeightAt(eye, nullptr, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
            if (above < lowest) {
                lowest = above;
                where = eye;
            }
        }
    }
    EXPECT_GE(lowest, clearance) << Garden().name << ": the eye is " << lowest << " above the ground at " << where.x
                                 << ", " << where.z;
    scene.StopRealtime();
}

// The objects of every class of the garden, grouped class by class, are grouped again after a save and an
// open: each group's members are the reopened objects, and each of them names its group.
TEST_P(SampleGardensTest, GroupsOfEveryClassStayGroupedThroughASaveAndAnOpen) {
    std::unique_ptr<Samples::SampleStage> stage = OpenOnStage();
    ASSERT_NE(stage, nullptr);
    Scene& scene = stage->GetScene();
    std::map<std::string, std::vector<Object*>> byClass;
    for (Object* object : scene.GetObjectList().GetObjects()) {
        if (object->IsTopLevel() && !object->IsKindOf(ClassIds::Terrain) && !object->IsKindOf(ClassIds::Skybox)) {
            byClass[object->GetClassName()].push_back(object);
        }
    }
    std::map<std::string, size_t> sizes;
    for (const auto& [name, members] : byClass) {
        stage->Make<Group>()->SetMembers(members);
        sizes[name] = members.size();
    }
    const std::string path = scratch.Path() + "/grouped.qmd";
    ASSERT_TRUE(scene.Save(path, false));
    scene.New();
    ASSERT_TRUE(scene.Open(path));
    stage->Frame();
    stage->Frame();

    std::map<std::string, size_t> regrouped;
    for (Object* object : scene.GetObjectList().GetObjects()) {
        if (!object->IsKindOf(ClassIds::Group)) {
            continue;
        }
        const auto* group = static_cast<Group*>(object);
        const std::vector<Object*> members = ResolveObjects(group->GetMembers());
        ASSERT_FALSE(members.empty());
        EXPECT_EQ(members.size(), group->GetMembers().size()) << members[0]->GetClassName();
        for (Object* member : members) {
            EXPECT_TRUE(scene.HasObject(member)) << member->GetClassName();
            EXPECT_EQ(member->GetGroup(), group->GetHandle()) << member->GetClassName();
            EXPECT_EQ(member->GetClassName(), members[0]->GetClassName());
        }
        regrouped[members[0]->GetClassName()] = members.size();
    }
    EXPECT_EQ(regrouped, sizes);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleGardensTest, testing::Range<size_t>(0, Samples::GetSampleGardens().size()),
                         [](const testing::TestParamInfo<size_t>& test) {
                             std::string name = Samples::GetSampleGardens()[test.param].name;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

// The folder holds the gardens the step lays out, and nothing else a user would open.
TEST(SampleFolder, HoldsEveryGardenAndNothingElse) {
    std::set<std::string> expected;
    for (const Samples::SampleGarden& garden : Samples::GetSampleGardens()) {
        expected.insert(std::string(garden.name) + Samples::SampleExtension);
    }
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(BuildPath(Samples::SampleFolder))) {
        found.insert(entry.path().filename().string());
    }
    EXPECT_EQ(found, expected);
    EXPECT_GE(expected.size(), 6u);
}

} // namespace
