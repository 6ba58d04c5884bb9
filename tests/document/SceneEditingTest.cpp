// The Scene's queues, selection, tools, input and the walkthrough's start and stop.
#include "SceneFixture.h"

#include "core/App.h"
#include "core/LogFile.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/RayQuery.h"
#include "document/SceneQueries.h"
#include "document/UndoStack.h"
#include "support/Files.h"

#include <filesystem>

using namespace fixture;

namespace {

bool InScene(Scene& scene, const Object* object) { return scene.HasObject(object); }

} // namespace

TEST_F(SceneTest, QueuedChangesApplyRemovalFirstAndSendEvents) {
    // The cast holds because the fixture registers its own PanTool under this class id. Creating
    // it through App gives it a handle, and the scene is handed that handle, not a pointer.
    auto* listener = static_cast<PanTool*>(App::Get().CreateControl(ClassIds::PanTool));
    scene->AddListener(listener->GetHandle());

    Text* both = Make<Text>();
    Text* added = Make<Text>();
    scene->AddObject(both, false);
    scene->AddObject(added, false);
    scene->RemoveObject(both, false);
    EXPECT_FALSE(InScene(*scene, added)); // nothing happens before the flush
    scene->Update();
    EXPECT_TRUE(InScene(*scene, added));
    EXPECT_FALSE(InScene(*scene, both));
    // "both" was removed (never added): one removed event for it and no added one.
    std::vector<std::pair<int32_t, Object*>> expected = {{Scene::EventRemoved, both}, {Scene::EventAdded, added}};
    EXPECT_EQ(listener->sceneEvents, expected);

    // The same object queued twice for deletion is deleted once.
    scene->DeleteObject(added, false);
    scene->DeleteObject(added, false);
    scene->FlushQueues(Scene::ListenerEvents::Send);
    EXPECT_FALSE(InScene(*scene, added));
    // Two events from the first flush plus one for this deletion make three; a second deletion of
    // the same object would have made four.
    EXPECT_EQ(listener->sceneEvents.size(), 3u);
    // The scene does not hold these two, so the test destroys them itself. The other text is
    // already gone through DeleteObject.
    Destroy(both);
    Destroy(listener);
}

TEST_F(SceneTest, SelectionQueriesSeeQueuedChanges) {
    Text* text = Make<Text>();
    text->SetSelected(true);
    // Neither queue is flushed in this test. The count must already include the waiting add, and
    // the queued deletion must already take the object out of the selection, or commands run
    // between two frames would work on stale members.
    scene->AddObject(text, false);
    EXPECT_EQ(scene->CountSelected(false), 1);
    scene->DeleteObject(text, false);
    std::vector<Object*> selected;
    scene->GetSelection(selected, true);
    EXPECT_TRUE(selected.empty());
}

TEST_F(SceneTest, ChangedSelectionIsOneUndoableCommand) {
    Text* a = AddText({0, 0, 0}, true);
    Text* b = AddText({5, 0, 0});
    UndoStack& undo = UndoStack::Get();
    // Later counts are compared with this one, so it does not matter what the setup left on the
    // stack.
    const int32_t commands = undo.GetCount();

    std::vector<Object*> previous;
    scene->GetSelection(previous, true);
    scene->ChangeSelection(previous); // nothing changed: no command
    EXPECT_EQ(undo.GetCount(), commands);

    // The caller changes the selection first and then hands ChangeSelection the former one. Here
    // the former is a and the current is b, so one command is added that can go back to a and
    // forward to b.
    scene->Select({b});
    scene->ChangeSelection(previous);
    EXPECT_EQ(undo.GetCount(), commands + 1);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(scene->IsModified()); // selecting does not modify the document

    // Undoing a selection also brings back the tool. The command was made while the move tool was
    // current, so after this switch to the rotate tool the undo has to restore both the selection
    // of a and the move tool.
    scene->SetToolOf(ClassIds::RotateTool);
    App::Get().Undo();
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(scene->GetTool()->GetClassId(), ClassIds::MoveTool);
    App::Get().Redo();
    EXPECT_TRUE(b->IsSelected());
}

