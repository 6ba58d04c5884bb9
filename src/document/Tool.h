// The base of every editing tool as the Scene drives it. The current tool is an engine object made
// through the class registry; the scene hands it every input event, updates it once per frame, draws
// it after the objects and tells it when the selection changed. The base gives every tool the camera
// navigation that works whatever the tool does: middle-button pan, right-button orbit, left-plus-right
// zoom, wheel zoom and arrow-key scrolling, the right-click context menu, the mouse capture and the
// cursor.
#pragma once

#include "core/Control.h"
#include "document/EngineClass.h"
#include "geometry/Rect.h"
#include "geometry/Vector.h"
#include "platform/Forward.h"

#include <cstdint>

// What the tools need of the windows above the document: the viewport's mouse capture and cursor, the
// main window's context menu, the state of the mouse buttons and the viewport's retained surface. The main window
// installs its answers with Tool::SetWindow; until then the stand-in captures nothing, shows nothing and reports every
// button up, which is how the tools run headless.
class ToolWindow {
public:
    virtual ~ToolWindow() = default;

    // The viewport takes or gives up the mouse capture.
    virtual void SetCapture() {}
    virtual void ReleaseCapture() {}
    // Shows entry index of the App's cursor table over the viewport (an entry that did not load shows
    // none).
    virtual void SetToolCursor(int32_t index) { (void)index; }
    // Opens the view's context menu at a client point of the viewport.
    virtual void ShowContextMenu(const CursorPoint& point) { (void)point; }
    // Whether the key or mouse button (Platform::Key codes) was down when the input being handled was
    // made.
    virtual bool IsKeyDown(int32_t button) const {
        (void)button;
        return false;
    }
    // Whether it is down now, as far as the system has reported, for tools that poll the keys every
    // frame rather than react to input.
    virtual bool IsKeyDownNow(int32_t key) const { return IsKeyDown(key); }
    // Moves the system cursor to a client point of the viewport.
    virtual void SetCursorPos(const CursorPoint& point) { (void)point; }
    // Keeps a dragged cursor inside the viewport by warping it to the opposite edge; how far the point
    // moved, (0, 0) when it did not.
    virtual CursorPoint WrapCursor(const CursorPoint& point) {
        (void)point;
        return {};
    }
    // The render device's viewport in pixels; the stand-in answers the view's client rectangle.
    virtual Rect GetDeviceViewport() const;

    // The viewport's retained surface, on which a tool draws over the 3D image until the next render
    // replaces it. Areas are client pixels inside the client rectangle; the bitmap position is where
    // the area's top-left pixel goes or comes from. The stand-in has no surface: an empty client
    // rectangle, and nothing is read or written.
    virtual Rect GetClientRect() const { return {}; }
    virtual void ReadSurface(const Rect& area, Platform::Bitmap& into, int32_t x, int32_t y) {
        (void)area;
        (void)into;
        (void)x;
        (void)y;
    }
    virtual void WriteSurface(const Rect& area, const Platform::Bitmap& from, int32_t x, int32_t y) {
        (void)area;
        (void)from;
        (void)x;
        (void)y;
    }
    // Fills an area with a colour (0x00RRGGBB).
    virtual void FillSurface(const Rect& area, uint32_t colour) {
        (void)area;
        (void)colour;
    }
};

class Tool : public Control {
    ENGINE_ABSTRACT_CLASS(Tool, Control)

public:
    // The camera drag in progress.
    enum class CameraDragKind : int32_t {
        None = 0,
        Pan = 1,          // middle button
        RightPressed = 2, // right button pressed and not yet dragged
        Orbit = 3,        // right button dragged
        Zoom = 4,         // left and right button together
    };

    // Entries of the App's cursor table that the camera drags show.
    static constexpr int32_t ArrowCursor = 0;
    static constexpr int32_t PanCursor = 5;
    static constexpr int32_t ZoomCursor = 6;
    static constexpr int32_t OrbitCursor = 7;

    Tool(int32_t index, uint32_t magic) : Control(index, magic) {}
    ~Tool() override;

    // The windows' answers (borrowed; null restores the stand-in).
    static void SetWindow(ToolWindow* window);
    static ToolWindow& GetWindow();

    // ---- Control ----
    void Update() override;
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

    // ---- Tool ----

    // Called by the scene once, right after the tool became current.
    virtual void Activate() { SetCursor(); }
    // Takes the mouse capture for a drag that starts at MousePos; nothing while it is held.
    virtual void BeginCapture();
    // Gives the capture up and asks for a redraw; nothing when it is not held.
    virtual void EndCapture();
    // True for the tools that work on the selection: the scene refreshes the panel when they become
    // current, and their panel is the selection's property panel.
    virtual bool RedrawsOnActivate() const { return false; }
    // After the selection changed and the panel was refreshed.
    virtual void OnSelectionChanged() {}
    // Sets the view's cursor for the tool; the scene calls it when the tool is chosen again.
    virtual void SetCursor() { ShowCursor(ArrowCursor); }
    // The command of the tool: its menu and tool-bar command, whose string gives the tool's name, tool
    // tip and status-bar prompt, and whose first line names the undo entries the tool makes.
    virtual int32_t GetCommandId() const { return 0; }
    // Whether a right click that never became an orbit opens the context menu.
    virtual bool CanShowContextMenu() const { return false; }
    // The help topic of the tool, 0 for none (the scene then asks the panel).
    virtual int32_t GetHelpTopic() const { return 0; }
    // Scrolls the view while an arrow key is held; true when an arrow key is held and the view moved
    // or a camera drag runs, so that Update re-issues the last mouse move.
    virtual bool KeyScroll();

    CameraDragKind GetCameraDrag() const { return CameraDrag; }
    bool IsCaptured() const { return Captured; }

protected:
    // What a left release meets: a camera drag (which the release leaves alone), no drag of the tool's
    // own, or the end of the tool's own drag, whose capture it has then released.
    enum class LeftRelease { CameraDrag, NoCapture, Ended };
    LeftRelease ReleaseLeftDrag(const CursorPoint* point);
    // Shows entry index of the App's cursor table.
    static void ShowCursor(int32_t index);
    // Takes the capture and keeps the current camera's eye and look-at point, from which the camera
    // drags work.
    void SaveCamera();

    // The last mouse point: every mouse handler stores the point it gets here before anything else.
    CursorPoint MousePos;
    bool Captured = false;
    // MousePos when the capture began.
    CursorPoint DragStart;
    CameraDragKind CameraDrag = CameraDragKind::None;
    // The camera when the camera drag began: the drags are absolute, not incremental.
    Vec3 SavedEye;
    Vec3 SavedAt;
    // The arrow keys held.
    bool ScrollLeft = false;
    bool ScrollRight = false;
    bool ScrollUp = false;
    bool ScrollDown = false;

private:
    // A middle or right release: ends the camera drag; whether the release was handled.
    bool EndCameraDrag(const CursorPoint* point);
    // Sets the scroll flag of an arrow key; false for other keys.
    bool SetScrollKey(int32_t key, bool down);

    // The capture was taken by a camera drag rather than by the tool's own drag.
    bool cameraCapture = false;
};

// A queued event to the scene that names a tool class: when the flag is clear, the tool becomes
// current. Tools post it to hand over to another tool once their input handler has returned.
constexpr int32_t ToolChangeEventCode = 0;
