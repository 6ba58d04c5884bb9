// The view's cameras: navigation in plan and perspective, the ground clearance, screen and world
// conversion, the document block, with stand-ins for the viewport and the scene.
#include "document/View.h"

#include "DocumentFixture.h"

#include "core/App.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "document/CommandIds.h"
#include "document/DocumentClasses.h"
#include "document/RayQuery.h"
#include "geometry/RayIntersect.h"
#include "geometry/ScalarMath.h"
#include "platform/window/BitmapFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float Degrees = 3.14159265f / 180.0f;

// The viewport: an 800 x 600 client area over a device of the same size.
class StandInWindow : public ViewWindow {
public:
    bool HasDevice() const override { return true; }
    Rect GetClientRect() const override { return {0, 0, 800, 600}; }
    Rect GetDeviceViewport() const override { return {0, 0, 800, 600}; }
    // The cursor passed in is ignored: a test sets wrap to the offset that the view is to be told.
    CursorPoint WrapCursor(const CursorPoint&) override { return wrap; }
    void SetRedraw() override { ++redraws; }
    void RenderView(const Transform&, const Matrix&) override {
        ++renders;
        if (!screenshot.empty()) {
            Platform::SaveBitmapFile(screenshot, Platform::Bitmap(64, 32, 0xFF336699));
            screenshot.clear();
        }
    }
    void OnDeviceCheck() override { ++deviceChecks; }
    bool IsSizingOrMoving() const override { return false; }
    void RequestScreenshot(const std::string& path) override { screenshot = path; }
    void SelectViewTab(int32_t id) override { tab = id; }
    void UpdateUI() override {}
    void SetListener(const Vec3& position, const Vec3&, const Vec3&) override { listener = position; }
    bool ShowRealtimeSettings() override {
        ++dialogs;
        return confirm;
    }

    CursorPoint wrap;
    bool confirm = true;
    int32_t dialogs = 0;
    std::string screenshot;
    int32_t redraws = 0;
    int32_t renders = 0;
    int32_t deviceChecks = 0;
    int32_t tab = 0;
    Vec3 listener;
};

// The scene: flat ground at a height over a lot, and a selection box.
class StandInDocument : public ViewDocument {
public:
    // Works on heights above the ground: the ray hits only if one end is above it and the other is
    // not, an end exactly on the ground counting as not above. The share of the way to the hit is
    // y0 / (y0 - y1): from 300 above to 100 below, t is 300 / 400 = 0.75. Neither the query's
    // flags nor the lot's edges are looked at, so the ground goes on without end.
    void CastRay(RayQuery& query) override {
        const float y0 = query.origin.y - ground;
        const float y1 = query.end.y - ground;
        if ((y0 > 0.0f) == (y1 > 0.0f) || y0 == y1) {
            return;
        }
        const float t = y0 / (y0 - y1);
        const Vec3 hit = query.origin.Add(query.end.Subtract(query.origin).MulScalar(t));
        query.SetMeshHit(hit, Vec3(0, 1, 0), t * query.length, nullptr, 0);
        // Counts the hits, not the casts, as a miss has returned above.
        ++rays;
    }
    bool GetTerrainSize(Vec3& size) const override {
        size = lot;
        return true;
    }
    bool IsGroundChanging() const override { return changing; }
    BoundingBox GetSelectionBounds() override { return selection; }
    bool SurfaceHeightAt(float, float, float& height) override {
        height = ground;
        return true;
    }
    bool IsRealtime() const override { return realtime; }
    void StartRealtime() override { realtime = true; }

    float ground = 0.0f;
    Vec3 lot{2688.0f, 0.0f, 2688.0f};
    bool changing = false;
    bool realtime = false;
    BoundingBox selection;
    int32_t rays = 0;
};