TEST_F(SceneTest, SelectAllLeavesHiddenClassesAlone) {
    Text* text = AddText({0, 0, 0});
    Region* region = AddRegion({50, 0, 50});
    scene->GetObjectList().HideClass(ClassIds::Region);
    scene->SelectAll(true);
    EXPECT_TRUE(text->IsSelected());
    EXPECT_FALSE(region->IsSelected());
    region->SetSelected(true);
    // Deselecting ignores the class filter, unlike selecting. The region was selected directly
    // while its class was hidden, and it must not stay selected out of the user's sight.
    scene->SelectAll(false);
    EXPECT_FALSE(text->IsSelected());
    EXPECT_FALSE(region->IsSelected());
}

TEST_F(SceneTest, DeleteInPointModeWithoutPointsDeletesTheObjects) {
    Region* region = AddRegion({0, 0, 0});
    region->SetSelected(true);
    // The region is selected but none of its points is, so DeleteSelection has no points to
    // delete. It falls back on the selected object and leaves point mode, which has nothing to
    // edit any more.
    scene->SetPointMode(true);
    scene->DeleteSelection();
    EXPECT_FALSE(scene->IsPointMode());
    EXPECT_FALSE(InScene(*scene, region));
    EXPECT_TRUE(scene->IsModified());
    // The lookup goes by pointer, so the undo has to bring back the very same object, not a copy
    // of it.
    App::Get().Undo();
    EXPECT_TRUE(InScene(*scene, region));
}

TEST_F(SceneTest, CurrentToolReceivesTheInput) {
    Tool* move = scene->GetTool();
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(scene->SetToolOf(ClassIds::MoveTool), move); // the same class keeps the tool

    auto* pan = static_cast<PanTool*>(scene->SetToolOf(ClassIds::PanTool));
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(scene->GetPreviousToolClass(), ClassIds::MoveTool);
    const CursorPoint point{12, 34};
    EXPECT_TRUE(scene->OnLButtonDown(&point));
    EXPECT_TRUE(scene->OnKeyDown(27));
    EXPECT_FALSE(scene->OnLButtonUp(&point)); // the tool leaves it unhandled
    EXPECT_EQ(scene->SetToolOf(ClassIds::PanTool), pan);
    // There is a single "activate", so choosing the current class again does not activate the tool
    // anew. The button release has no entry because PanTool does not override that handler, which
    // is also why it came back unhandled.
    EXPECT_EQ(pan->events, (std::vector<std::string>{"activate", "down 12,34", "key 27", "cursor"}));

    // A tool hands over through a queued event once its handler has returned.
    App::Get().PostEvent(scene->GetHandle(), ToolChangeEventCode, ClassIds::MoveTool);
    App::Get().DeliverEvents();
    EXPECT_EQ(scene->GetTool()->GetClassId(), ClassIds::MoveTool);
}

TEST_F(SceneTest, PointModeSwitchesToThePointTools) {
    Region* region = AddRegion({0, 0, 0});
    region->SetSelected(true);
    scene->SetPointMode(true);
    scene->Update();
    EXPECT_EQ(scene->GetTool()->GetClassId(), ClassIds::SubMoveTool);
    // An empty selection leaves point mode, and the object tool comes back.
    scene->DeselectAll();
    // The change is spread over updates: the mode must be off after this one, and the object tool
    // must be back by the end of the next at the latest.
    scene->Update();
    EXPECT_FALSE(scene->IsPointMode());
    scene->Update();
    EXPECT_EQ(scene->GetTool()->GetClassId(), ClassIds::MoveTool);
}

TEST_F(SceneTest, ContextHelpFallsBackOnTheSceneSize) {
    // The panel's topic is 0 here, which counts as none, so the number of objects decides. With
    // only the terrain and the sky the scene is treated as empty and gets topic 118. Once a panel
    // names a topic, such as 77 below, that one wins whatever the scene holds.
    scene->ShowContextHelp();
    EXPECT_EQ(services.shownTopic, 118);
    AddText({0, 0, 0});
    AddText({1, 0, 0});
    scene->ShowContextHelp();
    EXPECT_EQ(services.shownTopic, 635); // four objects with the terrain and the sky
    services.panelTopic = 77;
    scene->ShowContextHelp();
    EXPECT_EQ(services.shownTopic, 77);
}

