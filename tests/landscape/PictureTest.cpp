// Pictures: aspect with undo, facing the viewer in perspective and not in the plan, picks by the selection
// tools only, a picture of size 0, the keys and the rows.
#include "PlacedFixture.h"

#include "document/Blob.h"
#include "document/RayQuery.h"
#include "geometry/ScalarMath.h"
#include "objects/landscape/Picture.h"

#include <cmath>

using placed::PlacedTest;

namespace {

class PictureTest : public PlacedTest {
protected:
    Picture* Place(const Vec3& pos, float width, float height, float angle, bool aspect, bool facing) {
        auto* picture = Make<Picture>();
        picture->Create("data\\picture\\tree43.tga", pos, width, height, angle, 0, aspect, facing);
        return picture;
    }

    // The yaw of the board's matrix: where its +X axis points.
    static float BoardYaw(Picture& picture) {
        // The first row of the matrix is the image of the X axis, (cos a, 0, -sin a) for a turn by
        // a, so atan2(-m13, m11) gives a back, between -pi and pi. For 0.7 the row is about
        // (0.765, 0, -0.644).
        const Matrix m = picture.GetTransform();
        return std::atan2(-m._13, m._11);
    }

    static RayQuery Ray(const Vec3& from, const Vec3& to, int32_t caller) {
        return RayQuery(from, to, RayQueryFlags::Objects | RayQueryFlags::Terrain, nullptr, nullptr, nullptr, caller);
    }
};

} // namespace

TEST_F(PictureTest, AspectKeepsWidthAndHeightEqualAndUndoRestoresBoth) {
    Picture* picture = Place(Vec3(500, 0, 500), 80, 60, 0, true, false);
    EXPECT_EQ(picture->GetWidth(), 60.0f) << "with aspect the width takes the height";
    Blob before;
    std::string text;
    // Text and blob are taken together before the edit and handed back together for the undo; an
    // ordinary edit passes null for the blob.
    picture->GetPropText(Picture::PropWidth, text, &before);
    picture->SetProp(Picture::PropWidth, "200", nullptr);
    EXPECT_EQ(picture->GetWidth(), 200.0f);
    EXPECT_EQ(picture->GetHeight(), 200.0f);
    picture->SetProp(Picture::PropWidth, text.c_str(), &before);
    EXPECT_EQ(picture->GetWidth(), 60.0f);
    EXPECT_EQ(picture->GetHeight(), 60.0f);

    // With aspect off the height moves alone, leaving 60 by 90. Switching it on again makes the
    // width follow the height, as at creation, so both become 90.
    picture->SetProp(Picture::PropAspect, "0", nullptr);
    picture->SetProp(Picture::PropHeight, "90", nullptr);
    EXPECT_EQ(picture->GetWidth(), 60.0f);
    EXPECT_EQ(picture->GetHeight(), 90.0f);
    picture->SetProp(Picture::PropAspect, "1", nullptr);
    EXPECT_EQ(picture->GetWidth(), 90.0f);
    picture->SetProp(Picture::PropElevation, "12", nullptr);
    EXPECT_NEAR(Vec3().Transform(picture->GetTransform()).y, 12.0f, 1e-4f);
    // The board is width wide and height tall, its foot on the ground plus the elevation.
    const BoundingBox box = picture->GetBounds();
    // The angle is 0 and the picture does not face the viewer, so the box's x size is the plain
    // width. The top is elevation plus height, 12 + 90 = 102.
    EXPECT_NEAR(box.GetSize().x, 90.0f, 1e-3f);
    EXPECT_NEAR(box.min.y, 12.0f, 1e-3f);
    EXPECT_NEAR(box.max.y, 102.0f, 1e-3f);
}

TEST_F(PictureTest, AFacingPictureTurnsToThePerspectiveCameraButNotInThePlan) {
    Picture* turned = Place(Vec3(500, 0, 500), 60, 60, 0.7f, false, false);
    EXPECT_NEAR(BoardYaw(*turned), 0.7f, 1e-4f) << "turned by its angle";

    // It is given the same 0.7 as the turned picture, so a yaw of 0 in the plan shows that a
    // facing picture ignores its angle.
    Picture* facing = Place(Vec3(500, 0, 500), 60, 60, 0.7f, false, true);
    view->SetViewMode(View::TopDownMode);
    // The view is switched first and Update called by hand after it, since no frame runs here to
    // bring the picture up to date.
    facing->Update();
    EXPECT_NEAR(BoardYaw(*facing), 0.0f, 1e-4f) << "in the plan no rotation at all, not its angle";

    view->SetViewMode(View::PerspectiveMode);
    view->SetCamera(View::PerspectiveMode, Vec3(800, 200, 100), Vec3(500, 0, 500));
    facing->Update();
    // Read back from the view, so the expected angle comes from the camera in use and not from the
    // numbers passed in.
    const Vec3 eye = view->GetCurrentCamera().eye;
    EXPECT_NEAR(BoardYaw(*facing), FacingAngle(Vec3(500, 0, 500) - eye), 1e-4f);
    // Its face is square to the line of sight.
    const Matrix m = facing->GetTransform();
    Vec3 across(m._11, m._12, m._13);
    Vec3 sight = Vec3(500, 0, 500) - eye;
    // Only the horizontal part counts, as the board stays upright. With the eye as set it is
    // (-300, 0, 400), 500 long, so the 0.01 allowed below is only about 0.00002 radians for an X
    // axis of length 1.
    sight.y = 0;
    EXPECT_NEAR(across.Dot(sight), 0.0f, 1e-2f);
}