// The tolerance holds for each axis by itself, not for the distance between the points. With 0 the
// two must be equal.
void ExpectNear(const Vec3& a, const Vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class ViewTest : public testing::Test {
protected:
    ViewTest() {
        RegisterDocumentClasses();
        view = static_cast<View*>(App::Get().CreateControlByName("View"));
        view->SetWindow(&window);
        view->SetDocument(&document);
        view->ResetCameras({2688.0f, 0.0f, 2688.0f});
    }
    // A test may destroy the view itself and set the pointer to null, so that it isn't destroyed
    // twice.
    ~ViewTest() override {
        if (view != nullptr) {
            App::Get().DestroyControl(view);
        }
    }

    // A perspective camera looking along +Z down at the pitch, its target at the distance.
    void LookFromSouth(float pitch, float distance) {
        // The target is the middle of the 2688 lot at height 0. With a pitch of 30 degrees and a
        // distance of 800 the eye stands 400 high and about 693 towards -Z, at z near 651. Setting
        // the camera also makes perspective the current mode, which the tests count on when they
        // read the current camera next.
        const Vec3 at(1344.0f, 0.0f, 1344.0f);
        view->SetCamera(View::PerspectiveMode,
                        at.Add(Vec3(0.0f, std::sin(pitch), -std::cos(pitch)).MulScalar(distance)), at);
    }
    float Distance() { return view->GetCurrentCamera().eye.Distance(view->GetCurrentCamera().at); }

    StandInWindow window;
    StandInDocument document;
    View* view = nullptr;
};

} // namespace

TEST_F(ViewTest, TakesItsSlotInTheClassTable) {
    EXPECT_EQ(View::Get(), view);
    EXPECT_STREQ(view->GetClassName(), "View");
    EXPECT_TRUE(view->IsKindOf(ClassIds::View));
    EXPECT_TRUE(view->IsKindOf(ClassIds::Abstract));
    EXPECT_FALSE(view->IsKindOf(ClassIds::Scene));
}

// Made, the view is no one's projection or render pass yet; start-up hands it over, and the view takes both
// back when it goes.
TEST_F(ViewTest, InstallServicesHandsTheViewToTheFloorsBelowUntilItGoes) {
    EXPECT_EQ(GetScreenProjection(), nullptr);
    EXPECT_EQ(App::Get().GetRenderPassService(), nullptr);
    view->InstallServices();
    EXPECT_EQ(GetScreenProjection(), view);
    EXPECT_NE(App::Get().GetRenderPassService(), nullptr);
    App::Get().DestroyControl(view);
    // Without this the fixture's destructor would destroy the view a second time.
    view = nullptr;
    EXPECT_EQ(GetScreenProjection(), nullptr);
    EXPECT_EQ(App::Get().GetRenderPassService(), nullptr);
}

TEST_F(ViewTest, ResetCamerasOverTheLot) {
    EXPECT_TRUE(view->IsTopDown());
    EXPECT_EQ(window.tab, CommandIds::TopDown);
    const Camera& top = view->GetCamera(View::TopDownMode);
    // The numbers follow from the lot's side of 2688: both cameras aim at its middle, 1344; the
    // plan eye is 4 times the side up, 10752, and the perspective eye 0.4 times, 1075.2, above the
    // edge at z = 0.
    ExpectNear(top.eye, {1344, 10752, 1344}, 1e-2f);
    ExpectNear(top.at, {1344, 0, 1344}, 1e-3f);
    EXPECT_FLOAT_EQ(top.fov, 10 * Degrees);
    const Camera& perspective = view->GetCamera(View::PerspectiveMode);
    ExpectNear(perspective.eye, {1344, 1075.2f, 0}, 1e-2f);
    ExpectNear(perspective.at, {1344, 0, 1344}, 1e-3f);
    // The listener stands at the eye of the current camera, which is the plan one after a reset.
    ExpectNear(window.listener, top.eye, 1e-2f);
}

TEST_F(ViewTest, ZoomStopsAtTheDistanceLimits) {
    struct Case {
        int32_t mode;
        int32_t dragY;
        float expected;
    };
    // The drags are far longer than any screen so that the limit decides the result, not the zoom
    // speed. Both modes share the near limit of 48, while the far one is 1800 in perspective and
    // 15600 in plan. Cases of one mode follow on from each other: the second zooms in from where
    // the first stopped.
    for (const Case& c : {Case{View::PerspectiveMode, 100000, 1800.0f}, Case{View::PerspectiveMode, -100000, 48.0f},
                          Case{View::TopDownMode, 100000, 15600.0f}, Case{View::TopDownMode, -100000, 48.0f}}) {
        SCOPED_TRACE(c.mode);
        view->SetViewMode(c.mode);
        const Vec3 eye = view->GetCurrentCamera().eye;
        view->ZoomByDrag({400, 300 + c.dragY}, {400, 300}, eye);
        EXPECT_NEAR(Distance(), c.expected, 0.05f);
    }
    // At the default far clip one pixel of drag changes the distance by a 400th, keeping the direction.
    LookFromSouth(30 * Degrees, 800.0f);
    const Camera before = view->GetCurrentCamera();
    // Ten pixels downwards add 10 / 400 of the distance: 800 + 20 = 820.
    view->ZoomByDrag({400, 310}, {400, 300}, before.eye);
    EXPECT_NEAR(Distance(), 820.0f, 0.05f);
    // Measured from the old target, so the division gives a unit vector only if the zoom has left
    // the target in place. The pitch counts as positive when looking down.
    const Vec3 dir = before.at.Subtract(view->GetCurrentCamera().eye).DivScalar(Distance());
    EXPECT_NEAR(PitchAngle(dir), 30 * Degrees, 1e-4f);
}

