// Windows of the user interface. A top-level window is one window of the desktop with a retained surface
// (its whole image in a CPU bitmap); child windows are our own tree inside it, with positions, z-order,
// clipping, regions and hit-testing. Every window handles its messages through one dispatch that calls a
// protected virtual per kind; the bookkeeping of focus, capture, painting and destruction happens in the
// dispatch before the virtual is called.
//
// The Window object and the window it makes are separate: the object exists from construction, the window
// from Create to Destroy (or the destructor). Z-order: the first child is the top one; a new child goes
// below its existing siblings, so creation order is also the order of the sibling walks.
#pragma once

#include "platform/Forward.h"
#include "platform/Rect.h"
#include "platform/window/Bitmap.h"
#include "platform/window/Message.h"
#include "platform/window/Region.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Style bits. The low 16 bits are free for controls (button kinds, owner drawing and the like); the
// layer gives them no meaning.
namespace WindowStyle {
constexpr uint32_t Child = 1u << 31;
constexpr uint32_t Popup = 1u << 30; // a top-level window without the desktop's frame
constexpr uint32_t Visible = 1u << 29;
constexpr uint32_t Disabled = 1u << 28;
constexpr uint32_t Border = 1u << 27;     // a 1-pixel border outside the client area
constexpr uint32_t ClientEdge = 1u << 26; // a 2-pixel sunken border outside the client area
constexpr uint32_t Caption = 1u << 25;    // a top-level window with the desktop's frame and title
constexpr uint32_t Resizable = 1u << 24;
constexpr uint32_t Group = 1u << 23;
constexpr uint32_t TabStop = 1u << 22;
constexpr uint32_t DoubleClicks = 1u << 21; // a second click in quick succession comes as a double-click
constexpr uint32_t Tooltip = 1u << 20;      // a top-level window that never takes the activation
constexpr uint32_t Menu = 1u << 19;         // a pop-up menu: never takes the activation
constexpr uint32_t AcceptFiles = 1u << 18;  // receives dropped files
constexpr uint32_t Dialog = 1u << 17;       // a top-level window the desktop frames as a dialog
// A top-level window that never takes the activation nor the keyboard focus (a shade over its owner): the
// desktop is told so, what would activate it activates the window in front of its owner instead (the
// modal screen over the shade), and its owner's other windows stand above it.
constexpr uint32_t NoActivate = 1u << 16;
constexpr uint32_t ControlMask = 0xFFFF;
} // namespace WindowStyle

enum class ShowMode { Hide, Show, ShowNoActivate, Maximize, Minimize, Restore };
enum class ZOrder { Top, Bottom };

struct MouseEvent {
    Point point;       // client coordinates
    uint32_t keys = 0; // MouseKeys held
};

