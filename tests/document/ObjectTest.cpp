/*
 * Checks how scene objects behave without a saved document: what a new object starts with, how
 * transforms, outline edits and selection change it, which objects a ray query takes and where
 * property panels come from. An object made with Make is ended with Destroy by the same test, as
 * no list here takes it over. The ray query tests ask Accept and Offer directly and trace no ray
 * against a shape. The panel makers are free functions that record their arguments in file-level
 * variables, and the registry they are entered in is shared, so the test that fills it has to
 * clear it again.
 */
#include "document/Object.h"
#include "document/PanelFactory.h"

#include "document/RayQuery.h"
#include "DocumentFixture.h"
#include "geometry/Constants.h"
#include "geometry/GeometryTestUtil.h"

#include <algorithm>

using namespace fixture;

TEST(Object, NewObjectDefaults) {
    Pond* pond = Make<Pond>();
    ASSERT_NE(pond, nullptr);
    EXPECT_TRUE(pond->IsKindOf(0));
    // The kind test follows the line of base classes: a pond is also a region and also of class 0,
    // but not a stream.
    EXPECT_TRUE(pond->IsKindOf(ClassIds::Pond));
    EXPECT_TRUE(pond->IsKindOf(ClassIds::Region));
    EXPECT_FALSE(pond->IsKindOf(ClassIds::Stream));
    EXPECT_TRUE(pond->IsObject());
    EXPECT_FALSE(pond->IsTerrain());
    // 0x2C has bits 2, 3 and 5 set; the whole value is compared, so one more default flag would
    // fail here.
    EXPECT_EQ(pond->GetFlags(), 0x2Cu);
    EXPECT_EQ(pond->GetGroup(), NullHandle);
    EXPECT_TRUE(pond->IsTopLevel());
    EXPECT_STREQ(pond->GetClassName(), "Pond");
    EXPECT_EQ(ResolveObjectHandle(pond->GetHandle()), pond);
    Destroy(pond);
}

TEST(Object, TransformEditsStartFromTheDragMatrix) {
    Text* text = Make<Text>();
    const Matrix start = text->GetTransform();
    // A half turn about x = 10 takes the origin to x = 20. The tolerance allows for the rounding
    // of Pi and its sine in float.
    text->Rotate(start, Vec3(10, 0, 0), Vec3(), Pi, 0.0f);
    ExpectNear(text->position, Vec3(20, 0, 0), 1e-4f);
    // Repeated calls during a drag start from the same matrix and do not accumulate.
    text->Move(start, Vec3(), Vec3(1, 2, 3));
    text->Move(start, Vec3(), Vec3(1, 2, 3));
    ExpectNear(text->position, Vec3(1, 2, 3));
    text->ApplyTransform(Matrix::Identity());
    text->position = Vec3(4, 0, 0);
    // The matrix is asked for after the position was set by hand, so the scale starts from x = 4
    // and not from the earlier drag matrix.
    text->Scale(text->GetTransform(), Vec3(2, 0, 0), Vec3(), Vec3(2, 1, 1), Vec3(1, 0, 0));
    ExpectNear(text->position, Vec3(8, 0, 0));
    Vec3 p;
    ExpectNear(text->GetPosition(p), Vec3(8, 0, 0));
    Destroy(text);
}