TEST_F(ViewTest, PanKeepsTheGroundUnderTheCursor) {
    // In plan view the ground point under the cursor at drag start stays under the cursor.
    const Camera start = view->GetCurrentCamera();
    Vec3 nearPoint;
    Vec3 farPoint;
    view->GetPickRay({300, 200}, nearPoint, farPoint);
    Vec3 grabbed;
    // The pick ray through the start pixel is cut with the plane y = 0, which gives the ground
    // point that the drag has to carry along.
    ASSERT_TRUE(RayIntersectsPlane(nearPoint, farPoint, Plane({0, 1, 0}, 0), &grabbed));
    // The cursor now comes first and the cursor at the start second. The camera passed in is the
    // one from the start of the drag.
    view->PanByDrag({340, 260}, {300, 200}, start.eye, start.at);
    CursorPoint now;
    view->WorldToScreen(now, grabbed);
    EXPECT_NEAR(now.x, 340, 1);
    EXPECT_NEAR(now.y, 260, 1);

    // In perspective the camera moves on the ground, against the drag and along its heading.
    LookFromSouth(30 * Degrees, 800.0f);
    const Camera persp = view->GetCurrentCamera();
    view->PanByDrag({410, 300}, {400, 300}, persp.eye, persp.at);
    const Vec3 moved = view->GetCurrentCamera().at.Subtract(persp.at);
    // The size of one pixel on a plane as far away as the eye is high: half the 70 degree view
    // covers the upper 300 of the 600 pixels. With the eye 400 up, tan(35) * 400 / 300 is about
    // 0.93, so a drag of 10 pixels moves the camera about 9.3.
    const float pixel = std::tan(35 * Degrees) * persp.eye.y / 300.0f;
    ExpectNear(moved, {-10 * pixel, 0, 0}, 1e-3f);
    ExpectNear(view->GetCurrentCamera().eye.Subtract(persp.eye), moved, 1e-3f);
    // Starts again from the same camera as the drag before. The result holds this drag's movement
    // alone, as a pan is worked out from the start and doesn't add to the last one.
    view->PanByDrag({400, 290}, {400, 300}, persp.eye, persp.at);
    ExpectNear(view->GetCurrentCamera().at.Subtract(persp.at), {0, 0, -10 * pixel}, 1e-3f);

    // A cursor wrapped from past the right edge to the left one keeps counting the whole drag.
    window.wrap = {-800, 0};
    // The cursor stands at 10 but has been carried back by 800, so it counts as 10 + 800 = 810,
    // which is 410 to the right of the start at 400.
    view->PanByDrag({10, 300}, {400, 300}, persp.eye, persp.at);
    ExpectNear(view->GetCurrentCamera().at.Subtract(persp.at), {-410 * pixel, 0, 0}, 1e-2f);
}

TEST_F(ViewTest, PanStopsTheTargetAtTheLotEdge) {
    LookFromSouth(30 * Degrees, 800.0f);
    const Camera start = view->GetCurrentCamera();
    // Dragging left moves the target towards +X, where the lot ends at 2688. The eye has to be
    // held back by the same amount as the target, or the stop would turn the view and change its
    // distance.
    view->PanByDrag({-100000, 300}, {400, 300}, start.eye, start.at);
    const Camera& now = view->GetCurrentCamera();
    EXPECT_FLOAT_EQ(now.at.x, 2688.0f);
    ExpectNear(now.eye.Subtract(now.at), start.eye.Subtract(start.at), 1e-2f);
}

