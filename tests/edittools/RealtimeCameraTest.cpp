// Camera paths: the Add tool's names and view directions, the channels and their rows, keys, and
// playback with holds, cuts, speeds and the frame count of a loop.
#include "CreateToolFixture.h"

#include "core/App.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "document/Blob.h"
#include "document/ClassIds.h"
#include "edittools/ShapeTools.h"
#include "objects/ambient/RealtimeCamera.h"
#include "platform/ResourceIds.h"

#include <cmath>
#include <string>

namespace fixture {
namespace {

// Builds camera paths directly or through the Add tool, then checks their stored channels, panel
// rows, saved form and playback timing. Make creates a path and adds it to the scene; Set writes
// channel values into its outline; Play turns on the setting and the camera's own flag and builds
// the segments that frame counting walks. Tests that change a hold or speed do so before Play.
// Angles are in degrees in the channels and rows but in radians when a point's view is read.
class RealtimeCameraTest : public CreateToolTest {
protected:
    RealtimeCamera* Make(const std::vector<Vec3>& points, const std::string& name = "Path") {
        auto* camera = static_cast<RealtimeCamera*>(App::Get().CreateControl(ClassIds::RealtimeCamera));
        EXPECT_NE(camera, nullptr);
        std::vector<float> headings(points.size(), 90.0f);
        std::vector<float> pitches(points.size(), 0.0f);
        camera->Create(name, points, headings, pitches);
        scene->AddObject(camera, true);
        return camera;
    }
    void Play(RealtimeCamera* camera) {
        App::Get().GetSettings()->rtCameraEnabled = true;
        // BuildPlayback produces segments only when the setting and this flag are both on, so it
        // has to come last.
        camera->SetPlaying(true);
        camera->BuildPlayback();
    }
    // One point's channel value, as the panel sets it in point-edit mode.
    static void Set(RealtimeCamera* camera, int32_t channel, int32_t point, float value) {
        // The index is not checked, so the point must exist. Nothing here rebuilds the playback,
        // so values are set before it is built.
        camera->GetOutline()->Channel(channel).values[size_t(point)] = value;
    }
};

TEST_F(RealtimeCameraTest, CreationPutsThePointsAtTheirElevationWithTheDefaultChannels) {
    RealtimeCamera* camera = Make({{100, 0, 100}, {500, 30, 100}});
    ControlPointOutline* path = camera->GetOutline();
    ASSERT_EQ(path->GetPointCount(), 2);
    EXPECT_TRUE(path->IsClosed());
    // The point was passed in with y = 30, yet it stands at 72: creation seats points by the
    // elevation channel and not by the height given.
    EXPECT_FLOAT_EQ(path->GetPoint(1).y, 72.0f);
    float heading = 0;
    float pitch = 0;
    camera->GetPointView(0, heading, pitch);
    // Make passes 90 degrees for each heading, and the view returns it as pi / 2 radians.
    EXPECT_NEAR(heading, 1.5707964f, 1e-5f);
    std::string text;
    camera->GetPropText(RealtimeCamera::RowSpeed, text, nullptr);
    EXPECT_FLOAT_EQ(std::stof(text), 4.4f);
    EXPECT_EQ(camera->GetSelectedPoint(), -1);
}

// The camera panel's view row reads the one selected point's position and angles.
TEST_F(RealtimeCameraTest, TheSelectedPointViewIsTheOneSelectedPointsView) {
    RealtimeCamera* camera = Make({{100, 0, 100}, {500, 30, 100}, {300, 0, 400}});
    Set(camera, RealtimeCamera::Pitch, 1, 20.0f);
    Vec3 position;
    float heading = 0;
    float pitch = 0;
    camera->SetSelected(true);
    scene->SetPointMode(true);
    // The camera is selected and point mode is on, but with no point chosen there is no single
    // view to report.
    EXPECT_FALSE(camera->GetSelectedPointView(position, heading, pitch)) << "no point selected";
    camera->GetOutline()->SetPointSelected(1, true);
    ASSERT_TRUE(camera->GetSelectedPointView(position, heading, pitch));
    EXPECT_FLOAT_EQ(position.x, 500.0f);
    EXPECT_FLOAT_EQ(position.y, 72.0f);
    EXPECT_NEAR(heading, 1.5707964f, 1e-5f);
    // The 20 degrees set on point 1 come back as 20 x pi / 180 = 0.349 radians.
    EXPECT_NEAR(pitch, 0.34906584f, 1e-5f);
    camera->GetOutline()->SetPointSelected(2, true);
    EXPECT_FALSE(camera->GetSelectedPointView(position, heading, pitch)) << "two points selected";
    camera->GetOutline()->SetPointSelected(2, false);
    // Point 1 is still the only point selected here, so the refusal that follows comes from the
    // mode alone.
    scene->SetPointMode(false);
    EXPECT_FALSE(camera->GetSelectedPointView(position, heading, pitch)) << "out of point-edit mode";
}

// The panel's title and row labels are the string table's texts under their numbers.
TEST_F(RealtimeCameraTest, ThePanelRowsTakeTheirTextsFromTheStringTable) {
    RealtimeCamera* camera = Make({{100, 0, 100}, {500, 30, 100}});
    Props rows;
    camera->GetProps(rows);
    struct Row {
        int32_t id;
        int stringId;
    };
    for (const Row row : {Row{3, 1811}, Row{RealtimeCamera::RowName, 1758}, Row{RealtimeCamera::RowEditPoints, 1652},
                          Row{RealtimeCamera::RowElevation, 1669}, Row{RealtimeCamera::RowDirection, 1724},
                          Row{RealtimeCamera::RowAngle, 1723}, Row{RealtimeCamera::RowHold, 1750},
                          Row{RealtimeCamera::RowSpeed, 1757}}) {
        const char* text = LoadString(row.stringId);
        ASSERT_TRUE(text != nullptr && *text != 0) << row.stringId << " is in the string table";
        const int32_t at = rows.Find(row.id);
        ASSERT_GE(at, 0) << row.id;
        const Prop& prop = rows[at];
        // A label may be the row's value, its whole parameter text or the last comma-separated
        // part of the parameters, depending on the kind of row.
        EXPECT_TRUE(prop.value == text || prop.params == text || prop.params.ends_with(std::string(",") + text))
            << row.id << ": " << prop.value << " | " << prop.params;
    }
    EXPECT_EQ(rows[rows.Find(2)].value, std::string("Edit ") + LoadString(StringId::RealtimeCameraName));
    EXPECT_STREQ(LoadString(StringId::RealtimeCameraName), "Realtime Camera");
}

TEST_F(RealtimeCameraTest, DirectionsComeIntoAFullTurnAndAnglesKeepTheirLimits) {
    RealtimeCamera* camera = Make({{100, 0, 100}, {500, 0, 100}});
    struct Case {
        int32_t row;
        const char* typed;
        float stored;
    };
    // The cases share one camera and their order matters: 95 is refused, so the angle must still
    // be the 30 stored by the case before it. Directions wrap instead, 370 to 10 and -30 to 330.
    for (const Case c :
         {Case{RealtimeCamera::RowDirection, "370", 10.0f}, Case{RealtimeCamera::RowDirection, "-30", 330.0f},
          Case{RealtimeCamera::RowAngle, "30", 30.0f}, Case{RealtimeCamera::RowAngle, "95", 30.0f},
          Case{RealtimeCamera::RowElevation, "120", 120.0f}}) {
        camera->SetProp(c.row, c.typed, nullptr);
        const int32_t channel = c.row == RealtimeCamera::RowDirection ? 0 : c.row == RealtimeCamera::RowAngle ? 1 : 2;
        EXPECT_NEAR(camera->GetOutline()->Channel(channel).values[0], c.stored, 1e-3f) << c.typed;
    }
    EXPECT_FLOAT_EQ(camera->GetOutline()->GetPoint(0).y, 120.0f) << "the elevation re-seats the point";
}

TEST_F(RealtimeCameraTest, KeysRoundTrip) {
    RealtimeCamera* camera = Make({{100, 0, 100}, {500, 0, 100}, {500, 0, 600}}, "Front gate");
    Set(camera, RealtimeCamera::Hold, 1, 2.5f);
    MemoryStream stream;
    // Sets the stream to 1 MiB before writing. Tell then gives the length actually written, and
    // only that part is handed to the reader.
    stream.SetSize(1 << 20);
    Persist writer(&stream);
    camera->Save(&writer);
    const std::string keys(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
    auto* copy = static_cast<RealtimeCamera*>(App::Get().CreateControl(ClassIds::RealtimeCamera));
    ASSERT_NE(copy, nullptr);
    MemoryStream input;
    input.SetData(reinterpret_cast<const uint8_t*>(keys.data()), static_cast<uint32_t>(keys.size()));
    Persist reader(&input);
    copy->Load(&reader);
    EXPECT_EQ(copy->GetName(), "Front gate");
    ASSERT_EQ(copy->GetOutline()->GetPointCount(), 3);
    EXPECT_FLOAT_EQ(copy->GetOutline()->Channel(RealtimeCamera::Hold).values[1], 2.5f);
    EXPECT_FLOAT_EQ(copy->GetOutline()->GetPoint(2).y, 72.0f);
    // The copy was never added to the scene, so the test destroys it itself.
    App::Get().DestroyControl(copy);
}

TEST_F(RealtimeCameraTest, PlaybackNeedsTheChosenCameraWithPathsOn) {
    RealtimeCamera* camera = Make({{100, 0, 100}, {500, 0, 100}});
    camera->BuildPlayback();
    EXPECT_TRUE(camera->GetSegments().empty()) << "not playing";
    EXPECT_EQ(camera->CountFrames(0.04f), 0);
    camera->SetPlaying(true);
    App::Get().GetSettings()->rtCameraEnabled = false;
    camera->BuildPlayback();
    EXPECT_TRUE(camera->GetSegments().empty()) << "paths off";
    Play(camera);
    // The path is closed, so two points give two segments, one out and one back.
    ASSERT_EQ(camera->GetSegments().size(), 2u);
    EXPECT_EQ(camera->GetSegments()[0].eye.size(), size_t(RealtimeCamera::SamplesPerSegment));
    // Marking the camera for a rebuild drops the segments at once, so they have to be built again
    // before the next playback.
    camera->MarkForRebuild();
    EXPECT_TRUE(camera->GetSegments().empty());
}

TEST_F(RealtimeCameraTest, ATwoPointLoopCountsItsFramesAndLeavesNoTrace) {
    RealtimeCamera* camera = Make({{100, 0, 100}, {600, 0, 100}});
    Play(camera);
    const int32_t frames = camera->CountFrames(0.04f);
    // Counting runs the whole loop, so it must put the segment, speed and loop flag back to their
    // starting state afterwards; otherwise the second count below would differ.
    EXPECT_EQ(camera->GetSegment(), 0);
    EXPECT_FLOAT_EQ(camera->GetSpeed(), 0.0f);
    EXPECT_FALSE(camera->HasLooped());
    // At 4.4 x 12 units a second after speeding up at 48: a little over the two curves' length.
    const float length = camera->GetSegments()[0].eyeLength + camera->GetSegments()[1].eyeLength;
    // For a total length of 1000, 52.8 units a second takes 18.9 s, or 473 frames of 0.04 s, so
    // the count must lie from 474 to 532. Reaching full speed takes 52.8 / 48 = 1.1 s and costs
    // about 14 frames, well inside the margin.
    EXPECT_GT(frames, int32_t(length / (4.4f * 12.0f) / 0.04f));
    EXPECT_LT(frames, int32_t(length / (4.4f * 12.0f) / 0.04f) + 60);
    EXPECT_EQ(camera->CountFrames(0.04f), frames) << "the same count again";
}

TEST_F(RealtimeCameraTest, EndlessLoopsStopCounting) {
    RealtimeCamera* camera = Make({{100, 0, 100}, {2600, 0, 100}, {2600, 0, 2600}});
    Set(camera, RealtimeCamera::Speed, 0, 1.0f);
    Set(camera, RealtimeCamera::Speed, 1, 1.0f);
    Set(camera, RealtimeCamera::Speed, 2, 1.0f);
    Play(camera);
    // The straight lines between the points alone add up to about 8535 units. At 12 units a second
    // and 0.001 s a frame that is over 700,000 frames, so the count gives up and returns one more
    // than its limit.
    EXPECT_EQ(camera->CountFrames(0.001f), RealtimeCamera::MaxCountedFrames + 1);
}

TEST_F(RealtimeCameraTest, AHoldStopsTheCameraThenItSpeedsUpAndASpeedOf40WithAHoldIsACut) {
    RealtimeCamera* camera = Make({{100, 0, 100}, {600, 0, 100}, {600, 0, 600}});
    Set(camera, RealtimeCamera::Hold, 0, 2.0f);
    Set(camera, RealtimeCamera::Speed, 1, 40.0f);
    Set(camera, RealtimeCamera::Hold, 1, 1.0f);
    Play(camera);
    const int32_t frames = camera->CountFrames(0.1f);
    // The hold of 2 s at point 0 and of 1 s at point 1, then a cut to point 2 and the way home.
    EXPECT_GT(frames, 30);
    EXPECT_EQ(camera->GetSegment(), 0);
    // The reference differs only in having no hold at point 0, so subtracting its count leaves the
    // cost of that hold: 2 s, or 20 frames, plus the slowing down.
    RealtimeCamera* reference = Make({{100, 0, 100}, {600, 0, 100}, {600, 0, 600}});
    Set(reference, RealtimeCamera::Speed, 1, 40.0f);
    Set(reference, RealtimeCamera::Hold, 1, 1.0f);
    Play(reference);
    // Two seconds more at point 0, and the slow arrival into its hold over the last tenth of the way.
    EXPECT_GT(frames - reference->CountFrames(0.1f), 20);
}

TEST_F(RealtimeCameraTest, TheAddToolNamesTheNextCameraAndAimsEveryPointAtTheMiddle) {
    // The lower-case name shows that the number is found whatever the case: 7 is the highest in
    // use, so the new camera becomes 8. A name without the pattern does not count.
    Make({{100, 0, 100}, {500, 0, 100}}, "camera 7");
    Make({{100, 0, 100}, {500, 0, 100}}, "Garden view");
    Tool* tool = scene->SetToolOf(ClassIds::AddRealtimeCameraTool);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetCommandId(), 3103);
    auto* shapes = dynamic_cast<AddShapeTool*>(tool);
    ASSERT_NE(shapes, nullptr);
    auto* made = static_cast<Object*>(App::Get().CreateControl(ClassIds::RealtimeCamera));
    // The tool's set-up is called directly, without clicks, so the object never joins the scene
    // and the test has to destroy it at the end.
    ASSERT_TRUE(shapes->SetUpShape(made, {{0, 0, 0}, {200, 0, 0}, {200, 0, 200}, {0, 0, 200}}, false));
    auto* camera = static_cast<RealtimeCamera*>(made);
    EXPECT_EQ(camera->GetName(), "Camera 8");
    float heading = 0;
    float pitch = 0;
    const Vec3 at = camera->GetPointView(0, heading, pitch);
    EXPECT_FLOAT_EQ(at.y, 72.0f);
    // From (0, 72, 0) the middle (100, 72, 100) lies half way between +x and +z.
    EXPECT_NEAR(std::sin(heading), std::cos(heading), 1e-4f);
    // Sine and cosine are also equal at 225 degrees, where both are negative; the sign check
    // leaves only 45 degrees.
    EXPECT_GT(std::sin(heading), 0.0f);
    EXPECT_NEAR(pitch, 0.0f, 1e-5f);
    // Every point looks another way: over the whole path the Direction row has no one value and shows none,
    // and one point shows its own direction.
    std::string direction;
    Blob blob;
    camera->GetPropText(RealtimeCamera::RowDirection, direction, &blob);
    EXPECT_EQ("", direction);
    camera->SetSelected(true);
    scene->SetPointMode(true);
    // With one point selected in point mode the row reads that point alone, and shows 45 in
    // degrees where the view above gave radians.
    camera->GetOutline()->SetPointSelected(0, true);
    camera->GetPropText(RealtimeCamera::RowDirection, direction, &blob);
    EXPECT_NEAR(std::stof(direction), 45.0f, 1e-3f);
    // Point mode is left before the camera is destroyed, so the mode does not outlast the object
    // it was used on.
    scene->SetPointMode(false);
    App::Get().DestroyControl(made);
}

} // namespace
} // namespace fixture
