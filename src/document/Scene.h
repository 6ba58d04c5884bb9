// The document: the garden being designed. There is one Scene, an engine object made through the
// class registry at start-up. It owns the object list and the queues through which objects enter and
// leave it, the selection, the current tool, the running effects and the walkthrough state; it reads
// and writes the document file and carries objects through the clipboard. Objects, commands and
// groups reach it through SceneHost; what it needs of the view, the main window and the device goes
// through SceneServices.
#pragma once

#include "core/AppServices.h"
#include "core/Control.h"
#include "core/Forward.h"
#include "document/DocumentAutoSave.h"
#include "document/EffectList.h"
#include "document/EngineClass.h"
#include "document/Forward.h"
#include "document/MovieRecording.h"
#include "document/PerchList.h"
#include "document/SceneHost.h"
#include "document/SceneObjectList.h"
#include "document/SceneQueries.h"
#include "document/SceneServices.h"
#include "document/ViewHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Tool;

class Scene : public Control, public SceneHost {
    ENGINE_CLASS(Scene, Control)

public:
    // The document file's version, its first line; the clipboard format carries it too.
    static constexpr int32_t FileVersion = 102;
    // No place in a document's text.
    static constexpr uint32_t NoPlace = UINT32_MAX;
    // The scene's events to its listeners: (class id x 65536) + 0 added, + 1 removed or deleted.
    static constexpr int32_t EventAdded = ClassIds::Scene * 65536 + 0;
    static constexpr int32_t EventRemoved = ClassIds::Scene * 65536 + 1;

    Scene(int32_t index, uint32_t magic);
    ~Scene() override;

    // The program's scene, null while there is none.
    static Scene* Get();

    // The document as the view sees it.
    ViewDocument& GetViewDocument() { return viewDocument; }

    // The answers of the floors above (borrowed; null restores the stand-ins).
    void SetServices(SceneServices* services);
    SceneServices& GetServices() { return *services; }
    // Hands the scene to the floors below: the App asks it whether the walkthrough runs, the splines drape
    // their samples on its ground, and the renderer's debug lines (picked normals) show with the scene's
    // own. The program's start-up calls it once it has made the scene, and so does a test or a tool that
    // makes one. The destructor takes all three back.
    void InstallServices();

    // ---- the document (SceneDocument.cpp) ----
    void Clear();
    void Init(bool notify);
    void New();
    // Reads a document. A file that does not open, has another version or is damaged is reported and
    // leaves the current document as it was; the result is false.
    bool Open(const std::string& path);
    // Reads a recovery copy that the automatic save of an earlier run left, as Open reads a document;
    // the garden then has the copy's garden's own file (none for a garden never saved) and changes still
    // to save, and the copy stays until they are saved.
    bool OpenRecovery(const RecoveryCopy& copy);
    // The program ends without a crash: the recovery copy of this run goes.
    void DiscardRecovery() { autoSave.Discard(); }
    // Writes the document through a new file that replaces the old one only once it is complete; a
    // failed save is reported (to the user too, unless told not to) and keeps the old file, the title
    // and the modified flag.
    bool Save(const std::string& path, bool tellUser = true);
    // The scene's own keys: none, since the document is written by the operations above.
    using Control::Save;
    // Save to the document's own path, or through the file dialog for a new one.
    bool SaveDocument();
    bool SaveDocumentAs();
    // The open commands: outside the walkthrough, after the save-changes question, opens the file that
    // the open dialog chose: any document (Open), or a sample garden (Open sample). False when nothing
    // was opened.
    enum class OpenFrom { Documents, Samples };
    bool OpenDocument(OpenFrom from = OpenFrom::Documents);
    // The clock of the automatic save, which runs as the frames update the scene (empty: the App's).
    void SetAutoSaveClock(DocumentAutoSave::Clock clock) { autoSave.SetClock(std::move(clock)); }
    // Whether a command that replaces the document may go on (saving first when the user asks).
    bool QuerySaveModified(int32_t messageId);
    // The whole document as the file holds it (lines end in CR LF).
    std::string WriteDocumentText();

    const std::string& GetTitle() const { return title; }
    // The file of the document, empty for a new one.
    const std::string& GetPath() const { return path; }
    bool IsModified() const { return modified; }
    // Counts the changes made to the document (every modifying command); the automatic save writes a
    // new recovery copy only when it has moved.
    uint32_t GetChangeCount() const { return changeCount; }
    float GetLastSaveTime() const { return lastSaveTime; }

    // ---- the clipboard (SceneClipboard.cpp) ----
    bool Copy();
    void Cut();
    void Paste();
    bool CanPaste() const;
    // The name of the private clipboard format: "Tessaly Quillmere 102".
    const std::string& GetClipboardFormat() const { return clipboardFormat; }