TEST_F(ViewTest, OrbitTurnsAndKeepsThePitchInRange) {
    LookFromSouth(30 * Degrees, 800.0f);
    const Camera start = view->GetCurrentCamera();
    view->OrbitByDrag({500, 300}, {400, 300}, start.eye);
    Vec3 sight = view->GetCurrentCamera().at.Subtract(view->GetCurrentCamera().eye);
    // A drag of 100 pixels across turns the heading by 0.5 radians, or 0.005 a pixel. Pitch and
    // distance have to stay as they were.
    EXPECT_NEAR(AngleDifference(FacingAngle(start.at.Subtract(start.eye)), FacingAngle(sight)), 0.5f, 1e-4f);
    EXPECT_NEAR(PitchAngle(sight), 30 * Degrees, 1e-4f);
    EXPECT_NEAR(Distance(), 800.0f, 0.05f);

    // Drags too long for the range end at its limits: 80 degrees looking down for a drag
    // downwards, 15 for one upwards.
    for (int32_t dragY : {100000, -100000}) {
        view->OrbitByDrag({400, 300 + dragY}, {400, 300}, start.eye);
        sight = view->GetCurrentCamera().at.Subtract(view->GetCurrentCamera().eye);
        EXPECT_NEAR(PitchAngle(sight), dragY > 0 ? 80 * Degrees : 15 * Degrees, 1e-4f);
    }

    view->SelectTopDown();
    const Camera top = view->GetCurrentCamera();
    // The plan camera can't be orbited, so its eye must stay exactly where it was.
    view->OrbitByDrag({500, 400}, {400, 300}, top.eye);
    ExpectNear(view->GetCurrentCamera().eye, top.eye, 0.0f);
}

TEST_F(ViewTest, EyeKeepsTheMinimumClearanceFromTheGround) {
    LookFromSouth(30 * Degrees, 400.0f);
    // Zooming all the way in towards ground that has risen above the eye's path stops short of it.
    document.ground = 150.0f;
    const Camera start = view->GetCurrentCamera();
    // The eye starts 200 high. Zooming to the usual limit of 48 from the target would bring it
    // down to 24, far below the ground at 150.
    view->ZoomByDrag({400, -100000}, {400, 300}, start.eye);
    const Camera& now = view->GetCurrentCamera();
    // The clearance is measured along the line of sight, not straight down. At 30 degrees dir.y is
    // -0.5, so the eye stops 24 above the ground, at 174, and 24 / 0.5 gives the 48.
    const Vec3 dir = start.at.Subtract(start.eye).DivScalar(400.0f);
    // The ground lies 48 ahead along the line of sight.
    EXPECT_NEAR((now.eye.y - 150.0f) / -dir.y, 48.0f, 0.05f);
    EXPECT_GT(now.eye.y, 150.0f);

    // Ground rising under a still camera lifts it in the next update.
    LookFromSouth(30 * Degrees, 400.0f);
    document.ground = 250.0f;
    document.changing = true;
    // The ground at 250 now lies above the eye at 200, and no drag takes place. The update alone
    // has to lift the eye to 274, again 48 along the line of sight.
    view->Update();
    EXPECT_EQ(window.deviceChecks, 1);
    EXPECT_NEAR((view->GetCurrentCamera().eye.y - 250.0f) / -dir.y, 48.0f, 0.05f);
}