TEST_F(SceneTest, WalkthroughStartsAndStops) {
    Settings& settings = *App::Get().GetSettings();
    settings.rtCameraEnabled = true;
    // Hidden beforehand so that the check below proves the start shows the camera's class again.
    scene->GetObjectList().HideClass(ClassIds::RealtimeCamera);
    ASSERT_TRUE(scene->StartRealtime());
    EXPECT_FALSE(scene->StartRealtime()); // already running
    EXPECT_TRUE(scene->IsRealtime());
    EXPECT_FALSE(scene->GetObjectList().IsClassHidden(ClassIds::RealtimeCamera));
    // Still one build after two calls: the refused second start returns without building the
    // lightmaps again.
    EXPECT_EQ(services.lightmapBuilds, 1);
    EXPECT_TRUE(services.fullscreen);
    EXPECT_EQ(services.masterVolume, settings.soundVolume);
    Tool* realtimeTool = scene->GetTool();
    ASSERT_NE(realtimeTool, nullptr);
    EXPECT_EQ(realtimeTool->GetClassId(), ClassIds::RealtimeTool);
    // Only the walkthrough tool may be current.
    EXPECT_EQ(scene->SetToolOf(ClassIds::MoveTool), realtimeTool);

    // Adds wait for the next frame.
    Text* text = Make<Text>();
    // The true asks for an immediate add, which is honoured while editing. During the walk the
    // object is queued all the same, so the list does not change until Update flushes it.
    scene->AddObject(text, true);
    EXPECT_FALSE(InScene(*scene, text));
    scene->Update();
    EXPECT_TRUE(InScene(*scene, text));

    scene->StopRealtime();
    EXPECT_FALSE(scene->IsRealtime());
    EXPECT_FALSE(services.fullscreen);
    // Stopping lifts the lock on the tool and brings back the one used before the walk.
    EXPECT_EQ(scene->GetTool()->GetClassId(), ClassIds::MoveTool);
}

TEST_F(SceneTest, CancelledLightmapBuildKeepsEditing) {
    services.cancelLightmaps = true;
    Tool* before = scene->GetTool();
    EXPECT_FALSE(scene->StartRealtime());
    EXPECT_FALSE(scene->IsRealtime());
    // A cancelled start must leave no trace: no start frame, the same tool object as before and no
    // fullscreen window.
    EXPECT_EQ(scene->GetRealtimeStartFrame(), 0);
    EXPECT_EQ(scene->GetTool(), before);
    EXPECT_FALSE(services.fullscreen);

    // Without shadows there is no build to cancel.
    App::Get().GetSettings()->shadowQuality = 0;
    EXPECT_TRUE(scene->StartRealtime());
    // The one build counted is the cancelled one. The services would still cancel, so this start
    // succeeds only because it never asks for a build.
    EXPECT_EQ(services.lightmapBuilds, 1);
    scene->StopRealtime();
}

TEST_F(SceneTest, TheScreenSaverStaysAwayFromTheLightingToTheWalksEnd) {
    // The user waits for the lighting as for the walk itself.
    ASSERT_TRUE(scene->StartRealtime());
    EXPECT_EQ(services.lightmapBuilds, 1);
    // The services note during the build whether a hold was active, since afterwards the count
    // alone could not tell when it was taken.
    EXPECT_TRUE(services.screenSaverHeldInBuild);
    scene->StopRealtime();
    // Holds and releases are counted up and down, so 0 means that each hold was given back exactly
    // once.
    EXPECT_EQ(services.screenSaverHolds, 0);

    // A build the user cancels lets it go again.
    services.cancelLightmaps = true;
    // The first build left this true, so without the reset the check after the cancelled start
    // would pass by itself.
    services.screenSaverHeldInBuild = false;
    EXPECT_FALSE(scene->StartRealtime());
    EXPECT_TRUE(services.screenSaverHeldInBuild);
    EXPECT_EQ(services.screenSaverHolds, 0);
}

