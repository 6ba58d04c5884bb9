// What the Scene asks of the floors above the document: the viewport window, the main window
// and its panels, the render device, the sound, the lightmap build, the terrain and sky classes, the
// running effects and the file dialogs. Each part of the program that provides one of these installs
// its answers; until then the defaults below stand in (nothing to show, nothing to build, no
// effects; the file dialogs are the program's own), so the document works on its own, as in the tests
// and the benchmarks.
#pragma once

#include "document/Forward.h"
#include "geometry/Vector.h"
#include "render/CaptureState.h"
#include "render/Forward.h"

#include <cstdint>
#include <string>
#include <vector>

class PropDlg;

class SceneServices {
public:
    virtual ~SceneServices() = default;

    // ---- the viewport window (the scene calls these while documents open, and every frame) ----
    virtual void SetViewRedraw() {}
    // Renders at once when the view is marked for redraw.
    virtual void RenderIfDirty() {}

    // ---- the main window ----
    virtual void SetWaitCursor(bool on) { (void)on; }
    virtual void ShowPanels(bool show) { (void)show; }
    virtual void UpdateUI() {}
    // The panel beside the view: the empty panel, the panel of a mixed selection, an object panel
    // (owned by the main window from here on).
    virtual void SetEmptyPanel() {}
    virtual void SetMultiSelectionPanel() {}
    virtual void SetPropertyPanel(PropDlg* panel) { (void)panel; }
    // Hands the objects to the current panel when it is a panel of that class that is not busy.
    virtual bool UpdatePropertyPanel(int32_t classId, const std::vector<Object*>& objects) {
        (void)classId;
        (void)objects;
        return false;
    }
    // Shows the current panel's values again when it is an object panel of that class: an object whose
    // panel shows more than its rows (a point's view) changed what it shows.
    virtual void RefreshPropertyPanel(int32_t classId) { (void)classId; }
    // The help topic of the current panel, 0 when it shows no rows.
    virtual int32_t GetPanelHelpTopic() const { return 0; }
    virtual void ShowHelpTopic(int32_t topic) { (void)topic; }
    virtual void SaveWindowPlacement() {}
    virtual void RestoreWindowPlacement() {}
    virtual void AddRecentFile(const std::string& path) { (void)path; }
    // The question before a command replaces a modified document: the prompt's answer (6 yes, 7 no,
    // 2 cancel). The stand-in answers no, which lets the command go on without saving.
    virtual int AskSaveChanges(int32_t messageId) {
        (void)messageId;
        return 7;
    }
    // The document file to save to (the Save As dialog); false when the user cancels.
    virtual bool ChooseSavePath(const std::string& current, std::string& path);
    // The document file to open, the dialog starting where the current document is (its path, empty
    // for a new one); false when the user cancels.
    virtual bool ChooseOpenPath(const std::string& current, std::string& path);
    // A sample garden to open (the sample gardens' dialog); false when the user cancels.
    virtual bool ChooseSamplePath(std::string& path);

    // ---- the render device and the walkthrough window ----
    virtual bool IsDeviceLost() const { return false; }
    // Where the device's capture of the walkthrough's static scene stands.
    virtual CaptureState GetCaptureState() const { return CaptureState::None; }
    virtual void SetFullscreen(bool on) { (void)on; }
    // Draws the diagnostic lines (pairs of end points with their colours) into the context.
    virtual void DrawDebugLines(RenderContext* context, const std::vector<Vec3>& points,
                                const std::vector<uint32_t>& colours) {
        (void)context;
        (void)points;
        (void)colours;
    }
    // Draws the objects' transparent items far to near.
    virtual void FlushTransparent(RenderContext* context) { (void)context; }
    virtual int32_t GetFrameCounter() const { return 0; }

    // ---- sound, lightmaps and the walkthrough's helpers ----
    virtual void SetMasterVolume(int32_t volume) { (void)volume; }
    // Builds the lightmaps and shadows of the scene; false when the user cancelled the build.
    virtual bool BuildLightmaps() { return true; }
    // Once the objects have built for the walkthrough (the water features have added their perches):
    // the animals join the scene.
    virtual void CreateWildlife() {}
    // The dialog after a movie was written.
    virtual void ShowMovieDone(const std::string& fileName) { (void)fileName; }
    virtual void HoldScreenSaver() {}
    virtual void ReleaseScreenSaver() {}

    // ---- the classes above the document ----
    // A new terrain gets its default size; the whole terrain rebuilds from every object.
    virtual void InitDefaultTerrain(Object* terrain) { (void)terrain; }
    virtual void InvalidateTerrain(Object* terrain) { (void)terrain; }
    // A new sky takes its time of day from the settings.
    virtual void RegisterSky(Object* sky) { (void)sky; }
    // A running effect made from the effect library's definition; null when the library has none.
    virtual Effect* CreateEffect(const char* name, const Vec3& position, const Vec3& direction) {
        (void)name;
        (void)position;
        (void)direction;
        return nullptr;
    }
};