TEST_F(ViewTest, ScreenPointsAndRaysRoundTrip) {
    // Snapping to the grid is off while hits are compared with the cursor to within a pixel.
    if (Settings* settings = App::Get().GetSettings()) {
        settings->gridSnap = false;
    }
    for (int32_t mode : {View::TopDownMode, View::PerspectiveMode}) {
        SCOPED_TRACE(mode);
        view->SetViewMode(mode);
        if (mode == View::PerspectiveMode) {
            LookFromSouth(40 * Degrees, 900.0f);
        }
        const Camera& camera = view->GetCurrentCamera();
        const Vec3 sight = camera.at.Subtract(camera.eye).DivScalar(camera.eye.Distance(camera.at));
        // The centre, two opposite corners and a point off both axes, so that a swapped or
        // mirrored axis can't go unnoticed as it would at the centre.
        for (const Vec2& s : {Vec2(400, 300), Vec2(0, 0), Vec2(799, 599), Vec2(123, 456)}) {
            Vec3 nearPoint;
            Vec3 farPoint;
            view->GetPickRay(s, nearPoint, farPoint);
            // The product with the line of sight gives the depth along the view axis, not the
            // length of the ray. It is therefore the same for a corner as for the centre, and the
            // clip distances can be compared directly.
            EXPECT_NEAR(nearPoint.Subtract(camera.eye).Dot(sight), view->GetNearClip(), 1e-2f);
            EXPECT_NEAR(farPoint.Subtract(camera.eye).Dot(sight), view->GetFarClip(), view->GetFarClip() * 1e-3f);
            // Two depths on one ray, the near end and the halfway point, must both come back to
            // the same pixel.
            for (const Vec3& p : {nearPoint, nearPoint.Add(farPoint).MulScalar(0.5f)}) {
                const Vec2 back = view->WorldToScreen(p);
                EXPECT_NEAR(back.x, s.x, 0.05f);
                EXPECT_NEAR(back.y, s.y, 0.05f);
                Vec3 screen;
                const uint32_t clipFlags = view->ProjectWorldPoint(Matrix(), view->GetViewProjection(), p, screen);
                // Asked of the centre alone: a point such as (0, 0) lies on the very edge of the
                // view, where rounding can put it on either side.
                if (s.x == 400.0f) {
                    EXPECT_EQ(clipFlags, 0u);
                }
                EXPECT_NEAR(screen.x, s.x, 0.05f);
            }
            // The far-plane unprojection lands on the same ray.
            Matrix inverse = view->GetViewProjection();
            inverse.Invert();
            Vec3 deep;
            view->UnprojectScreenPoint(deep, inverse, s);
            const Vec2 back = view->WorldToScreen(deep);
            // Looser than the 0.05 above, as the inverted matrix and the great depth add rounding.
            EXPECT_NEAR(back.x, s.x, 0.2f);
            EXPECT_NEAR(back.y, s.y, 0.2f);
            // A pick on the ground returns the point under the cursor.
            Vec3 hit;
            ASSERT_TRUE(view->PickObject(s, hit, RayQueryFlags::FirstHit));
            EXPECT_NEAR(hit.y, 0.0f, 1e-2f);
            CursorPoint pixel;
            view->WorldToScreen(pixel, hit);
            EXPECT_NEAR(pixel.x, s.x, 1);
            EXPECT_NEAR(pixel.y, s.y, 1);
        }
    }
    // Behind the eye is flagged, never given a screen position that picking would trust.
    Vec3 screen;
    const Camera& camera = view->GetCurrentCamera();
    // As far behind the eye as the target is in front of it. The near flag is what tells a caller
    // to leave the screen position alone.
    const Vec3 behind = camera.eye.Add(camera.eye.Subtract(camera.at));
    EXPECT_NE(view->ProjectWorldPoint(Matrix(), view->GetViewProjection(), behind, screen) & ClipFlags::Near, 0u);
}

TEST_F(ViewTest, EdgeScrollSpeedGrowsIntoTheBand) {
    const Camera& top = view->GetCurrentCamera();
    // One pixel on the ground as seen in plan, whose view is 10 degrees high: half of that covers
    // 300 pixels.
    const float pixel = std::tan(5 * Degrees) * top.eye.y / 300.0f;
    struct Case {
        CursorPoint cursor;
        Vec3 move;
    };
    // The band is 20 pixels wide, and the step is a fifth of the depth into it, in pixels: 100
    // deep gives 20 and 10 deep gives 2. At y = 5 the cursor is 15 deep, which gives 3 towards +Z,
    // the top of the plan. In the corner both axes scroll at once, by 3 each.
    for (const Case& c :
         {Case{{800 - 20 + 100, 300}, {20 * pixel, 0, 0}}, Case{{800 - 20 + 10, 300}, {2 * pixel, 0, 0}},
          Case{{400, 5}, {0, 0, 3 * pixel}}, Case{{5, 595}, {-3 * pixel, 0, -3 * pixel}}}) {
        const Vec3 before = view->GetCurrentCamera().at;
        EXPECT_TRUE(view->EdgeScroll(c.cursor));
        ExpectNear(view->GetCurrentCamera().at.Subtract(before), c.move, 1e-2f);
    }
    const Vec3 before = view->GetCurrentCamera().at;
    EXPECT_FALSE(view->EdgeScroll({400, 300}));
    // Three pixels into the band is less than the five that make a whole step, so nothing moves
    // and the call reports false.
    EXPECT_FALSE(view->EdgeScroll({800 - 20 + 3, 300}));
    ExpectNear(view->GetCurrentCamera().at, before, 0.0f);
}