// The walk's frames do not wait for the log: a line logged during the walk is on disk only once the walk
// ends or the log's buffer fills, and after the walk, or a start cancelled in the lightmap build, every
// line is on disk as it is logged.
TEST_F(SceneTest, LogLinesOfTheWalkReachTheDiskWhenItEnds) {
    const std::string log = ScratchPath("log.txt");
    ASSERT_TRUE(App::Get().OpenLog(log.c_str()));
    // Reads the file afresh at each call, so it sees what has been written out and not what still
    // waits in the log's buffer.
    const auto onDisk = [&log](const char* text) { return ReadWholeFile(log).find(text) != std::string::npos; };
    ASSERT_TRUE(scene->StartRealtime());
    App::Get().Log("During the walk");
    EXPECT_FALSE(onDisk("During the walk"));
    scene->StopRealtime();
    EXPECT_TRUE(onDisk("During the walk"));
    // StopRealtime logs this line itself, so the buffer has to be written out after it and not
    // before.
    EXPECT_TRUE(onDisk("*** Stopping Realtime ***"));
    App::Get().Log("After the walk");
    EXPECT_TRUE(onDisk("After the walk"));

    // A full buffer is written out during the walk.
    ASSERT_TRUE(scene->StartRealtime());
    App::Get().Log("First of many");
    const std::string filler(1000, 'x');
    // Stops as soon as the first line shows up in the file. The limit of 100 lines of 1000
    // characters, about 100,000 in all, keeps the test from running forever if the buffer is never
    // written out.
    for (int i = 0; i < 100 && !onDisk("First of many"); ++i) {
        App::Get().Log("%s", filler.c_str());
    }
    EXPECT_TRUE(onDisk("First of many"));
    // Writing out a full buffer does not end the buffering: the next short line waits again until
    // the walk stops.
    App::Get().Log("Last of many");
    EXPECT_FALSE(onDisk("Last of many"));
    scene->StopRealtime();
    EXPECT_TRUE(onDisk("Last of many"));

    services.cancelLightmaps = true;
    EXPECT_FALSE(scene->StartRealtime());
    App::Get().Log("After the cancelled start");
    EXPECT_TRUE(onDisk("After the cancelled start"));
    // The log is shared by the whole program, so it is closed here and does not stay open on this
    // test's scratch file.
    LogFile::Get().Close();
}

