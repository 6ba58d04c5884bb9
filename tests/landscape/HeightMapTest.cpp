// Height maps: the grey of the image under each vertex shaped into a height, the image's orientation on
// the ground, the sizes and their limits, and the ground given back when the height goes to zero.
#include "GroundFixture.h"

#include "geometry/Constants.h"
#include "objects/landscape/HeightMap.h"

#include <cmath>

using fixture::GroundTest;

namespace {

constexpr const char* White = "data\\heightmap\\white.tga";
constexpr const char* Grey = "data\\heightmap\\grey.tga";
constexpr const char* Black = "data\\heightmap\\black.tga";
// White only in its first two columns of its first two rows: the corner at local -x, +z.
constexpr const char* Corner = "data\\heightmap\\corner.tga";

// The images are made in memory and handed to the reader under the paths above, so a map's
// LoadImage finds them by name. They are 4 by 4 pixels, which makes it easy to say which pixel
// lies under a given spot of ground.
class HeightMapTest : public GroundTest {
protected:
    void SetUp() override {
        GroundTest::SetUp();
        HeightMap::BuildDefaultProps();
        reader.AddImage(White, Platform::Image(4, 4, 0xFFFFFFFF));
        reader.AddImage(Grey, Platform::Image(4, 4, 0xFF808080));
        reader.AddImage(Black, Platform::Image(4, 4, 0xFF000000));
        // Two by two white pixels out of four by four cover exactly one quarter of the map, so a
        // swapped or mirrored axis moves the raised quarter to another corner.
        Platform::Image corner(4, 4, 0xFF000000);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                corner.At(x, y) = 0xFFFFFFFF;
            }
        }
        reader.AddImage(Corner, corner);
    }
    HeightMap* NewMap(const char* image, float size, float height, float angle = 0.0f) {
        HeightMap* map = Make<HeightMap>();
        map->LoadImage(image, Vec3(1344, 0, 1344), size, size, height, angle);
        Add(map);
        return map;
    }
    float GroundAt(float x, float z) const { return terrain->GetHeightAt(Vec3(x, 0, z), nullptr, nullptr); }
};

} // namespace

TEST_F(HeightMapTest, WhiteRaisesTheWholeInsideGreyEightyOnePercentBlackNothing) {
    NewMap(White, 120, 60);
    Frame();
    EXPECT_EQ(GroundAt(1344, 1344), 60.0f);
    // The map reaches 60 from its centre, so 54 is 6 units inside the edge, where the softening
    // has begun but not yet reached zero.
    EXPECT_GT(GroundAt(1344 - 54, 1344), 0.0f);
    EXPECT_LT(GroundAt(1344 - 54, 1344), 60.0f) << "the edges are softened";
    EXPECT_EQ(GroundAt(1344 + 120, 1344), 0.0f);

    EXPECT_NEAR(HeightMap::ShapeGrey(0.5f), 0.81f, 0.005f);
    // Grey 128 is 128 / 255, a little over one half, so the expected height is shaped from that
    // value. The tolerance of 1/16 is one step of the stored heights. Each map is removed and a
    // Frame run before the next, or the first would still lift the ground at the same place.
    for (auto [image, expected] :
         {std::pair{Grey, 60.0f * HeightMap::ShapeGrey(128.0f / 255.0f)}, std::pair{Black, 0.0f}}) {
        HeightMap* map = Make<HeightMap>();
        map->LoadImage(image, Vec3(600, 0, 600), 240, 240, 60, 0);
        Add(map);
        Frame();
        EXPECT_NEAR(GroundAt(600, 600), expected, 1.0f / 16) << image;
        Remove(map);
        Frame();
    }
    HeightMap* black = Make<HeightMap>();
    black->LoadImage(Black, Vec3(600, 0, 600), 240, 240, 60, 0);
    const HeightDeltaGrid* deltas = black->GetHeightDeltas();
    // An all-black image still yields a grid, filled with zeros, unlike a flat height net, which
    // yields none.
    ASSERT_NE(deltas, nullptr);
    for (int32_t y = 0; y < deltas->GetHeight(); ++y) {
        for (int32_t x = 0; x < deltas->GetWidth(); ++x) {
            ASSERT_EQ(deltas->At(x, y), 0);
        }
    }
}