TEST_F(ViewTest, DragOnPlaneTiltsGrazingRays) {
    // A camera looking 5 degrees down: its rays meet the ground far away or, above the horizon, never.
    LookFromSouth(5 * Degrees, 1000.0f);
    Vec3 first;
    Plane plane;
    Vec3 out;
    const Vec3 reference = view->GetCurrentCamera().at;
    // The last argument starts the drag: this call fills in first and plane, and the movement is
    // zero. The calls in the loop pass false and hand both back to be measured against.
    view->DragOnPlane(out, {400, 300}, reference, first, plane, true);
    EXPECT_EQ(plane.normal, Vec3(0, 1, 0));
    ExpectNear(out, {0, 0, 0}, 0.0f);
    EXPECT_NEAR(first.Distance(reference), 0.0f, 0.5f);
    // At (400, 0) the ray points about 30 degrees above the horizon, half the 70 degree view less
    // the 5 degrees of pitch, and would never meet level ground ahead of it.
    for (const Vec2& s : {Vec2(400, 290), Vec2(400, 0), Vec2(420, 300)}) {
        view->DragOnPlane(out, s, reference, first, plane, false);
        // Even a ray above the horizon meets the plane, not far away.
        EXPECT_GT(out.Length(), 0.0f);
        EXPECT_LT(out.Length(), 5000.0f);
    }
}

TEST_F(ViewTest, ModeSwitchesCarryTheTarget) {
    view->SelectPerspective();
    EXPECT_EQ(window.tab, CommandIds::Perspective);
    LookFromSouth(30 * Degrees, 800.0f);
    const Vec3 offset = view->GetCurrentCamera().eye.Subtract(view->GetCurrentCamera().at);
    view->SetCamera(View::TopDownMode, {500, 3000, 700}, {500, 0, 700});
    view->SelectPerspective();
    // The perspective camera takes over the plan's target and keeps its own offset from it, so
    // direction and distance survive the switch.
    ExpectNear(view->GetCurrentCamera().at, {500, 0, 700}, 1e-3f);
    ExpectNear(view->GetCurrentCamera().eye.Subtract(view->GetCurrentCamera().at), offset, 1e-2f);
    view->SetAt({900, 20, 100}, true);
    view->SelectTopDown();
    ExpectNear(view->GetCurrentCamera().at, {900, 20, 100}, 1e-3f);
    // The plan eye moves over the new target but keeps its own height: it stays at 3000 although
    // the target is now at 20, not at 3020.
    ExpectNear(view->GetCurrentCamera().eye, {900, 3000, 100}, 1e-3f);
}

TEST_F(ViewTest, ZoomToSelectionFitsBothCameras) {
    document.selection = BoundingBox({400, 0, 400}, {600, 100, 600});
    LookFromSouth(30 * Degrees, 800.0f);
    const Vec3 sight = view->GetCurrentCamera().at.Subtract(view->GetCurrentCamera().eye).DivScalar(800.0f);
    view->ZoomToSelection();
    const Camera& perspective = view->GetCamera(View::PerspectiveMode);
    // The perspective camera aims at the middle of the box, height included, and keeps its line of
    // sight. The plan camera below takes x and z from the box but aims at height 0.
    ExpectNear(perspective.at, {500, 50, 500}, 1e-3f);
    ExpectNear(perspective.at.Subtract(perspective.eye).DivScalar(perspective.eye.Distance(perspective.at)), sight,
               1e-4f);
    const float distance = perspective.eye.Distance(perspective.at);
    // The exact distance is left open. It must lie outside the box's immediate surroundings and
    // below the far zoom limit of 1800.
    EXPECT_GT(distance, 100.0f);
    EXPECT_LT(distance, 1800.0f);
    const Camera& top = view->GetCamera(View::TopDownMode);
    ExpectNear(top.at, {500, 0, 500}, 1e-3f);
    // The plan's view angle of 10 degrees is much narrower than the perspective one, so it has to
    // stand farther off to fit the same box.
    EXPECT_GT(top.eye.y, distance);
    EXPECT_FALSE(view->IsTopDown());
}