    // ---- membership and selection (SceneEditing.cpp) ----
    bool IsPointMode() const override { return pointMode; }
    bool IsRealtime() const override { return realtime; }
    SceneObjectList& GetObjectList() override { return objects; }
    void SetSelectionChanged() override { panelRefresh = true; }
    void SetRedraw() override { services->SetViewRedraw(); }
    void SetModified(bool modifies) override;

    void AddObject(Object* object, bool flush) override;
    void RemoveObject(Object* object, bool flush) override;
    void DeleteObject(Object* object) override { DeleteObject(object, false); }
    void DeleteObject(Object* object, bool flush);
    // Whether flushing the queues tells the scene's listeners of each object added or removed.
    enum class ListenerEvents { Send, Skip };
    void FlushQueues() override { FlushQueues(ListenerEvents::Send); }
    void FlushQueues(ListenerEvents events);

    void GetSelection(std::vector<Object*>& out, bool includeAll);
    int32_t CountSelected(bool includeAll);
    void GetSelectedPoints(std::vector<ObjectPointRef>& points) override;
    void DeselectAll() override;
    void ClearPointSelection() override;
    void Select(const std::vector<Object*>& list) override { SelectCount(list); }
    int32_t SelectCount(const std::vector<Object*>& list);
    void SelectPoints(const std::vector<ObjectPointRef>& points) override;
    // Commit a selection that a caller changed directly as one undoable command.
    void ChangeSelection(const std::vector<Object*>& previous);
    void ChangePointSelection(const std::vector<ObjectPointRef>& previous);
    void SelectAll(bool select);
    bool HasObject(const Object* object) const { return objects.Find(object) != -1; }
    void SetClassFilter(std::vector<int32_t> classIds) { objects.SetClassFilter(std::move(classIds)); }
    BoundingBox GetSelectionBounds();
    void GetObjectsInRect(const Rect& rect, std::vector<Object*>& out) const { objects.GetObjectsInRect(rect, out); }
    void GetPointsInRect(const Rect& rect, std::vector<ObjectPointRef>& out) const {
        objects.GetPointsInRect(rect, out);
    }
    BoundingBox GetBounds() { return objects.GetBounds(); }
    void LightObjects(LightmapContext* context) { objects.LightAll(context); }
    void SortRenderList() { objects.SortRenderList(); }

    // Picking forwards to the object list; the debug flag adds the ray as a debug line.
    virtual void RayPick(RayQuery& query);
    virtual void PickOutlinePoints(RayQuery& query);
    virtual void PickOutlines(RayQuery& query);
    virtual void PickOutlineSegments(RayQuery& query);
    void AddDebugLine(const Vec3& from, const Vec3& to, uint32_t colour);

    // Undoable commands over the selection.
    void DeleteSelection();
    void GroupSelection();
    void UngroupSelection();

    Object* GetTerrain() const { return terrain; }
    Object* GetSky() const { return sky; }

    // ---- modes, tools, input and the frame (SceneTools.cpp) ----
    void SetPointMode(bool on);
    bool SwitchToolForPointMode();
    void SetTool(int32_t classId) override { SetToolOf(classId); }
    Tool* SetToolOf(int32_t classId);
    Tool* GetTool() const { return tool; }
    int32_t GetPreviousToolClass() const { return previousToolClass; }
    void ShowContextHelp();

    bool OnLButtonDown(const CursorPoint* point) override;
    bool OnLButtonUp(const CursorPoint* point) override;
    bool OnMButtonDown(const CursorPoint* point) override;
    bool OnMButtonUp(const CursorPoint* point) override;
    bool OnRButtonDown(const CursorPoint* point) override;
    bool OnRButtonUp(const CursorPoint* point) override;
    bool OnMouseWheel(int32_t lines) override;
    bool OnMouseMove(const CursorPoint* point) override;
    bool OnKeyDown(int32_t key) override;
    bool OnKeyUp(int32_t key) override;
    void OnQueuedEvent(const ControlEvent* event) override;

    void Update() override;
    void Render(RenderContext* context) override;
    bool IsPanelRefreshPending() const { return panelRefresh; }

    // ---- effects and the walkthrough (SceneRealtime.cpp) ----
    // Records the owner in the effect and lists it.
    void AddEffect(Effect* effect, Control* owner);
    // The effect of that name from the effect library, placed and listed; null (nothing changes) when
    // the library has no such effect.
    Effect* StartEffect(const char* name, const Vec3& position, const Vec3& direction, Control* owner);
    // With no owner every effect stops.
    void StopEffects(Control* owner);
    void RemoveEffect(Effect* effect);
    int32_t GetEffectCount() const { return static_cast<int32_t>(effects.GetCount()); }
    const EffectList& GetEffects() const { return effects; }

    bool StartRealtime();
    void StopRealtime();
    int32_t GetRealtimeStartFrame() const { return realtimeStartFrame; }
    void DeleteActors();

