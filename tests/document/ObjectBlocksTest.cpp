// The document's object blocks: written and read back unchanged, with stored handles remapped to the
// new objects, and refused whole when a block names a class the program cannot make.
#include "document/SceneObjectList.h"

#include "document/ClassIds.h"
#include "document/DefaultPropTables.h"
#include "document/Group.h"
#include "DocumentFixture.h"

using namespace fixture;

namespace {

class ObjectBlocks : public testing::Test {
protected:
    // The lists are emptied in the destructor body, while the scene and both lists still exist;
    // the members themselves are destroyed only after the body has run.
    ~ObjectBlocks() override {
        loadedList.Clear();
        scene.list.Clear();
    }

    // Counts the live entries of the program-wide control table. Tests take it before a load and
    // compare afterwards, which reveals objects that were made for a block and then not released.
    int32_t LiveControls() const { return App::Get().GetControlTable().GetLiveCount(); }

    StandInScene scene;
    SceneObjectList loadedList;
};

} // namespace

TEST_F(ObjectBlocks, ReadBackUnchangedWithHandlesRemapped) {
    Region* region = Make<Region>();
    region->SetShape({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, true);
    // The two channels cover both forms: channel 0 has a value for each of the three points,
    // channel 1 is per segment and is given no values.
    region->outline.ResetChannels(2);
    const float depths[] = {1.5f, 2.5f, 3.5f};
    region->outline.SetChannelInfo(0, 0, 10, depths, false);
    region->outline.SetChannelInfo(1, -5, 5, nullptr, true);
    region->outline.SetPointSharpness(1, 0.25f);
    Text* text = Make<Text>();
    text->position = Vec3(1, 2, 3);
    Text* loose = Make<Text>();
    for (Object* o : std::vector<Object*>{region, text, loose}) {
        scene.AddObject(o, true);
    }
    // Groups are saved after their members here, and the inner group before the outer one.
    auto* inner = static_cast<Group*>(App::Get().CreateControl(ClassIds::Group));
    inner->SetMembers({region, text});
    auto* outer = static_cast<Group*>(App::Get().CreateControl(ClassIds::Group));
    // The outer group holds another group beside a plain object, so group handles have to be
    // remapped as members as well as parents.
    outer->SetMembers({inner, loose});
    scene.AddObject(outer, true);
    scene.AddObject(inner, true);
    scene.list.HideClass(ClassIds::Pond);
    scene.list.HideClass(ClassIds::Text);

    const std::string saved = SavedText(scene);
    LoadedText loaded(saved);
    ASSERT_TRUE(LoadText(loaded, loadedList));
    // New objects get new handles, so the two texts cannot be compared as they stand. The old
    // handles in the first text are replaced through the reader that did the loading, which is why
    // that reader must still exist here; after that the texts have to match to the last character.
    EXPECT_EQ(SavedText(loadedList), RemapStoredHandles(saved, loaded.reader));
    EXPECT_EQ(loadedList.GetClassFilter(), (std::vector<int32_t>{ClassIds::Pond, ClassIds::Text}));

    // The new objects refer to each other, not to the old ones.
    ASSERT_EQ(loadedList.GetCount(), 5);
    const std::vector<Object*>& objects = loadedList.GetObjects();
    // The objects stand in the reverse of the order they were added: inner, added last, is at 0
    // and region, added first, at 4. The casts are unchecked, so a change of that order has to be
    // followed here.
    auto* newRegion = static_cast<Region*>(objects[4]);
    auto* newInner = static_cast<Group*>(objects[0]);
    auto* newOuter = static_cast<Group*>(objects[1]);
    ASSERT_STREQ(newRegion->GetClassName(), "Region");
    EXPECT_NE(newRegion, region);
    EXPECT_EQ(newRegion->GetGroup(), newInner->GetHandle());
    EXPECT_EQ(newInner->GetGroup(), newOuter->GetHandle());
    // The inner group stands before the region in the list and still names it as a member, so a
    // reference may point at a record that is read later.
    EXPECT_EQ(ResolveObjectHandle(newInner->GetMembers()[0]), newRegion);
    // A loaded object comes out dirty although nothing has edited it since.
    EXPECT_TRUE(newRegion->IsDirty());
    EXPECT_EQ(newRegion->outline.Channel(0).values, (std::vector<float>{1.5f, 2.5f, 3.5f}));
    EXPECT_TRUE(newRegion->outline.Channel(1).perSegment);
    EXPECT_EQ(newRegion->outline.GetPointSharpness(1), 0.25f);
    // The third point keeps its id 1002 and the counter stands at 1003, past the ids already in
    // use.
    EXPECT_EQ(newRegion->outline.GetPointId(2), 1002);
    EXPECT_EQ(newRegion->outline.GetNextId(), 1003);
}

TEST_F(ObjectBlocks, DanglingReferencesBecomeTheNullHandle) {
    // A record opens with the object's own Index and Magic, followed by the pair of the group it
    // is in; -1 and 0 stand for no group. Here the text is 7/70 in group 9/90, and the group 8/80
    // lists the members 7/70 and 55/5, of which the block contains just the first.
    const std::string block = "[SceneObjects]=0\n"
                              "[Class]=Text\nIndex=7\nMagic=70\nIndex=9\nMagic=90\nPos=1.0,2.0,3.0\n"
                              "[Class]=Group\nIndex=8\nMagic=80\nIndex=-1\nMagic=0\nCount=2\n"
                              "Index=7\nMagic=70\nIndex=55\nMagic=5\n"
                              "[Class]=Text\nIndex=10\nMagic=100\n"
                              "FilterCount=0\n";
    LoadedText loaded(block);
    ASSERT_TRUE(LoadText(loaded, loadedList));
    ASSERT_EQ(loadedList.GetCount(), 3);
    auto* text = static_cast<Text*>(loadedList.GetObjects()[0]);
    auto* group = static_cast<Group*>(loadedList.GetObjects()[1]);
    auto* bare = static_cast<Text*>(loadedList.GetObjects()[2]);
    EXPECT_EQ(text->GetGroup(), NullHandle); // group 9/90 is not in the block
    EXPECT_EQ(text->position, Vec3(1, 2, 3));
    // A member that cannot be found keeps its place as the null handle, so the size still equals
    // the stored Count of 2.
    ASSERT_EQ(group->GetMembers().size(), 2u);
    EXPECT_EQ(group->GetMembers()[0], text->GetHandle());
    EXPECT_EQ(group->GetMembers()[1], NullHandle);
    // Without "Index" and "Magic" the group handle reads as (0, 0), which names nothing.
    EXPECT_EQ(bare->GetGroup(), NullHandle);
    EXPECT_TRUE(bare->IsDirty());
}

TEST_F(ObjectBlocks, UnknownOrNonObjectClassFailsTheWholeRead) {
    Text* existing = Make<Text>();
    // The list starts with an object and a hidden class of its own, so that a failed read can be
    // seen to leave both as they were.
    loadedList.Add(existing);
    loadedList.HideClass(ClassIds::Region);
    // Taken after the existing object is made, so that object is part of the expected count.
    const int32_t live = LiveControls();
    for (const char* bad : {"Gazebo", "View", "Scene"}) {
        SCOPED_TRACE(bad);
        // Two good records come before the bad one. By the time the class name is refused there
        // are objects to take back, and the filter entry 24 at the end must not reach the list
        // either.
        const std::string block = std::string("[SceneObjects]=0\n[Class]=Text\nIndex=1\nMagic=2\n") +
                                  "[Class]=Region\nIndex=3\nMagic=4\nClosed=1\nNumData=0\nNumPoints=0\n" +
                                  "[Class]=" + bad + "\nIndex=5\nMagic=6\nFilterCount=1\n0=24\n";
        LoadedText loaded(block);
        std::string reason;
        EXPECT_FALSE(LoadText(loaded, loadedList, &reason));
        // The reason has to contain the class name that was refused.
        EXPECT_NE(reason.find(bad), std::string::npos) << reason;
        EXPECT_EQ(loadedList.GetObjects(), (std::vector<Object*>{existing}));
        EXPECT_EQ(loadedList.GetClassFilter(), (std::vector<int32_t>{ClassIds::Region}));
        EXPECT_EQ(LiveControls(), live);
    }
}

TEST_F(ObjectBlocks, SecondOnePerSceneObjectIsDropped) {
    // The two terrains differ in Closed, 0 in the first and 1 in the second, which is how the
    // checks below tell that the first one was kept. The text and the filter after them show that
    // a dropped record does not stop the reading.
    const std::string block = "[SceneObjects]=0\n"
                              "[Class]=Terrain\nIndex=1\nMagic=1\nIndex=-1\nMagic=0\nClosed=0\nNumData=0\nNumPoints=0\n"
                              "[Class]=Terrain\nIndex=2\nMagic=2\nIndex=-1\nMagic=0\nClosed=1\nNumData=0\nNumPoints=0\n"
                              "[Class]=Text\nIndex=3\nMagic=3\nIndex=-1\nMagic=0\nPos=4.0,5.0,6.0\n"
                              "FilterCount=1\n0=13\n";
    const int32_t live = LiveControls();
    LoadedText loaded(block);
    ASSERT_TRUE(LoadText(loaded, loadedList));
    ASSERT_EQ(loadedList.GetCount(), 2);
    EXPECT_TRUE(loadedList.GetObjects()[0]->IsTerrain());
    EXPECT_FALSE(static_cast<Terrain*>(loadedList.GetObjects()[0])->outline.IsClosed());
    EXPECT_EQ(static_cast<Text*>(loadedList.GetObjects()[1])->position, Vec3(4, 5, 6));
    EXPECT_EQ(loadedList.GetClassFilter(), (std::vector<int32_t>{13}));
    // Three records leave two live objects: the dropped terrain must not stay behind in the
    // control table.
    EXPECT_EQ(LiveControls(), live + 2);
    // Pasted into a document that has its terrain, a terrain record makes nothing.
    scene.AddObject(Make<Terrain>(), true);
    SceneObjectList paste;
    LoadedText again(block);
    ASSERT_TRUE(LoadText(again, paste));
    EXPECT_EQ(paste.GetCount(), 1);
    // This list is local to the test, so the fixture's destructor does not empty it.
    paste.Clear();
}

// A count that is negative, beyond its limit or not borne out by the lines after it damages the
// block: it is refused whole, and nothing of it stays.
struct DamagedCount {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // The text that follows a good Text record: either a further record or the filter lines
    // directly.
    const char* record;
};

// Adds a parameter to the fixture above, so the damaged rows run with the same lists and the same
// clearing at the end.
class ObjectBlocksDamaged : public ObjectBlocks, public testing::WithParamInterface<DamagedCount> {};

TEST_P(ObjectBlocksDamaged, CountIsRefusedWhole) {
    Text* existing = Make<Text>();
    loadedList.Add(existing);
    const int32_t live = LiveControls();
    // The good Text record in front makes sure that an object already exists when the damaged
    // count is met, so the live count below also tests that it is taken back.
    const std::string block =
        std::string("[SceneObjects]=0\n[Class]=Text\nIndex=1\nMagic=1\nIndex=-1\nMagic=0\n") + GetParam().record;
    LoadedText loaded(block);
    std::string reason;
    EXPECT_FALSE(LoadText(loaded, loadedList, &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(loadedList.GetObjects(), (std::vector<Object*>{existing}));
    EXPECT_EQ(LiveControls(), live);
}

// The rows cover the point, channel, group member and filter counts. Some are negative or huge;
// others are of modest size but promise more lines than follow. With GroupMembersMissing, Count=2
// is followed by one Index and Magic pair, and FilterCount stands where the second Index should
// be. FilterEntriesMissing promises two entries and has just the one for 0.
INSTANTIATE_TEST_SUITE_P(
    ObjectBlocks, ObjectBlocksDamaged,
    testing::Values(
        DamagedCount{"HugePointCount", "[Class]=Region\nIndex=2\nMagic=2\nIndex=-1\nMagic=0\nClosed=1\nNumData=0\n"
                                       "NumPoints=2000000000\nP0=1,2,3,0,1000\nFilterCount=0\n"},
        DamagedCount{"NegativeChannelCount",
                     "[Class]=Region\nIndex=2\nMagic=2\nIndex=-1\nMagic=0\nClosed=0\nNumData=-3\nNumPoints=1\n"
                     "P0=1,2,3,0,1\nFilterCount=0\n"},
        // 154 bytes that once made 45,555 points of nothing.
        DamagedCount{"PointsWithoutTheirLines", "[Class]=Region\nIndex=2\nMagic=2\nIndex=-1\nMagic=0\nClosed=0\n"
                                                "NumData=0\nNumPoints=45555\nFilterCount=0\n"},
        DamagedCount{"NegativeGroupCount",
                     "[Class]=Group\nIndex=4\nMagic=4\nIndex=-1\nMagic=0\nCount=-1\nFilterCount=0\n"},
        DamagedCount{"HugeGroupCount",
                     "[Class]=Group\nIndex=4\nMagic=4\nIndex=-1\nMagic=0\nCount=2000000000\nFilterCount=0\n"},
        DamagedCount{"GroupMembersMissing", "[Class]=Group\nIndex=4\nMagic=4\nIndex=-1\nMagic=0\nCount=2\n"
                                            "Index=1\nMagic=1\nFilterCount=0\n"},
        DamagedCount{"HugeFilterCount", "FilterCount=2000000000\n"},
        DamagedCount{"NegativeFilterCount", "FilterCount=-1\n"},
        DamagedCount{"FilterEntriesMissing", "FilterCount=2\n0=13\n"}),
    [](const testing::TestParamInfo<DamagedCount>& row) { return std::string(row.param.name); });

TEST_F(ObjectBlocks, UnusualValuesOfAWholeOutlineStillRead) {
    // In a key such as D1,0 the first number is the point and the second the channel. The nan for
    // point 0 is read as 0 and does not damage the block, so the channel's values become 0 and
    // 2.5.
    const std::string block = "[SceneObjects]=0\n"
                              "[Class]=Region\nIndex=3\nMagic=3\nIndex=-1\nMagic=0\nClosed=0\nNumData=1\nNumPoints=2\n"
                              "P0=1,2,3,0.5,7\nD0,0=nan\nP1=4,5,6\nD1,0=2.5\nDataInfo0=0,10,1\nFilterCount=0\n";
    LoadedText loaded(block);
    ASSERT_TRUE(LoadText(loaded, loadedList));
    ASSERT_EQ(loadedList.GetCount(), 1);
    auto* partial = static_cast<Region*>(loadedList.GetObjects()[0]);
    ASSERT_EQ(partial->GetPointCount(), 2);
    EXPECT_EQ(partial->outline.Channel(0).values, (std::vector<float>{0.0f, 2.5f}));
    EXPECT_EQ(partial->outline.GetPointId(0), 7);
    EXPECT_EQ(partial->outline.GetPointId(1), 0); // a point text without its id
    EXPECT_EQ(partial->outline.GetPoint(1), Vec3(4, 5, 6));
}

// Only the lines a count promises must be there ("P%d" for "NumPoints", a member's "Index" for a group's
// "Count"); a channel's values and range and a member's "Magic" read as their defaults when left out.
TEST_F(ObjectBlocks, KeysARecordMayLeaveOutReadAsTheirDefaults) {
    // The region's own "Magic" is left out too: it is stored as (3, 0), which the member without its
    // "Magic" names.
    const std::string block = "[SceneObjects]=0\n"
                              "[Class]=Region\nIndex=3\nIndex=5\nMagic=5\nClosed=0\nNumData=2\nNumPoints=2\n"
                              "P0=1,2,3,0.5,7\nD0,1=4\nP1=4,5,6,0,8\nDataInfo1=1,9,1\n"
                              "[Class]=Group\nIndex=5\nMagic=5\nIndex=-1\nMagic=0\nCount=1\nIndex=3\nFilterCount=0\n";
    // After the region's Index=3 comes Index=5 at once. The reading of the absent Magic must leave
    // that line alone, so that 5 and 5 can be read as the region's group; the last check depends
    // on it.
    LoadedText loaded(block);
    ASSERT_TRUE(LoadText(loaded, loadedList));
    ASSERT_EQ(loadedList.GetCount(), 2);
    Region* region = nullptr;
    Group* group = nullptr;
    // The objects are told apart by class rather than position. Whatever is not a region is taken
    // for the group, which holds because the block has one record of either class.
    for (Object* object : loadedList.GetObjects()) {
        if (object->IsKindOf(Region::ClassId)) {
            region = static_cast<Region*>(object);
        } else {
            group = static_cast<Group*>(object);
        }
    }
    ASSERT_NE(region, nullptr);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(region->GetPointCount(), 2);
    // Channel 0 has no D line at all and reads as two zeros. Channel 1 has D0,1=4 but no D1,1, so
    // point 0 gets 4 and point 1 gets 0.
    EXPECT_EQ(region->outline.Channel(0).values, (std::vector<float>{0, 0}));
    EXPECT_EQ(region->outline.Channel(1).values, (std::vector<float>{4, 0}));
    // With DataInfo0 left out, the range is 0 to 0 and the channel is not per segment;
    // DataInfo1=1,9,1 gives the minimum, the maximum and the per-segment mark in that order.
    EXPECT_EQ(region->outline.Channel(0).min, 0.0f);
    EXPECT_EQ(region->outline.Channel(0).max, 0.0f);
    EXPECT_FALSE(region->outline.Channel(0).perSegment);
    EXPECT_EQ(region->outline.Channel(1).min, 1.0f);
    EXPECT_EQ(region->outline.Channel(1).max, 9.0f);
    EXPECT_TRUE(region->outline.Channel(1).perSegment);
    EXPECT_EQ(group->GetMembers(), std::vector<Handle>{region->GetHandle()});
    EXPECT_EQ(region->GetGroup(), group->GetHandle());
}

TEST_F(ObjectBlocks, GroupsThatContainThemselvesStayHarmless) {
    // A group in itself, and two groups in each other.
    const std::string block = "[SceneObjects]=0\n"
                              "[Class]=Group\nIndex=1\nMagic=1\nIndex=1\nMagic=1\nCount=1\nIndex=1\nMagic=1\n"
                              "[Class]=Group\nIndex=2\nMagic=2\nIndex=3\nMagic=3\nCount=1\nIndex=3\nMagic=3\n"
                              "[Class]=Group\nIndex=3\nMagic=3\nIndex=2\nMagic=2\nCount=1\nIndex=2\nMagic=2\n";
    // The block ends without a FilterCount line, and that alone does not make the read fail.
    LoadedText loaded(block);
    ASSERT_TRUE(LoadText(loaded, loadedList));
    ASSERT_EQ(loadedList.GetCount(), 3);
    for (Object* object : loadedList.GetObjects()) {
        // A walk from a group to its members that did not stop at a group already visited would go
        // round these cycles without end. The calls therefore have to return in the first place;
        // the value of the bounds is ignored.
        object->SetSelected(true);
        EXPECT_TRUE(object->IsSelected());
        (void)object->GetBounds();
        Rect r;
        EXPECT_FALSE(object->GetScreenRect(r));
        object->SetSelected(false);
    }
}

TEST(DefaultProps, TablesReadBackAndMismatchesAreIgnored) {
    // Makes sure the registry has at least one table. The test then works on whichever table is
    // first, so it relies on no particular row.
    Group::BuildDefaultProps();
    DefaultPropTableRegistry& registry = DefaultPropTableRegistry::Get();
    ASSERT_GE(registry.GetCount(), 1);
    Props& table = *registry.GetEntries()[0].table;
    // A copy of the text, because the row itself is overwritten below.
    const std::string factory = table[0].value;

    MemoryStream stream;
    stream.SetSize(1 << 16);
    Persist writer(&stream);
    // The line break checks that a value is written in a form that survives a format made of
    // lines.
    table[0].value = "Two\nlines";
    WriteDefaultProps(writer);
    const std::string written(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
    // Goes back to the factory value before reading, so that the later match can come only from
    // the text that was read.
    ResetDefaultProps();
    EXPECT_EQ(table[0].value, factory);

    LoadedText good(written);
    ReadDefaultProps(good.reader);
    EXPECT_EQ(table[0].value, "Two\nlines");
    ResetDefaultProps();

    // The first text states 99 tables, the second has version 271 where the third has 272, and the
    // third has a matching header but claims 99 rows for a table. The tables were reset just
    // before, so a value taken from any of these would show up as a difference from the factory
    // one.
    for (const std::string& bad :
         {std::string("[DefaultProps]=99\nVersion=272\n"),
          "[DefaultProps]=" + std::to_string(registry.GetCount()) + "\nVersion=271\n",
          "[DefaultProps]=" + std::to_string(registry.GetCount()) + "\nVersion=272\nCount=99\n"}) {
        LoadedText damaged(bad);
        ReadDefaultProps(damaged.reader);
        EXPECT_EQ(table[0].value, factory);
    }
}