TEST_F(SceneTest, SurfaceHeightOutsideTheTerrainIsZero) {
    // The outputs start with values that would be wrong for a miss. The checks therefore prove
    // that the call overwrites each of them: no hit, a normal pointing straight up and no object.
    bool hit = true;
    Vec3 normal(5, 5, 5);
    Object* object = AddText({0, 0, 0});
    const float height =
        SurfaceHeightAt({5000, 7, 5000}, &hit, &normal, &object, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
    EXPECT_EQ(height, 0.0f);
    EXPECT_FALSE(hit);
    EXPECT_EQ(normal, Vec3(0, 1, 0));
    EXPECT_EQ(object, nullptr);
    // Flat mode needs no terrain and answers with the height of the given point, here 7.
    EXPECT_EQ(SurfaceHeightAt({1, 7, 1}, &hit, nullptr, nullptr, nullptr, SurfaceMode::Flat, nullptr, 0, 0), 7.0f);
}

TEST_F(SceneTest, IteratorWalksTheSceneInListOrder) {
    AddText({0, 0, 0});
    SceneObjectIterator it;
    std::vector<Object*> walked;
    // Next returns null at the end of the list. The walk includes the terrain and the sky, as it
    // is compared with the scene's whole list.
    while (Object* object = it.Next()) {
        walked.push_back(object);
    }
    EXPECT_EQ(walked, scene->GetObjectList().GetObjects());
    it.Restart();
    EXPECT_EQ(it.Next(), walked.front());
}

namespace {

// A one-per-scene class in a free slot of the table.
class LotBoundary : public Text {
    ENGINE_CLASS(LotBoundary, Text)

public:
    // The flag is set in the constructor, so each instance already carries it when the loader
    // decides whether to keep the object.
    LotBoundary(int32_t index, uint32_t magic) : Text(index, magic) { flags |= ObjectFlags::OnePerScene; }
};

// Registers the class during static initialization, so that the loader can create it from the name
// in the text.
ClassInfoOf<LotBoundary> s_lotBoundary;

} // namespace

TEST_F(SceneTest, DroppedOnePerSceneObjectLeavesTheHandleMap) {
    LoadedText loaded("[SceneObjects]=0\n[Class]=LotBoundary\nIndex=1\nMagic=1\n[Class]=LotBoundary\nIndex=2\n"
                      "Magic=2\nFilterCount=0\n");
    SceneObjectList list;
    ASSERT_TRUE(LoadText(loaded, list));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(loaded.reader.FindObject({1, 1}), list.GetObjects()[0]->GetHandle());
    // The reader maps an index and magic from the text to the loaded object's handle. The entry of
    // the dropped second object has to go too, or a later reference to it would lead to an object
    // that is not in the list.
    EXPECT_TRUE(loaded.reader.FindObject({2, 2}).IsNull());
    list.Clear();
}

TEST_F(SceneTest, RaysMeetTheNearestObjectOrOnlyTheTerrain) {
    auto* ground = static_cast<Region*>(scene->GetTerrain());
    ground->pickDistance = 1000;
    Region* pond = AddRegion({0, 0, 0});
    pond->pickDistance = 400;
    Vec3 point;
    Object* hit = nullptr;
    // The ray runs straight down from 1200, so a pick distance turns into a height by subtraction:
    // the pond at 400 is met at 1200 - 400 = 800 and the ground at 1000 is met at 200.
    const Vec3 from(0, 1200, 0), to(0, -1200, 0);
    ASSERT_TRUE(CastRayIntoScene(from, to, &point, nullptr, &hit, nullptr, nullptr, 0, 0, 0));
    EXPECT_EQ(hit, pond);
    EXPECT_EQ(point, Vec3(0, 800, 0));
    // Without the objects' flag only the terrain is tested.
    ASSERT_TRUE(CastRayIntoScene(from, to, &point, nullptr, &hit, nullptr, nullptr, 0, 0x40000, 0));
    EXPECT_EQ(hit, ground);
    bool found = false;
    EXPECT_EQ(SurfaceHeightAt({0, 0, 0}, &found, nullptr, &hit, nullptr, SurfaceMode::Terrain, nullptr, 0, 0), 200.0f);
    EXPECT_TRUE(found);
    EXPECT_EQ(SurfaceHeightAt({0, 0, 0}, &found, nullptr, &hit, nullptr, SurfaceMode::Everything, nullptr, 0, 0),
              800.0f);
    EXPECT_EQ(hit, pond);
}

namespace {

// A movie of a given number of frames written into a real file.
class CountingMovie : public MovieRecording {
public:
    CountingMovie(std::string file, int frameCount, bool writesFail)
        : fileName(std::move(file)), frames(frameCount), fails(writesFail) {
        // A real file has to exist, because the scene keeps it after a finished movie and deletes
        // it after a failed one.
        WriteWholeFile(fileName, "RIFF");
    }
    // False means that this frame was the last. With two frames the first call compares 1 < 2 and
    // goes on, the second compares 2 < 2 and ends the movie.
    bool WriteFrame() override { return ++written < frames; }
    void ShowProgress(RenderContext* context) override {
        (void)context;
        ++progress;
    }
    bool IsOk() const override { return !fails; }
    const std::string& GetFileName() const override { return fileName; }
    void Close() override {}

    std::string fileName;
    int frames;
    bool fails;
    int written = 0;
    int progress = 0;
};

} // namespace

TEST_F(SceneTest, MovieEndsAfterItsLastFrameOrWhenTheUserStopsIt) {
    App::Get().GetSettings()->shadowQuality = 0;
    const std::string done = ScratchPath("done.avi");
    scene->SetMovieRecorder(std::make_unique<CountingMovie>(done, 2, false));
    ASSERT_TRUE(scene->StartRealtime());
    EXPECT_TRUE(scene->IsRecordingMovie());
    scene->CheckMovieFinished();
    EXPECT_TRUE(scene->IsRealtime());
    scene->CheckMovieFinished(); // the last frame ends the walkthrough
    EXPECT_FALSE(scene->IsRealtime());
    // Counts from here, so that the 1 below stands for a render made in this update, before the
    // movie's window is shown.
    services.renders = 0;
    scene->Update();
    EXPECT_EQ(services.movieDone, done);
    EXPECT_EQ(services.rendersBeforeMovieDone, 1) << "the editor's view is drawn before the movie's window";
    EXPECT_TRUE(std::filesystem::exists(done));

    struct Case {
        bool stop;
        bool fails;
        std::string prompt;
    };
    const std::string failed = ScratchPath("failed.avi");
    for (const Case& c : {Case{true, false, "Movie creation aborted."},
                          Case{false, true, "Error writing " + failed + ". The disk may be full."}}) {
        // With 100 frames the movie is unfinished in both cases. They differ in the reason: the
        // user's abort, or a recorder whose IsOk reports a failed write.
        scene->SetMovieRecorder(std::make_unique<CountingMovie>(failed, 100, c.fails));
        ASSERT_TRUE(scene->StartRealtime());
        if (c.stop) {
            scene->AbortMovie();
        }
        scene->StopRealtime();
        scene->Update();
        ASSERT_FALSE(prompter.texts.empty());
        EXPECT_EQ(prompter.texts.back(), c.prompt);
        EXPECT_FALSE(std::filesystem::exists(failed));
        EXPECT_FALSE(scene->IsRecordingMovie());
    }
}

TEST_F(SceneTest, PointSelectionChangesAreOneUndoableCommand) {
    Region* region = AddRegion({0, 0, 0});
    region->SetSelected(true);
    scene->SetPointMode(true);
    const int32_t commands = UndoStack::Get().GetCount();
    // In point mode this selects points instead of objects, and the three corners that AddRegion
    // sets give the three points.
    scene->SelectAll(true);
    EXPECT_EQ(UndoStack::Get().GetCount(), commands + 1);
    std::vector<ObjectPointRef> points;
    scene->GetSelectedPoints(points);
    EXPECT_EQ(points.size(), 3u);
    App::Get().Undo();
    // The vector still holds the three points from before, so the query must empty it before
    // filling it.
    scene->GetSelectedPoints(points);
    EXPECT_TRUE(points.empty());
    scene->SelectAll(false); // nothing selected, nothing to commit
    EXPECT_EQ(UndoStack::Get().GetCount(), commands + 1);
}

TEST_F(SceneTest, GroupsTheTopLevelSelectionAndUngroupsIt) {
    Text* a = AddText({0, 0, 0}, true);
    scene->GroupSelection(); // one object makes no group
    // The terrain, the sky and this text make three. The second text makes four and the group, an
    // object of its own in the list, makes five; ungrouping removes it and leaves four.
    EXPECT_EQ(scene->GetObjectList().GetCount(), 3);
    Text* b = AddText({9, 0, 0}, true);
    scene->GroupSelection();
    EXPECT_EQ(scene->GetObjectList().GetCount(), 5);
    // An index of -1 marks an object that belongs to no group.
    EXPECT_NE(a->GetGroup().Index, -1);
    EXPECT_EQ(a->GetGroup(), b->GetGroup());
    scene->UngroupSelection();
    EXPECT_EQ(a->GetGroup().Index, -1);
    EXPECT_EQ(scene->GetObjectList().GetCount(), 4);
}

TEST_F(SceneTest, PickRaysShowAsDebugLinesOnceWhenAsked) {
    App::Get().GetSettings()->debugFlags = DebugPickRays;
    RayQuery query(Vec3(0, 100, 0), Vec3(0, -100, 0), RayQueryFlags::Objects);
    scene->RayPick(query); // nothing there: white to the ray's end
    scene->Render(nullptr);
    EXPECT_EQ(services.debugPoints, (std::vector<Vec3>{{0, 100, 0}, {0, -100, 0}}));
    EXPECT_EQ(services.debugColours, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu}));
    // The services keep the last lines they were given, so they are cleared by hand to show that
    // the second render passes none.
    services.debugPoints.clear();
    scene->Render(nullptr);
    EXPECT_TRUE(services.debugPoints.empty());
}