    // The recorder of the movie being made, attached before the walkthrough starts.
    void SetMovieRecorder(std::unique_ptr<MovieRecording> recorder) { movieRecorder = std::move(recorder); }
    bool IsRecordingMovie() const { return realtime && movieRecorder != nullptr; }
    // The bird perches of the running walkthrough; null outside it.
    PerchList* GetPerchList() const { return perchList.get(); }
    void AbortMovie();
    // After each rendered walkthrough frame: writes it, and ends the walkthrough after the last.
    void CheckMovieFinished();

private:
    void RefreshPanel();
    // The walkthrough's flag: the one the whole program reads (the App asks the scene through
    // SceneWalkthrough); while it is set the log keeps its lines buffered.
    void SetRealtime(bool running);
    void LeaveWalkthroughState();
    // After the walkthrough of a movie: closes the recorder and tells the user how it went.
    void FinishMovie();
    // Reads a document from a stream whose version line was accepted; false, with the reason and the
    // place in the text where the reading stopped (NoPlace when there is none to name), when it is
    // damaged. Nothing of the current document changes before the whole file has been checked.
    bool ReadDocument(Persist& reader, DataStream& stream, std::vector<int32_t>& filter, std::string& reason,
                      uint32_t& failedAt);
    // Open and OpenRecovery: reads the file as the document whose own file is documentPath (empty for
    // one never saved); a recovered document keeps its changes to save and stays off the recent files.
    bool ReadFile(const std::string& file, const std::string& documentPath, bool recovered);
    void WriteDocument(Persist& writer);
    void TakeSceneSingletons();
    bool ForwardInput(bool (Control::*handler)(const CursorPoint*), const CursorPoint* point);
    bool ForwardKey(bool (Control::*handler)(int32_t), int32_t value);
    void DestroyTool();
    // Where the object's box is not the one last offered, keeps the old box and the new one for
    // TellGroundChanged, so that water draped there settles on what stands there now, as it does in the
    // same garden opened again. Quietly only takes the box, telling nobody.
    void OfferGround(Object& object, const BoundingBox& box, bool quietly);
    // Tells every object, once, of all the boxes kept since the last time: one pass over the objects
    // however many of them moved or went (a paste or a delete of thousands stays one pass).
    void TellGroundChanged();
    // Each frame in the editor: every object that counts as ground and is not being dragged offers the
    // ground under its box where it now stands.
    void OfferGroundOfAll();

    // The view's questions, answered by the scene.
    class SceneViewDocument final : public ViewDocument {
    public:
        explicit SceneViewDocument(Scene& owner) : scene(owner) {}
        void CastRay(RayQuery& query) override { scene.RayPick(query); }
        bool GetTerrainSize(Vec3& size) const override;
        bool IsGroundChanging() const override;
        BoundingBox GetSelectionBounds() override { return scene.GetSelectionBounds(); }
        bool SurfaceHeightAt(float x, float z, float& height) override;
        bool IsRealtime() const override { return scene.IsRealtime(); }
        void StartRealtime() override { scene.StartRealtime(); }

    private:
        Scene& scene;
    };

    // The App's question whether the walkthrough runs, for the floors below the document.
    class SceneWalkthrough final : public WalkthroughService {
    public:
        explicit SceneWalkthrough(const Scene& owner) : scene(owner) {}
        bool IsWalkthroughRunning() const override { return scene.IsRealtime(); }

    private:
        const Scene& scene;
    };

    std::string title;
    std::string path;
    SceneObjectList objects;
    std::vector<Object*> removeQueue;
    std::vector<Object*> deleteQueue;
    std::vector<Object*> addQueue;
    Object* sky = nullptr;
    Object* terrain = nullptr;
    Tool* tool = nullptr;
    int32_t previousToolClass = 0;
    std::vector<Vec3> debugPoints;
    std::vector<uint32_t> debugColours;
    bool panelRefresh = true;
    bool pointMode = false;
    bool realtime = false;
    int32_t realtimeStartFrame = 0;
    // Set when a garden has been read: its objects' boxes are taken as they stand, since the ground was
    // built with them all there.
    bool groundOffersQuiet = false;
    // The boxes where ground came or went since the objects were last told.
    std::vector<BoundingBox> groundChanged;
    EffectList effects;
    bool modified = false;
    uint32_t changeCount = 0;
    std::string clipboardFormat;
    std::unique_ptr<MovieRecording> movieRecorder;
    std::unique_ptr<PerchList> perchList;
    float lastSaveTime = 0;
    DocumentAutoSave autoSave;

    SceneViewDocument viewDocument{*this};
    SceneWalkthrough walkthrough{*this};
    SceneSurfaceProbe surfaceProbe;
    SceneServices standInServices;
    SceneServices* services = &standInServices;
};

// Links in the Scene and the stand-ins it uses for classes that the floors above provide.
void RegisterSceneClasses();