TEST_F(HeightMapTest, TheImageLiesWithItsFirstColumnAtLocalMinusXAndItsFirstRowAtPlusZ) {
    HeightMap* map = NewMap(Corner, 1200, 40);
    Frame();
    // A side of 1200 over four pixels gives 300 units to a pixel, so 360 from the centre falls in
    // the outermost pixel of each quarter, clear of the border between white and black.
    const float d = 360.0f;
    EXPECT_EQ(GroundAt(1344 - d, 1344 + d), 40.0f);
    EXPECT_EQ(GroundAt(1344 + d, 1344 + d), 0.0f);
    EXPECT_EQ(GroundAt(1344 - d, 1344 - d), 0.0f);
    EXPECT_EQ(GroundAt(1344 + d, 1344 - d), 0.0f);
    // A quarter turn about the vertical axis carries the raised corner with it.
    Vec3 position;
    map->GetPosition(position);
    map->Rotate(map->GetTransform(), position, position, 0.0f, HalfPi);
    Frame();
    // The expected place is found with the same rotation matrix, so the test need not spell out
    // which way a positive angle turns.
    const Vec3 turned = Vec3(-d, 0, d).Transform(Matrix::RotationY(HalfPi));
    EXPECT_EQ(GroundAt(1344 + turned.x, 1344 + turned.z), 40.0f);
    EXPECT_EQ(GroundAt(1344 - d, 1344 + d), 0.0f);
    // The mapping itself: the local corner (-w/2, +l/2) is the image's (0, 0).
    const Vec3 origin = Vec3(-600, 0, 600).Transform(map->GetTransform()).Transform(map->GetWorldToImage());
    // The point went from local to world with the turned transform and then into the image, so the
    // mapping must have followed the rotation to land on zero.
    EXPECT_NEAR(origin.x, 0.0f, 1e-4f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-4f);
}

TEST_F(HeightMapTest, AHeightOfZeroGivesTheGroundBack) {
    // A bump of 5 units (16 * 5 sixteenths) lies partly under the map, so giving the ground back
    // means restoring another object's shape, not just zero.
    AddBump(fixture::GroundBox(1300, 1300, 1500, 1400), 16 * 5);
    Frame();
    const std::vector<int16_t> without = Heights();
    HeightMap* map = NewMap(White, 240, 30);
    Frame();
    // Makes sure the map changed the ground at all; otherwise the last comparison would prove
    // nothing.
    ASSERT_NE(Heights(), without);
    map->SetProp(HeightMap::RowHeight, "0", nullptr);
    Frame();
    EXPECT_EQ(Heights(), without);
}

TEST_F(HeightMapTest, SizesAreHeldToTheLimits) {
    HeightMap* map = NewMap(White, 2000, 10);
    Vec3 start;
    map->GetScale(start);
    // Half as much again would be 3000, which is held to 2688, twice the 1344 of the centre.
    map->Scale(map->GetTransform(), Vec3(1344, 0, 1344), Vec3(1344, 0, 1344), start, Vec3(0.5f, 0, 0.5f));
    EXPECT_EQ(map->GetRect().width, 2688.0f);
    EXPECT_EQ(map->GetRect().length, 2688.0f);

    // A document with no width: the mapping still divides by a real size.
    HeightMap* loaded = Loaded<HeightMap>("Index=-1\nMagic=0\nTexture=data\\heightmap\\white.tga\n"
                                          "Pos=600,0,600\nWidth=0\nLength=nan\nAngle=0\nTopologyHeight=20\n");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetRect().width, 24.0f);
    EXPECT_EQ(loaded->GetRect().length, 24.0f);
    // The mapping divides by the width and length, so a size of 0 or nan let through would show up
    // here as an infinite or undefined element.
    const Matrix& m = loaded->GetWorldToImage();
    for (float element : {m._11, m._22, m._33, m._41, m._42}) {
        EXPECT_TRUE(std::isfinite(element));
    }
    EXPECT_NE(loaded->GetHeightDeltas(), nullptr);
    const std::string saved = Saved(*loaded);
    EXPECT_NE(saved.find("Texture=data\\heightmap\\white.tga\nPos=600.000000,0.000000,600.000000\nWidth=24.000000\n"
                         "Length=24.000000\nAngle=0.000000\nTopologyHeight=20.000000\n"),
              std::string::npos)
        << saved;
}

TEST_F(HeightMapTest, EveryDragHoldsTheGroundAndItsEndRebuilds) {
    HeightMap* map = NewMap(White, 240, 30);
    Frame();
    // Fetched without building, so the comparison after the move tells whether the same grid is
    // still in place.
    const HeightDeltaGrid* deltas = map->GetCachedHeightDeltas();
    ASSERT_NE(deltas, nullptr);
    map->BeginEdit(EditKind::Drag);
    EXPECT_TRUE(terrain->IsEditing());
    Vec3 position;
    map->GetPosition(position);
    map->Move(map->GetTransform(), position, Vec3(60, 0, 0));
    EXPECT_EQ(map->GetCachedHeightDeltas(), deltas) << "a move keeps the grid while its size holds";
    map->EndEdit();
    EXPECT_FALSE(terrain->IsEditing());
    // The ground is read after a Frame that follows EndEdit, once the terrain is no longer held
    // for editing.
    Frame();
    EXPECT_EQ(GroundAt(1344 + 60, 1344), 30.0f);
}