TEST_F(PictureTest, OnlyTheSelectionToolsPickAPicture) {
    Picture* picture = Place(Vec3(500, 0, 500), 60, 60, 0, false, false);
    for (int32_t caller : {RayCaller::View, RayCaller::Surface, RayCaller::Corona, RayCaller::Selection}) {
        // The ray runs level at half the picture's height, square to the board, so it meets the
        // middle and no caller misses by aim.
        RayQuery ray = Ray(Vec3(500, 30, 300), Vec3(500, 30, 700), caller);
        scene->RayPick(ray);
        // Comparing two truth values checks both directions: a hit for the selection tools and
        // none for the other three callers.
        EXPECT_EQ(ray.hitObject == picture, caller == RayCaller::Selection) << caller;
    }
    EXPECT_EQ(picture->GetFlags() & (ObjectFlags::LitCaster | ObjectFlags::LitReceiver), 0u);
}

TEST_F(PictureTest, APictureOfSizeZeroLoadsAndIsPickedWithoutACrash) {
    // The block holds a position only, so the size stays 0 and the texture falls back to the
    // default.
    Picture* empty = LoadBlock<Picture>("Pos=400.0,0,400.0\n");
    EXPECT_EQ(empty->GetWidth(), 0.0f);
    EXPECT_EQ(empty->GetHeight(), 0.0f);
    EXPECT_EQ(empty->GetTextureName(), Picture::DefaultTexture);
    empty->SetSelected(true);
    RayQuery ray = Ray(Vec3(400, 500, 400), Vec3(400, -500, 400), RayCaller::Selection);
    scene->RayPick(ray);
    // The results are not looked at: with no area there is no useful answer, and the calls only
    // have to return.
    Rect rect;
    (void)empty->GetScreenRect(rect);
    (void)empty->GetBounds();
    SUCCEED();
}

TEST_F(PictureTest, KeysRoundTripAndTheAddToolMakesA120SquareFacingTheViewer) {
    // Aspect is off so that 80 by 50 can survive; with it on the width would become 50 at
    // creation.
    Picture* picture = Place(Vec3(320, 0, 640), 80, 50, 1.25f, false, false);
    picture->SetProp(Picture::PropElevation, "6", nullptr);
    const std::string block = SaveBlock(*picture);
    Picture* copy = LoadBlock<Picture>(block);
    EXPECT_EQ(copy->GetWidth(), 80.0f);
    EXPECT_EQ(copy->GetHeight(), 50.0f);
    EXPECT_EQ(copy->GetAngle(), 1.25f);
    EXPECT_EQ(copy->GetElevation(), 6.0f);
    // Saving the copy again must give the same text, which also covers what has no check of its
    // own above, such as the position.
    EXPECT_EQ(SaveBlock(*copy), block);

    // The table is built here before it is read, so the test does not lean on another one having
    // done so.
    Picture::BuildDefaultProps();
    const Props& table = Picture::GetDefaultProps();
    EXPECT_EQ(table[0].value, "Add Picture");
    EXPECT_EQ(table.GetFloat(Picture::PropWidth, 0), 120.0f);
    EXPECT_EQ(table.GetFloat(Picture::PropHeight, 0), 120.0f);
    EXPECT_TRUE(table.GetBool(Picture::PropAspect, false));
    EXPECT_TRUE(table.GetBool(Picture::PropFacing, false));
    EXPECT_EQ(table[table.Find(Picture::PropWidth)].params, "1,0,6.000000,1344.000000,12.000000,600.000000,Width:");
    Props rows;
    picture->GetProps(rows);
    EXPECT_EQ(rows[0].value, "Edit Picture");
    // The row for the height is labelled "Length", so look it up by its id and not by its label.
    EXPECT_EQ(ParseFloatParams(rows[rows.Find(Picture::PropHeight)]).label, "Length");
}