TEST(Object, OutlineOperationsWithAndWithoutOutline) {
    Text* text = Make<Text>();
    // Filled with 9s so that a value left over from the caller would show: without an outline
    // GetPoint gives the origin, whatever was passed in.
    Vec3 p(9, 9, 9);
    EXPECT_EQ(text->GetOutlineKind(), OutlineKind::None);
    EXPECT_EQ(text->GetPointCount(), 0);
    // An object without an outline refuses point edits through its return values, -1 for an
    // insertion and false for a move or deletion, so callers need not check the kind first.
    EXPECT_EQ(text->InsertPointAt(Vec3(), 0), -1);
    EXPECT_FALSE(text->DeletePoint(0, true));
    EXPECT_FALSE(text->MovePoint(0, Vec3(), true));
    EXPECT_EQ(text->GetPointSnapshot(0), nullptr);
    EXPECT_EQ(text->GetPoint(p, 0), Vec3());

    Region* region = Make<Region>();
    region->SetShape({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, true);
    EXPECT_EQ(region->GetOutlineKind(), OutlineKind::Closed);
    region->SetShape({{0, 0, 0}, {100, 0, 0}}, false);
    EXPECT_EQ(region->GetOutlineKind(), OutlineKind::Open);
    // Without a view nothing is near the curve: refused, and the owner is not told.
    EXPECT_EQ(region->InsertPointAt(Vec3(50, 0, 0), 0), -1);
    // The two SetShape calls above have not counted as outline changes either; the first
    // successful MovePoint brings the number to 1.
    EXPECT_EQ(region->outlineChanges, 0);
    EXPECT_TRUE(region->MovePoint(1, Vec3(100, 0, 50), true));
    EXPECT_EQ(region->outlineChanges, 1);
    EXPECT_FALSE(region->MovePoint(1, Vec3(100, 0, 50), true)); // no change
    EXPECT_EQ(region->outlineChanges, 1);
    Destroy(text);
    Destroy(region);
}

TEST(Object, SelectingAgainDoesNotFlagTheScene) {
    StandInScene scene;
    Text* text = Make<Text>();
    text->SetSelected(true);
    text->SetSelected(true);
    // Three calls give two changes: selecting, selecting again, which changes nothing, and
    // deselecting.
    EXPECT_EQ(scene.selectionChanges, 1);
    EXPECT_TRUE(text->IsSelected());
    text->SetSelected(false);
    EXPECT_EQ(scene.selectionChanges, 2);
    Destroy(text);
}

TEST(Object, PointReferencesSortByObjectThenIndex) {
    Region* a = Make<Region>();
    Region* b = Make<Region>();
    std::vector<ObjectPointRef> refs = {{a, 3}, {b, 0}, {a, 1}};
    std::sort(refs.begin(), refs.end());
    // References are ordered by object address first, and which region lies lower varies. The two
    // references to a therefore stand at 0 and 1 or at 1 and 2, with index 1 before index 3 in
    // both cases.
    const size_t firstA = a < b ? 0 : 1;
    EXPECT_EQ(refs[firstA], (ObjectPointRef{a, 1}));
    EXPECT_EQ(refs[firstA + 1], (ObjectPointRef{a, 3}));
    // A reference without an object gives the origin and refuses to move.
    EXPECT_EQ(ObjectPointRef{}.GetPosition(), Vec3());
    EXPECT_FALSE(ObjectPointRef{}.MovePoint(Vec3(1, 1, 1), true));
    Destroy(a);
    Destroy(b);
}

TEST(Object, DefaultTableHasItsTitle) {
    Object::BuildDefaultProps();
    // Building a second time must not add the title row again, so the count below stays at 1.
    Object::BuildDefaultProps();
    const Props& table = Object::GetDefaultProps();
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table[0].id, 1);
    EXPECT_EQ(table[0].type, PropType::PropTitle);
    EXPECT_EQ(table[0].value, "Add Object");
}

// Which objects a query tests, by its flags and the kind of object.
struct AcceptCase {
    const char* name;
    // Given as raw numbers, so the rows also hold the flag values themselves in place.
    uint32_t flags;
    bool terrain;
    bool pond;
    bool region;
};

class RayQueryAccept : public testing::TestWithParam<AcceptCase> {};

TEST_P(RayQueryAccept, TestsTheObjectsItsFlagsName) {
    const AcceptCase& c = GetParam();
    Terrain* terrain = Make<Terrain>();
    Pond* pond = Make<Pond>();
    Region* region = Make<Region>();
    // A filter that would accept everything must not widen what the flags allow.
    RayQuery query(Vec3(0, 100, 0), Vec3(0, -100, 0), c.flags, [](RayQuery&, Object*) { return true; });
    // The objects were given no shape, so the answer rests on flags and kind and not on whether
    // the ray would hit.
    EXPECT_EQ(query.Accept(terrain), c.terrain);
    EXPECT_EQ(query.Accept(pond), c.pond);
    EXPECT_EQ(query.Accept(region), c.region);
    Destroy(terrain);
    Destroy(pond);
    Destroy(region);
}