struct KeyEvent {
    int32_t key = 0;
    bool repeat = false; // auto-repeat: the key was already down
};

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A child window at a rectangle of the parent's client area; the style gets the Child bit.
    bool CreateChild(Window& parent, const Rect& rect, int32_t controlId, uint32_t style, std::string_view text = {});
    // A top-level window at a screen rectangle (its whole window, border included), owned by another
    // window or by none. Owned windows stay above their owner and are destroyed with it.
    bool CreateTopLevel(Window* owner, const Rect& screenRect, uint32_t style, std::string_view title = {});
    // Destroys the window, its children and the windows it owns; sends Destroy first, and calls
    // OnFinalDestroy last, when nothing of the window is left (the object may then delete itself).
    void Destroy();
    bool IsCreated() const { return windowId != 0; }
    WindowId GetId() const { return windowId; }
    static Window* FromId(WindowId id);

    // Tree.
    Window* GetParent() const { return parentWindow; }
    Window* GetOwner() const { return ownerWindow; }
    Window* GetTopLevel();
    bool IsTopLevel() const { return IsCreated() && !parentWindow; }
    bool IsDescendantOf(const Window& ancestor) const;
    Window* GetFirstChild() const;
    Window* GetNextSibling() const;
    Window* GetPreviousSibling() const;
    int32_t GetControlId() const { return controlId; }
    void SetControlId(int32_t id) { controlId = id; }
    void SetZOrder(ZOrder order);

    // Geometry. The window rectangle includes the border; the client rectangle starts at (0, 0). A
    // top-level window's rectangle is the part of the desktop it draws on: the desktop's own frame and
    // title bar (style Caption) lie outside it.
    Rect GetWindowRect() const; // screen coordinates
    Rect GetClientRect() const;
    Rect GetRectInParent() const { return windowRect; } // parent client coordinates; screen for top-levels
    void Move(const Rect& rectInParent);
    Point ClientToScreen(Point p) const;
    Point ScreenToClient(Point p) const;
    Rect ClientToScreen(const Rect& r) const;
    Rect ScreenToClient(const Rect& r) const;
    // The thickness of the border on each side.
    int GetBorderWidth() const;
    // A window region (window coordinates) limits where the window paints and takes the mouse; none
    // means the whole window rectangle.
    void SetRegion(std::optional<Region> region);
    const Region* GetRegion() const { return windowRegion ? &*windowRegion : nullptr; }

    // State.
    uint32_t GetStyle() const { return windowStyle; }
    void SetStyle(uint32_t style);
    void ModifyStyle(uint32_t remove, uint32_t add) { SetStyle((windowStyle & ~remove) | add); }
    void Show(ShowMode mode);
    // Whether this window and every ancestor are shown.
    bool IsVisible() const;
    bool IsMinimized() const { return minimized; }
    // What the desktop is told of a top-level window each time it shows: a modal dialog, which the desktop
    // keeps above its owner and offers no minimising of, or a window over the whole screen.
    enum class DesktopState { Normal, Modal, FullScreen };
    void SetDesktopState(DesktopState state) { desktopState = state; }
    // Top-levels: how far the desktop's frame (title bar and borders) reaches beyond the window
    // rectangle on each side, as right and bottom give it. Empty until the desktop has framed the
    // window, and without a window manager.
    Rect GetFrameExtents() const;
    // Top-levels: the screen rectangle the window has when it is neither maximised nor minimised.
    Rect GetNormalRect() const { return maximized && !normalRect.IsEmpty() ? normalRect : windowRect; }
    // Top-levels: the smallest size the user can drag the window's frame to; the window itself may
    // then be smaller by the desktop's frame, so that on a small desktop a maximised window fits.
    void SetMinimumSize(Size size);
    // The smallest size of the window itself that this leaves, with the frame's extents as now.
    Size GetMinimumSize() const;
    bool IsMaximized() const { return maximized; }
    void Enable(bool enable);
    bool IsEnabled() const { return !(windowStyle & WindowStyle::Disabled); }
    void SetText(std::string_view text);
    const std::string& GetText() const { return windowText; }
    Font* GetFont() const { return windowFont; }
    // The cursor shown over the window when its SetCursor answer leaves it to the layer (the arrow when
    // none is set).
    void SetClassCursor(const Cursor* cursor) { classCursor = cursor; }

    // Painting. Invalidated areas are painted by the next paint message.
    void Invalidate(bool erase = true);
    void InvalidateRect(const Rect& rect, bool erase = true);
    void InvalidateRegion(const Region& region, bool erase = true);
    const Region& GetUpdateRegion() const { return updateRegion; }
    // The bounds of the update region; false when nothing waits to be painted.
    bool GetUpdateRect(Rect& rect) const;
    // Paints at once when anything waits to be painted.
    void Update();
    // Paints at once this window and every window inside it that waits to be painted, as the loop
    // would once it runs out of messages.
    void UpdateTree();
    // What the client area shows, read from the surface.
    Bitmap ReadPixels();
    // Shows the top-level window's surface on the screen now, when anything was drawn on it since it was
    // last shown (the loop does this by itself whenever it runs out of messages).
    void Present();

    // Window timers, delivered as Timer messages through the loop; setting an id again restarts it.
    void SetTimer(uint32_t timerId, uint32_t intervalMs);
    void KillTimer(uint32_t timerId);

    // Focus and capture. SetFocus and SetCapture return the window that held them before.
    Window* SetFocus();
    Window* SetCapture();
    static Window* GetFocus();
    static Window* GetCapture();
    static void ReleaseCapture();
    static Window* GetActive();
    // The deepest window under a screen point that takes mouse input there (region holes pass through).
    static Window* FromPoint(Point screen);

    int64_t Send(MessageKind kind, int64_t param1 = 0, int64_t param2 = 0, WindowId source = 0);
    bool Post(MessageKind kind, int64_t param1 = 0, int64_t param2 = 0, WindowId source = 0);
    // The one dispatch: bookkeeping, then the virtual of the message's kind.
    int64_t Dispatch(const Message& message);