TEST_F(ViewTest, CamerasRoundTripThroughTheDocument) {
    view->SetCamera(View::TopDownMode, {300, 5000, 400}, {300, 0, 400});
    view->SetCamera(View::PerspectiveMode, {100, 200, 300}, {400, 10, 600});
    MemoryStream stream;
    // The stream gets its room of 4096 bytes before writing. The text is then cut at the write
    // position, as the rest of the buffer isn't part of it.
    stream.SetSize(1 << 12);
    Persist writer(&stream);
    view->Save(&writer);
    const std::string written(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
    // Section 0 holds the plan camera and section 1 the perspective one. The last setting is the
    // current mode, 1 here because the perspective camera was set last.
    EXPECT_EQ(written.rfind("[ViewSettings 0]=\nEye=", 0), 0u) << written;
    EXPECT_NE(written.find("\n[ViewSettings 1]=\nEye="), std::string::npos) << written;
    EXPECT_NE(written.find("\nViewSetting=1\n"), std::string::npos) << written;

    // A reset for another lot changes both cameras and goes back to plan, so the values and the
    // mode checked below can have come only from loading.
    view->ResetCameras({1000, 0, 1000});
    fixture::LoadedText loaded(written);
    view->Load(&loaded.reader);
    EXPECT_FALSE(view->IsTopDown());
    EXPECT_EQ(window.tab, CommandIds::Perspective);
    ExpectNear(view->GetCamera(View::PerspectiveMode).eye, {100, 200, 300}, 1e-3f);
    ExpectNear(view->GetCamera(View::PerspectiveMode).at, {400, 10, 600}, 1e-3f);
    ExpectNear(view->GetCamera(View::TopDownMode).eye, {300, 5000, 400}, 1e-3f);
    ExpectNear(view->GetCamera(View::TopDownMode).at, {300, 0, 400}, 1e-3f);

    // Without the perspective camera's section the current one stays; the plan camera is still made
    // to look straight down from its eye.
    fixture::LoadedText partial("[ViewSettings 0]=\nEye=10,900,20\nAt=55,3,77\nViewSetting=0\n");
    view->Load(&partial.reader);
    EXPECT_TRUE(view->IsTopDown());
    // The stored target of 55,3,77 is not used: x and z come from the eye and the height is 0, so
    // a slanted plan camera can't get in through a document.
    ExpectNear(view->GetCamera(View::TopDownMode).at, {10, 0, 20}, 1e-3f);
    ExpectNear(view->GetCamera(View::TopDownMode).up, {0, 0, 1}, 0.0f);
    ExpectNear(view->GetCamera(View::PerspectiveMode).eye, {100, 200, 300}, 1e-3f);
}

TEST_F(ViewTest, WalkthroughStartsOnlyWhenTheDialogIsConfirmed) {
    window.confirm = false;
    view->StartWalkthrough();
    // A refused dialog leaves both the scene and the selected tab as they were.
    EXPECT_FALSE(document.realtime);
    EXPECT_EQ(window.tab, CommandIds::TopDown);
    window.confirm = true;
    view->StartWalkthrough();
    EXPECT_TRUE(document.realtime);
    // While it runs the command does nothing.
    view->StartWalkthrough();
    // One dialog was refused and one confirmed; the third call, made while the walkthrough runs,
    // opens none.
    EXPECT_EQ(window.dialogs, 2);
}

TEST(ViewTransform, TurnedViewMatchesTheLookAtOfTheSameCamera) {
    const Vec3 position(120, 60, -40);
    Matrix turn = Matrix::RotationX(0.2f);
    turn.RotateY(0.3f);
    Transform turned;
    // The heading comes before the pitch here, while the matrix above is turned by the pitch first
    // and the heading second. Swapping either order would tilt the view sideways or mix up the two
    // angles.
    turned.SetView(position, 0.3f, 0.2f);
    Transform looking;
    // The same camera built from points: the target is one unit along the turned +Z, and the up
    // vector is turned as well so that it stays at right angles to the sight.
    looking.SetLookAt(position, position.Add(Vec3(0, 0, 1).Transform(turn)), Vec3(0, 1, 0).Transform(turn));
    // The translation row holds values near 100, so float rounding reaches a few 1e-5 there.
    EXPECT_TRUE(turned.matrix.NearlyEqual(looking.matrix, 1e-3f));
    // The stored inverse has to belong to the matrix just set, so their product must be the
    // identity.
    EXPECT_TRUE((turned.matrix * turned.inverse).NearlyEqual(Matrix(), 1e-4f));
}