// Bit 0x10000 admits the terrain, 0x40000 the other objects including ponds, and 0x4 ponds alone.
// So 0x50000, the sum of the first two, takes all three objects, while 0x10004 takes terrain and
// pond but leaves the region out. 0xFFFF0000 contains both high bits among others and behaves like
// 0x50000 here.
INSTANTIATE_TEST_SUITE_P(Flags, RayQueryAccept,
                         testing::Values(AcceptCase{"TerrainAndObjects", 0x50000, true, true, true},
                                         AcceptCase{"TerrainOnly", 0x10000, true, false, false},
                                         AcceptCase{"ObjectsOnly", 0x40000, false, true, true},
                                         AcceptCase{"WaterWithoutObjects", 0x10004, true, true, false},
                                         AcceptCase{"WaterOnly", 0x4, false, true, false},
                                         AcceptCase{"WideMask", 0xFFFF0000, true, true, true}),
                         [](const testing::TestParamInfo<AcceptCase>& param) { return std::string(param.param.name); });

TEST(RayQuery, FilterIgnoredObjectAndFirstHit) {
    Region* a = Make<Region>();
    Region* b = Make<Region>();
    Pond* pond = Make<Pond>();
    // The last argument is the object to ignore. The filter would let a through, so its refusal
    // comes from that argument, while b is refused by the filter although its kind is asked for.
    RayQuery filtered(
        Vec3(), Vec3(0, 0, 10), RayQueryFlags::Objects | RayQueryFlags::Water,
        [&](RayQuery&, Object* o) { return o != b; }, nullptr, a);
    EXPECT_FALSE(filtered.Accept(a));   // ignored
    EXPECT_FALSE(filtered.Accept(b));   // filtered out
    EXPECT_TRUE(filtered.Accept(pond)); // water bypasses the filter

    RayQuery first(Vec3(), Vec3(0, 0, 10), 0x50001);
    EXPECT_TRUE(first.Accept(a));
    // Once a hit has been offered, a query with these flags is satisfied: b is the same kind as a,
    // which was accepted a moment before, and is now refused.
    first.Offer(a, Vec3(0, 0, 5), Vec3(), 5.0f, 0, 0);
    EXPECT_FALSE(first.Accept(b));
    Destroy(a);
    Destroy(b);
    Destroy(pond);
}

namespace {

std::vector<Object*> s_panelObjects;
// Tells which maker ran: -1 for the pond's own, 0 for the plain one, and for the tool form the
// class id it was handed.
int32_t s_panelClass = -1;
Props* s_panelRows = nullptr;

// The makers return null, so a test learns from the recorded variables, not from the result, that
// one was called.
PropDlg* RecordPanelObjects(std::vector<Object*> objects) {
    s_panelObjects = std::move(objects);
    s_panelClass = -1;
    return nullptr;
}
PropDlg* RecordPlainObjects(std::vector<Object*> objects) {
    s_panelObjects = std::move(objects);
    s_panelClass = 0;
    return nullptr;
}
PropDlg* RecordToolRows(Props* rows, int32_t classId) {
    s_panelRows = rows;
    s_panelClass = classId;
    return nullptr;
}

} // namespace

TEST(Object, PropertyPanelsComeFromTheMakersOfTheirClass) {
    Text* text = Make<Text>();
    Pond* pond = Make<Pond>();
    // Holds only while the registry is empty, so a test that registers makers has to clear them
    // before it ends.
    EXPECT_EQ(text->CreatePropDlg({text}), nullptr); // no user interface yet: no panel
    RegisterPanelMakers(0, {RecordToolRows, RecordPlainObjects});
    // The first maker serves the tool form and the second the panel for objects. The pond leaves
    // the first one null, which the tool check below needs.
    RegisterPanelMakers(Pond::ClassId, {nullptr, RecordPanelObjects});
    text->CreatePropDlg({text});
    ASSERT_EQ(s_panelObjects.size(), 1u);
    EXPECT_EQ(s_panelObjects[0], text);
    EXPECT_EQ(s_panelClass, 0); // a class without an entry gets the plain panel
    pond->CreatePropDlg({pond});
    EXPECT_EQ(s_panelObjects[0], pond);
    EXPECT_EQ(s_panelClass, -1);
    // The tool form of a class without a tool maker of its own is the plain one, with the class's id.
    Props table;
    // The pond has no tool maker, so the one of class 0 is called, but with the pond's id rather
    // than 0.
    CreateToolPanel(Pond::ClassId, &table);
    EXPECT_EQ(s_panelRows, &table);
    EXPECT_EQ(s_panelClass, Pond::ClassId);
    ClearPanelMakers();
    EXPECT_EQ(CreateToolPanel(Pond::ClassId, &table), nullptr);
    Destroy(pond);
    Destroy(text);
}