protected:
    // Handlers. The defaults do what a plain window does; each is called by Dispatch only.
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}
    virtual void OnFinalDestroy() {}
    virtual void OnSize(Size) {}
    virtual void OnMove(Point) {}
    virtual void OnPaint(Canvas&) {}
    virtual bool OnEraseBackground(Canvas& canvas); // fills with the background colour when one is set
    virtual void OnNcPaint(Canvas& canvas);         // draws the border
    virtual bool OnCommand(int32_t, int32_t, WindowId) { return false; }
    virtual void OnDrawItem(DrawItem&) {}
    virtual bool OnControlColour(ControlColour&) { return false; }
    virtual int32_t OnGetDialogCode() { return 0; }
    virtual void OnSetCheck(int32_t) {}
    virtual int32_t OnGetCheck() { return 0; }
    virtual void OnSetFont(Font* font, bool redraw);
    virtual bool OnSetCursor(WindowId) { return false; }
    virtual void OnEnable(bool) {}
    virtual void OnClose() { Destroy(); }
    virtual void OnSystemCommand(SystemCommand command);
    virtual void OnTimer(uint32_t) {}
    virtual void OnLButtonDown(const MouseEvent&) {}
    virtual void OnLButtonUp(const MouseEvent&) {}
    virtual void OnLButtonDoubleClick(const MouseEvent&) {}
    virtual void OnMButtonDown(const MouseEvent&) {}
    virtual void OnMButtonUp(const MouseEvent&) {}
    virtual void OnMButtonDoubleClick(const MouseEvent&) {}
    virtual void OnRButtonDown(const MouseEvent&) {}
    virtual void OnRButtonUp(const MouseEvent&) {}
    virtual void OnRButtonDoubleClick(const MouseEvent&) {}
    virtual void OnMouseMove(const MouseEvent&) {}
    virtual bool OnMouseWheel(int32_t, const MouseEvent&) { return false; } // false passes it to the parent
    virtual void OnMouseLeave() {}
    virtual void OnKeyDown(const KeyEvent&) {}
    virtual void OnKeyUp(const KeyEvent&) {}
    virtual void OnChar(uint32_t) {}
    // An input method's composition of the text it is about to type: shown where the text will go until
    // the method types it (as Char messages) or ends it (an empty text). The cursor is a byte offset.
    virtual void OnComposition(const std::string&, size_t) {}
    virtual void OnSetFocus(WindowId) {}
    virtual void OnKillFocus(WindowId) {}
    virtual void OnActivate(bool, WindowId) {}
    virtual void OnCaptureChanged(WindowId) {}
    virtual void OnEnterSizeMove() {}
    virtual void OnExitSizeMove() {}
    virtual void OnDropFiles(const std::vector<std::string>&) {}
    // Every other kind, the program's own messages among them.
    virtual int64_t OnMessage(const Message&) { return 0; }

    // The colour the default erase fills with; none leaves the background alone.
    void SetBackgroundColour(std::optional<uint32_t> colour) { backgroundColour = colour; }

private:
    friend struct WindowInternals;
    friend void MarkSurfaceDirty(Window* topLevel);
    struct TopLevel;

    bool Register(uint32_t style, std::string_view text, int32_t controlId);
    void PaintNow();
    // Sends Create, then the first Size and Move; false (the window destroyed) when the handler refuses.
    bool AnnounceCreation();
    void SendMove();

    WindowId windowId = 0;
    Window* parentWindow = nullptr;
    Window* ownerWindow = nullptr;
    std::vector<Window*> childWindows; // z-order, top first
    Rect windowRect;
    Rect normalRect; // top-levels: the rectangle to restore a maximised window to
    uint32_t windowStyle = 0;
    int32_t controlId = 0;
    std::string windowText;
    Font* windowFont = nullptr;
    const Cursor* classCursor = nullptr;
    std::optional<Region> windowRegion;
    std::optional<uint32_t> backgroundColour;
    Region updateRegion;          // client coordinates
    bool eraseBackground = false; // the update region wants its background erased
    bool ncPending = false;
    bool minimized = false;
    DesktopState desktopState = DesktopState::Normal;
    bool maximized = false;
    Window* lastFocus = nullptr; // top-levels: the descendant that had the focus when it was deactivated
    std::unique_ptr<TopLevel> topLevel;
};

// Moves the child window to the rectangle (parent client coordinates) and repaints it, unless its
// client area is there already. True when it moved.
bool MoveWindowToRect(Window& parent, Window& child, const Rect& rect);

// Starts the windowing layer (the display connection); false when no display can be opened.
bool InitWindowing();
void ShutdownWindowing();
bool IsWindowingReady();
// Why the last InitWindowing opened no display ("cannot open the display \":1\" (...)"), for the user;
// empty once one is open.
const std::string& WindowingFailure();
// A service of the platform layer that reads a connection of its own when the message loop polls (the
// desktop session's bus hears its signals there) installs its poll here; null takes it out.
using SystemEventPoll = void (*)();
void SetSystemEventPoll(SystemEventPoll poll);
// Lets the display's own screen saver run again after SDL_DisableScreenSaver (DisplayScreenSaver.cpp).
void ResumeDisplayScreenSaver();
// Whether the display is one that nobody looks at (the offscreen and dummy drivers of tests).
bool IsHeadless();
// The rectangle of the primary screen.
Rect GetScreenRect();

// A mode of the primary screen: its size and how many bits a pixel has.
struct ScreenMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
};
// Every mode the primary screen offers, as the display reports them; empty before windowing starts and
// for displays (the offscreen one) that list none.
std::vector<ScreenMode> GetScreenModes();
// The mode the primary screen is in; the screen's size at 32 bits when the display does not tell.
ScreenMode GetCurrentScreenMode();

// The program's icon, which every top-level window (dialogs included; menus and tool tips aside) shows
// in its frame and in the desktop's task list: those made from now on and those that exist already.
void SetProgramIcon(const Bitmap& icon);

// Where the text a window takes is typed (client coordinates of the window, the caret's rectangle), so
// that an input method puts its list of candidates beside it. The focus window's edit field says so as
// its caret moves.
void SetTextInputArea(const Window& window, const Rect& caret);

} // namespace Platform
