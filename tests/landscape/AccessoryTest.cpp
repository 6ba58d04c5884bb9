// Placed models: the placement matrix, terrain alignment, the property ids with and without undo state,
// the walkthrough's fade, the drags and the document keys.
#include "PlacedFixture.h"

#include "core/TextFormat.h"
#include "document/Blob.h"
#include "objects/landscape/Accessory.h"

#include <cmath>

using placed::PlacedTest;

namespace {

constexpr float Near = 1e-3f;

// A box 20 wide, 10 high and 30 deep standing on the origin: natural size (20, 10, 30), centre (0, 5, 0).
const BoundingBox BodyBox(Vec3(-10, 0, -15), Vec3(10, 10, 15));

::testing::AssertionResult Close(const Vec3& got, const Vec3& want, float tolerance = Near) {
    if (got.Distance(want) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x
                                         << ", " << want.y << ", " << want.z << ")";
}

Vec3 Direction(const Vec3& v, const Matrix& m) { return v.Transform(m) - Vec3().Transform(m); }

class AccessoryTest : public PlacedTest {
protected:
    void SetUp() override {
        PlacedTest::SetUp();
        body = WriteBoxModel("body", BodyBox);
    }

    Accessory* Place(const Vec3& pos, const Vec3& size = Vec3(), const Vec3& angles = Vec3(), float elevation = 0,
                     bool align = false, bool aspect = true) {
        auto* object = Make<Accessory>();
        object->SetPlacement(body, pos, size, angles, elevation, align, aspect);
        return object;
    }

    std::string body;
};

} // namespace

TEST_F(AccessoryTest, StandsItsOriginOnTheGroundPlusElevation) {
    Accessory* flat = Place(Vec3(300, 55, 400), Vec3(), Vec3(), 12);
    EXPECT_EQ(flat->GetNaturalSize(), Vec3(20, 10, 30));
    EXPECT_EQ(flat->GetModelCentre(), Vec3(0, 5, 0));
    EXPECT_EQ(flat->GetSize(), Vec3(20, 10, 30)) << "a size of zero takes the natural size";
    // Pos.y is never used: the ground (0 here) plus the elevation takes its place.
    EXPECT_TRUE(Close(Vec3().Transform(flat->GetTransform()), Vec3(300, 12, 400)));

    // On raised ground the origin follows it; outside the terrain the ground is 0.
    AddRamp(BoundingBox(Vec3(600, 0, 600), Vec3(900, 0, 900)), 0.0f, 0.25f);
    Frame();
    Accessory* raised = Place(Vec3(720, -40, 720), Vec3(40, 10, 30), Vec3(), 6);
    EXPECT_TRUE(Close(Vec3().Transform(raised->GetTransform()), Vec3(720, 30 + 6, 720), 0.05f));
    Accessory* outside = Place(Vec3(-500, 0, -500), Vec3(), Vec3(), 3);
    EXPECT_TRUE(Close(Vec3().Transform(outside->GetTransform()), Vec3(-500, 3, -500)));
}

struct TurnCase {
    Vec3 angles; // pitch, yaw, roll in degrees
    Vec3 axis;   // a model axis
    Vec3 world;  // where it points once placed
};

class AccessoryTurnTest : public AccessoryTest, public ::testing::WithParamInterface<TurnCase> {};

// Roll turns +X up, pitch (with its sign reversed) tilts +Z up, yaw turns +X towards -Z; in that order.
TEST_P(AccessoryTurnTest, TurnsRollThenPitchThenYaw) {
    const TurnCase& c = GetParam();
    Accessory* object = Place(Vec3(100, 0, 100), Vec3(), c.angles);
    Vec3 got = Direction(c.axis, object->GetTransform());
    got.Normalize();
    EXPECT_TRUE(Close(got, c.world));
}

INSTANTIATE_TEST_SUITE_P(
    Angles, AccessoryTurnTest,
    ::testing::Values(TurnCase{{0, 0, 90}, {1, 0, 0}, {0, 1, 0}}, TurnCase{{90, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                      TurnCase{{0, 90, 0}, {1, 0, 0}, {0, 0, -1}}, TurnCase{{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
                      TurnCase{{90, 0, 90}, {1, 0, 0}, {0, 0, -1}}, TurnCase{{90, 90, 90}, {1, 0, 0}, {-1, 0, 0}},
                      TurnCase{{90, 90, 90}, {0, 1, 0}, {0, 0, 1}}));

TEST_F(AccessoryTest, TurnsAboutTheScaledCentre) {
    // Twice as tall: the centre (0, 5, 0) of the model sits at 10 once scaled, and turning keeps it there.
    Accessory* object = Place(Vec3(100, 0, 200), Vec3(20, 20, 30), Vec3(30, 45, 60), 4);
    const Matrix m = object->GetTransform();
    EXPECT_TRUE(Close(Vec3(0, 5, 0).Transform(m), Vec3(100, 14, 200)));
    // A corner keeps its distance from the centre, scaled.
    EXPECT_NEAR(Vec3(10, 10, 15).Transform(m).Distance(Vec3(100, 14, 200)), Vec3(10, 10, 15).Length(), Near);
    // Scaling happens before the turn: the model's own Y axis is twice as long.
    EXPECT_NEAR(Direction(Vec3(0, 1, 0), m).Length(), 2.0f, Near);
    EXPECT_NEAR(Direction(Vec3(1, 0, 0), m).Length(), 1.0f, Near);
}

struct AlignCase {
    float gradientX;
    float gradientZ;
    float yaw;
    Vec3 angles; // expected pitch, yaw, roll
};

class AccessoryAlignTest : public AccessoryTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(AccessoryAlignTest, TiltsWithTheTerrain) {
    const AlignCase& c = GetParam();
    AddRamp(BoundingBox(Vec3(600, 0, 600), Vec3(1200, 0, 1200)), c.gradientX, c.gradientZ);
    Frame();
    Accessory* object = Place(Vec3(900, 0, 900), Vec3(), Vec3(0, c.yaw, 0), 0, true);
    EXPECT_NEAR(object->GetAngles().x, c.angles.x, 0.05f);
    EXPECT_NEAR(object->GetAngles().y, c.angles.y, 1e-4f);
    EXPECT_NEAR(object->GetAngles().z, c.angles.z, 0.05f);
    // The model's forward (+Z) and right (+X) axes follow the slope.
    const Matrix m = object->GetTransform();
    Vec3 forward = Direction(Vec3(0, 0, 1), m);
    Vec3 right = Direction(Vec3(1, 0, 0), m);
    const float slopeZ = c.gradientZ * forward.z + c.gradientX * forward.x;
    const float slopeX = c.gradientZ * right.z + c.gradientX * right.x;
    EXPECT_NEAR(forward.y, slopeZ, 0.01f);
    EXPECT_NEAR(right.y, slopeX, 0.01f);
}

const float Slope25 = std::atan(0.25f) * 57.295776f;

INSTANTIATE_TEST_SUITE_P(Slopes, AccessoryAlignTest,
                         ::testing::Values(AlignCase{0, 0, 0, {0, 0, 0}}, AlignCase{0, 0, 30, {0, 30, 0}},
                                           AlignCase{0, 0.25f, 0, {Slope25, 0, 0}},
                                           AlignCase{0.25f, 0, 0, {0, 0, Slope25}},
                                           AlignCase{0, 0.25f, 90, {0, 90, -Slope25}}));

TEST_F(AccessoryTest, PropertiesWithAndWithoutUndoState) {
    Accessory* object = Place(Vec3(200, 0, 200));
    std::string text;
    Blob sizes;
    object->GetPropText(Accessory::PropWidth, text, &sizes);
    EXPECT_EQ(text, "20.000000");

    // With aspect set, the width leads: twice the width doubles height and depth.
    object->SetProp(Accessory::PropWidth, "40", nullptr);
    EXPECT_EQ(object->GetSize(), Vec3(40, 20, 60));
    // The height sets the width by the height's ratio, and the depth follows.
    object->SetProp(Accessory::PropHeight, "5", nullptr);
    EXPECT_EQ(object->GetSize(), Vec3(10, 5, 15));
    object->SetProp(Accessory::PropDepth, "60", nullptr);
    EXPECT_EQ(object->GetSize(), Vec3(40, 20, 60));
    // Undo hands the saved sizes back, whatever the text says.
    object->SetProp(Accessory::PropWidth, "999", &sizes);
    EXPECT_EQ(object->GetSize(), Vec3(20, 10, 30));

    // Without aspect each axis is its own.
    object->SetProp(Accessory::PropAspect, "0", nullptr);
    object->SetProp(Accessory::PropHeight, "25", nullptr);
    EXPECT_EQ(object->GetSize(), Vec3(20, 25, 30));
    Blob beforeAspect;
    object->GetPropText(Accessory::PropAspect, text, &beforeAspect);
    EXPECT_EQ(text, "0");
    object->SetProp(Accessory::PropAspect, "1", nullptr);
    EXPECT_EQ(object->GetSize(), Vec3(20, 10, 30)) << "turning aspect on brings the proportions back";
    object->SetProp(Accessory::PropAspect, "0", &beforeAspect);
    EXPECT_EQ(object->GetSize(), Vec3(20, 25, 30));

    // Angles and elevation.
    object->SetProp(Accessory::PropRotateX, "10", nullptr);
    object->SetProp(Accessory::PropRotateY, "20", nullptr);
    object->SetProp(Accessory::PropRotateZ, "30", nullptr);
    object->SetProp(Accessory::PropElevation, "7.5", nullptr);
    EXPECT_EQ(object->GetAngles(), Vec3(10, 20, 30));
    EXPECT_EQ(object->GetElevation(), 7.5f);
    object->GetPropText(Accessory::PropRotateY, text, nullptr);
    EXPECT_EQ(text, "20.000000");

    // Align to terrain: off resets pitch and roll, undo puts the saved angles back.
    Blob angles;
    object->GetPropText(Accessory::PropAlignToTerrain, text, &angles);
    object->SetProp(Accessory::PropAlignToTerrain, "1", nullptr);
    EXPECT_TRUE(object->IsAlignedToTerrain());
    object->SetProp(Accessory::PropAlignToTerrain, "0", nullptr);
    EXPECT_EQ(object->GetAngles(), Vec3(0, 20, 0));
    object->SetProp(Accessory::PropAlignToTerrain, "0", &angles);
    EXPECT_EQ(object->GetAngles(), Vec3(10, 20, 30));

    // A new model takes its own natural size; unknown ids change nothing.
    const std::string big = WriteBoxModel("big", BoundingBox(Vec3(-50, 0, -50), Vec3(50, 80, 50)));
    object->SetProp(Accessory::PropModel, big.c_str(), nullptr);
    EXPECT_EQ(object->GetSize(), Vec3(100, 80, 100));
    object->GetPropText(Accessory::PropModel, text, nullptr);
    EXPECT_EQ(text, big);
    object->SetProp(99, "5", nullptr);
    EXPECT_EQ(object->GetSize(), Vec3(100, 80, 100));
}

TEST_F(AccessoryTest, RowsOfThePanelAndTheAddTool) {
    Accessory::BuildDefaultProps();
    const Props& table = Accessory::GetDefaultProps();
    ASSERT_EQ(table.GetCount(), 5);
    EXPECT_EQ(table[0].value, "Add Accessory");
    EXPECT_EQ(table.GetString(Accessory::PropModel, ""), "data\\accessory\\bridge1.qvm");
    EXPECT_EQ(table[table.Find(Accessory::PropElevation)].params,
              "1,0,-120.000000,600.000000,0.000000,120.000000,Elevation");
    Accessory::BuildDefaultProps();
    EXPECT_EQ(Accessory::GetDefaultProps().GetCount(), 5) << "built once";

    Accessory* object = Place(Vec3(200, 0, 200));
    Props rows;
    object->GetProps(rows);
    std::vector<int32_t> ids;
    for (const Prop& row : rows) {
        ids.push_back(row.id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(rows[0].value, "Edit Accessory");
    EXPECT_EQ(rows[2].value, body);
    EXPECT_EQ(rows[2].extra, "data\\accessory\\");
}

struct FadeCase {
    float distance;
    int draws;   // 0 or 1
    float width; // the drawn scale in x, relative to the model's own
};

class AccessoryFadeTest : public AccessoryTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(AccessoryFadeTest, SmallModelsNarrowWithDistanceInTheWalkthrough) {
    const FadeCase& c = GetParam();
    Accessory* object = Place(Vec3(1000, 0, 1000));
    const BoundingBox before = object->GetBounds();
    const Vec3 centre = before.GetCenter();
    auto context = MakeContext(centre + Vec3(c.distance, 0, 0), centre);
    Recorder().drawWorlds.clear();
    object->RenderFaded(*context);
    const auto& draws = Recorder().drawWorlds;
    ASSERT_EQ(int(draws.size()), c.draws);
    if (c.draws > 0) {
        EXPECT_NEAR(draws[0]._11, c.width, 1e-3f);
        EXPECT_NEAR(draws[0]._22, 1.0f, 1e-3f) << "narrower, not shorter";
        EXPECT_NEAR(draws[0]._33, c.width, 1e-3f);
    }
    // The placement and its box come back as they were, without a fresh walk over the vertices.
    EXPECT_EQ(object->GetTransform()._11, 1.0f);
    EXPECT_EQ(object->GetModel()->GetFlags() & ModelFlags::BoundsStale, 0u);
    EXPECT_EQ(object->GetBounds(), before);
}

// The model's largest side is 30, under the medium limit of 72: whole to 720, gone by 960.
INSTANTIATE_TEST_SUITE_P(Distances, AccessoryFadeTest,
                         ::testing::Values(FadeCase{700, 1, 1.0f}, FadeCase{720, 1, 1.0f}, FadeCase{840, 1, 0.5f},
                                           FadeCase{957, 1, 0.0125f}, FadeCase{959, 0, 0}, FadeCase{1000, 0, 0}));

TEST_F(AccessoryTest, FadeBandsFollowTheModelsSize) {
    const std::string small = WriteBoxModel("small", BoundingBox(Vec3(-10, 0, -5), Vec3(10, 10, 5)));
    const std::string large = WriteBoxModel("large", BoundingBox(Vec3(-50, 0, -5), Vec3(50, 10, 5)));
    auto drawsAt = [&](const std::string& path, float distance) -> std::pair<size_t, float> {
        auto* object = Make<Accessory>();
        object->SetPlacement(path, Vec3(1000, 0, 1000), Vec3(), Vec3(), 0, false, true);
        const Vec3 centre = object->GetBounds().GetCenter();
        auto context = MakeContext(centre + Vec3(0, 0, distance), centre);
        Recorder().drawWorlds.clear();
        object->RenderFaded(*context);
        const auto& draws = Recorder().drawWorlds;
        return {draws.size(), draws.empty() ? 0.0f : draws[0]._11};
    };
    // A model of 20: whole at 360, half as wide at 540, gone past about 716.4.
    EXPECT_EQ(drawsAt(small, 360).first, 1u);
    EXPECT_FLOAT_EQ(drawsAt(small, 360).second, 1.0f);
    EXPECT_NEAR(drawsAt(small, 540).second, 0.5f, 1e-3f);
    EXPECT_EQ(drawsAt(small, 716.0f).first, 1u);
    EXPECT_EQ(drawsAt(small, 716.5f).first, 0u);
    // A model of 100 is always drawn.
    EXPECT_EQ(drawsAt(large, 5000).first, 1u);
}

TEST_F(AccessoryTest, DragsStartFromTheStateWhenTheDragBegan) {
    Accessory* object = Place(Vec3(200, 0, 200), Vec3(), Vec3(0, 30, 0));
    // Rotating adds the drag angle to the yaw captured at the start, not to the current yaw.
    const float startYaw = object->GetYaw();
    object->Rotate(Matrix(), Vec3(100, 0, 200), Vec3(200, 0, 200), startYaw, 0.5f);
    object->Rotate(Matrix(), Vec3(100, 0, 200), Vec3(200, 0, 200), startYaw, 1.5707964f);
    EXPECT_NEAR(object->GetAngles().y, 30.0f + 90.0f, 1e-3f);
    EXPECT_TRUE(Close(object->GetPos(), Vec3(100, 0, 100)));

    // Scaling down stops every size component at 4 inches.
    Vec3 startScale;
    object->GetScale(startScale);
    object->Scale(Matrix(), Vec3(100, 0, 100), Vec3(100, 0, 100), startScale, Vec3(-0.5f, -0.9f, -0.99f));
    EXPECT_EQ(object->GetSize(), Vec3(10, 4, 4));
    object->Move(Matrix(), Vec3(100, 0, 100), Vec3(5, 0, -5));
    EXPECT_EQ(object->GetPos(), Vec3(105, 0, 95));
}

TEST_F(AccessoryTest, KeysRoundTripAndMissingSizesTakeTheNaturalSize) {
    Accessory* object = Place(Vec3(120, 0, 340), Vec3(40, -10, 60), Vec3(5, 6, 7), 8, true, false);
    const std::string block = SaveBlock(*object);
    EXPECT_NE(block.find("Path=" + body), std::string::npos);
    EXPECT_NE(block.find("Size=40.000000,-10.000000,60.000000"), std::string::npos);
    Accessory* copy = LoadBlock<Accessory>(block);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSize(), Vec3(40, -10, 60)) << "a mirrored size stays";
    EXPECT_EQ(copy->GetPos(), object->GetPos());
    EXPECT_EQ(copy->GetElevation(), 8.0f);
    EXPECT_TRUE(copy->IsAlignedToTerrain());
    EXPECT_FALSE(copy->HasAspect());
    EXPECT_EQ(SaveBlock(*copy), block);

    // No "Size" line: the natural size; one zero component takes the natural size's value there.
    Accessory* missing = LoadBlock<Accessory>("Path=" + body + "\nPos=1.0,2.0,3.0\n");
    EXPECT_EQ(missing->GetSize(), Vec3(20, 10, 30));
    EXPECT_FALSE(missing->HasAspect()) << "a missing \"Aspect\" line reads 0";
    Accessory* flat = LoadBlock<Accessory>("Path=" + body + "\nSize=0,5,5\n");
    EXPECT_EQ(flat->GetSize(), Vec3(20, 5, 5));
    Matrix placed = flat->GetTransform();
    EXPECT_TRUE(placed.TryInvert());
}
