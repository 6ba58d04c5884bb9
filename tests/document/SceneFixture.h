// A real Scene for the document tests, with recording stand-ins for what the floors above answer: the
// services, a prompt that notes its texts, and a tool that records the input it receives.
#pragma once

#include "document/Scene.h"
#include "document/Tool.h"
#include "document/View.h"
#include "DocumentFixture.h"
#include "support/Files.h"
#include "support/HeadlessScene.h"
#include "support/HeadlessViewWindow.h"
#include "support/RecordingPrompter.h"
#include "support/ScratchFolder.h"

#include <string>
#include <vector>

namespace fixture {

class RecordingServices : public SceneServices {
public:
    void SetViewRedraw() override { ++redraws; }
    void SetFullscreen(bool on) override { fullscreen = on; }
    void ShowPanels(bool show) override { panelsShown = show; }
    bool BuildLightmaps() override {
        ++lightmapBuilds;
        screenSaverHeldInBuild = screenSaverHolds > 0;
        return !cancelLightmaps;
    }
    void HoldScreenSaver() override { ++screenSaverHolds; }
    void ReleaseScreenSaver() override { --screenSaverHolds; }
    void SetMasterVolume(int32_t volume) override { masterVolume = volume; }
    int32_t GetPanelHelpTopic() const override { return panelTopic; }
    void ShowHelpTopic(int32_t topic) override { shownTopic = topic; }
    bool ChooseSavePath(const std::string& current, std::string& path) override {
        (void)current;
        path = savePath;
        return !savePath.empty();
    }
    bool ChooseOpenPath(const std::string& current, std::string& path) override {
        (void)current;
        path = openPath;
        return !openPath.empty();
    }
    int AskSaveChanges(int32_t messageId) override {
        askedMessage = messageId;
        return saveAnswer;
    }
    void SetEmptyPanel() override { ++emptyPanels; }
    void RenderIfDirty() override { ++renders; }
    void ShowMovieDone(const std::string& fileName) override {
        movieDone = fileName;
        rendersBeforeMovieDone = renders;
    }
    void DrawDebugLines(RenderContext* context, const std::vector<Vec3>& points,
                        const std::vector<uint32_t>& colours) override {
        (void)context;
        debugPoints = points;
        debugColours = colours;
    }
    void SetMultiSelectionPanel() override { ++multiPanels; }
    void AddRecentFile(const std::string& path) override { recentFiles.push_back(path); }

    int redraws = 0;
    bool fullscreen = false;
    bool panelsShown = false;
    int lightmapBuilds = 0;
    bool cancelLightmaps = false;
    int screenSaverHolds = 0;
    bool screenSaverHeldInBuild = false;
    int32_t masterVolume = -1;
    int32_t panelTopic = 0;
    int32_t shownTopic = 0;
    std::string savePath;
    std::string openPath;
    int32_t askedMessage = 0;
    int saveAnswer = 7;
    int emptyPanels = 0;
    int renders = 0;
    std::string movieDone;
    int rendersBeforeMovieDone = -1;
    std::vector<Vec3> debugPoints;
    std::vector<uint32_t> debugColours;
    int multiPanels = 0;
    std::vector<std::string> recentFiles;
};

// A tool in the slot of the pan tool: it takes left-button and key input and notes every event.
class PanTool : public Tool {
    ENGINE_CLASS(PanTool, Tool)

public:
    PanTool(int32_t index, uint32_t magic) : Tool(index, magic) {}
    bool OnLButtonDown(const CursorPoint* point) override {
        events.push_back("down " + std::to_string(point->x) + "," + std::to_string(point->y));
        return true;
    }
    bool OnKeyDown(int32_t key) override {
        events.push_back("key " + std::to_string(key));
        return true;
    }
    void Activate() override { events.push_back("activate"); }
    void SetCursor() override { events.push_back("cursor"); }
    void OnSceneEvent(Control* sender, int32_t code, void* data, int32_t size) override;

    std::vector<std::string> events;
    // The scene's membership events: code and object.
    std::vector<std::pair<int32_t, Object*>> sceneEvents;
};

class SceneTest : public HeadlessSceneTest {
protected:
    SceneTest();
    ~SceneTest() override;

    // A text object at the position, added to the scene at once.
    Text* AddText(const Vec3& position, bool selected = false);
    // A closed square region around the centre, added at once.
    Region* AddRegion(const Vec3& centre);
    // A file in the test's scratch folder.
    std::string ScratchPath(const std::string& name) const;
    // The document's object blocks as text, for comparing a document before and after.
    std::string ObjectsText() const { return SavedText(scene->GetObjectList()); }

    RecordingServices services;
    RecordingPrompter prompter;
    HeadlessViewWindow viewWindow{800, 600, true};
    const ScratchFolder scratchFolder;
    const std::string scratch = scratchFolder.Path();
};

} // namespace fixture
