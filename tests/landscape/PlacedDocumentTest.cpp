// The garden of placed objects that the README's run command opens: it reads whole with the bundled
// models, holds every class of placed object and mark, and every object stands where the document put it.
#include "PlacedFixture.h"

#include "document/ClassIds.h"
#include "document/Group.h"
#include "objects/landscape/Accessory.h"
#include "support/TestPaths.h"

#include <map>
#include <set>

using placed::PlacedTest;

TEST_F(PlacedTest, TheFixtureGardenOpensWithEveryPlacedClass) {
    // The bundled data, so the garden's own models are read.
    DataFileSystem::Options options;
    options.installFolder = BuildPath();
    files = std::make_unique<DataFileSystem>(options);
    ASSERT_TRUE(scene->Open(FixturePath("fixtures/placed-objects.qmd"))) << Log();
    std::map<std::string, int> counts;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        ++counts[object->GetClassName()];
    }
    for (const char* name :
         {"Accessory", "Plant", "Tree", "Rock", "Light", "RockBorder", "Picture", "Text", "Dimension", "LotBoundary"}) {
        EXPECT_GE(counts[name], 1) << name;
    }
    EXPECT_GE(counts["Light"], 2);
    EXPECT_FALSE(LogHas("Model data\\")) << "a model of the garden is missing:\n" << Log();
    // The placed models stand on the ground: none is far above or below the terrain under it.
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (!object->IsKindOf(ClassIds::Accessory)) {
            continue;
        }
        auto* placedModel = static_cast<Accessory*>(object);
        const float ground = placedModel->GetGroundHeight(object->IsKindOf(ClassIds::Plant));
        const Vec3 origin = Vec3().Transform(placedModel->GetTransform());
        EXPECT_NEAR(origin.y, ground + placedModel->GetElevation(), 0.5f) << placedModel->GetModelPath();
    }
}

// Grouped objects of every placed class, the lot boundary among them, are grouped again after a save and an
// open: each group's members are the reopened objects, and each of them names its group.
TEST_F(PlacedTest, GroupsOfEveryPlacedClassStayGroupedThroughASaveAndAnOpen) {
    DataFileSystem::Options options;
    options.installFolder = BuildPath();
    files = std::make_unique<DataFileSystem>(options);
    ASSERT_TRUE(scene->Open(FixturePath("fixtures/placed-objects.qmd"))) << Log();
    std::map<std::string, std::vector<Object*>> byClass;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (object->IsTopLevel() && !object->IsKindOf(ClassIds::Terrain) && !object->IsKindOf(ClassIds::Skybox)) {
            byClass[object->GetClassName()].push_back(object);
        }
    }
    ASSERT_TRUE(byClass.count("LotBoundary"));
    for (const auto& [name, members] : byClass) {
        Make<Group>()->SetMembers(members);
    }
    OpenSettled(SavedDocument());

    std::set<std::string> grouped;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (!object->IsKindOf(ClassIds::Group)) {
            const bool inGroup = (object->GetFlags() & ObjectFlags::Saved) != 0 &&
                                 !object->IsKindOf(ClassIds::Terrain) && !object->IsKindOf(ClassIds::Skybox);
            EXPECT_EQ(object->GetGroup() != NullHandle, inGroup) << object->GetClassName();
            continue;
        }
        const auto* group = static_cast<Group*>(object);
        const std::vector<Object*> members = ResolveObjects(group->GetMembers());
        ASSERT_FALSE(members.empty());
        const std::string name = members[0]->GetClassName();
        EXPECT_EQ(members.size(), group->GetMembers().size()) << name;
        EXPECT_EQ(members.size(), byClass[name].size()) << name;
        for (Object* member : members) {
            EXPECT_TRUE(scene->HasObject(member)) << name;
            EXPECT_EQ(member->GetGroup(), group->GetHandle()) << name;
            EXPECT_EQ(member->GetClassName(), name);
        }
        grouped.insert(name);
    }
    EXPECT_EQ(grouped.size(), byClass.size());
}
