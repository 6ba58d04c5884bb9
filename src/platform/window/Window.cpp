// Windows: creation and destruction, geometry, showing and enabling, invalidation and the paint step,
// timers, focus and capture, and the dispatch of messages to the handlers.
#include "platform/window/Window.h"

#include "platform/system/Clock.h"
#include "platform/system/Diagnostics.h"
#include "platform/window/Canvas.h"
#include "platform/window/Cursor.h"
#include "platform/window/WindowLocal.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Platform {

namespace {

// Keeps the created windows in a registry by id and runs their life from creation to destruction.
// Messages reach a window through Dispatch, which unpacks them and calls the matching handler;
// Send does so at once, Post through the queue. Changes to geometry, visibility or stacking
// invalidate areas of the top-level surface, a later Paint message draws them, and Present brings
// the surface to the screen. Handlers may destroy windows, so code that goes on after one often
// keeps the id and asks FromId whether the window is still there.
std::unordered_map<WindowId, Window*> s_registry;
// 0 is never given out: it stands for "no window" in windowId and in a message's source.
WindowId s_nextId = 1;
// In order of creation, the newest last; FromPoint walks it backwards for that reason.
std::vector<Window*> s_topLevels;
// One state of focus, capture, hover and activation for all windows. It holds bare pointers, so
// Destroy has to clear those that point into the tree being removed.
InputState s_input;

} // namespace

InputState& GetInputState() { return s_input; }

std::vector<Window*>& WindowInternals::TopLevels() { return s_topLevels; }

Window::Window() = default;

// The derived part is gone by now, so the handlers called from here are Window's own. A class that
// needs its own OnDestroy to run must be destroyed as a window before its object is.
Window::~Window() {
    if (IsCreated()) {
        Destroy();
    }
}

Window* Window::FromId(WindowId id) {
    auto found = s_registry.find(id);
    return found == s_registry.end() ? nullptr : found->second;
}

bool Window::Register(uint32_t style, std::string_view text, int32_t childId) {
    windowStyle = style;
    windowText = std::string(text);
    controlId = childId;
    // Skips 0 and ids still in use, which matters once the counter has wrapped. With 5 and 6 taken
    // and the counter at 5, the window gets 7 and the next search starts at 8.
    while (s_nextId == 0 || s_registry.count(s_nextId)) {
        ++s_nextId;
    }
    windowId = s_nextId++;
    s_registry[windowId] = this;
    return true;
}

bool Window::CreateChild(Window& parent, const Rect& rect, int32_t childId, uint32_t style, std::string_view text) {
    if (IsCreated() || !parent.IsCreated()) {
        Logf("Window::CreateChild: %s", IsCreated() ? "the window exists already" : "the parent window does not exist");
        return false;
    }
    // The Child bit is set and Popup removed whatever the caller passed, so the style agrees with
    // having a parent.
    Register((style | WindowStyle::Child) & ~WindowStyle::Popup, text, childId);
    parentWindow = &parent;
    windowRect = rect.Normalized();
    // The end of the list is the bottom of the stacking order, so a new child lies below its older
    // siblings. It joins before its Create message, and the handler finds it in the tree.
    parent.childWindows.push_back(this);
    if (!AnnounceCreation()) {
        return false;
    }
    // The area is invalidated only after the create, size and move handlers have run, and only if
    // the window survived them.
    if (IsVisible()) {
        WindowInternals::InvalidateSurfaceArea(*GetTopLevel(), WindowInternals::ShapeInSurface(*this));
    }
    return true;
}

bool Window::CreateTopLevel(Window* owner, const Rect& screenRect, uint32_t style, std::string_view title) {
    if (IsCreated()) {
        Logf("Window::CreateTopLevel: the window exists already");
        return false;
    }
    if (!IsWindowingReady() && !InitWindowing()) {
        return false;
    }
    bool visible = (style & WindowStyle::Visible) != 0;
    // The window starts without the Visible bit even when it was asked for. Show sets it at the
    // end, so Show sees a first showing and does all the work that belongs to one, after the
    // creation handlers have run.
    Register(style & ~(WindowStyle::Child | WindowStyle::Visible), title, 0);
    // A child passed as owner is replaced by its top-level window, since activation goes back to
    // an owner when this window closes.
    ownerWindow = owner ? owner->GetTopLevel() : nullptr;
    windowRect = screenRect.Normalized();
    // The native window and the surface get at least one pixel each way: a rectangle of 0 by 0
    // becomes 1 by 1.
    windowRect.right = std::max(windowRect.right, windowRect.left + 1);
    windowRect.bottom = std::max(windowRect.bottom, windowRect.top + 1);
    topLevel = std::make_unique<TopLevel>();
    if (!CreateNativeWindow(*this, windowRect, windowStyle, windowText, topLevel->native, topLevel->nativeId)) {
        // No handler has run yet, so taking back the registration is enough; Destroy would send
        // messages for a window that never came to be.
        s_registry.erase(windowId);
        windowId = 0;
        topLevel.reset();
        return false;
    }
    topLevel->surface = Bitmap(windowRect.Width(), windowRect.Height(), SurfaceFill);
    s_topLevels.push_back(this);
    if (!AnnounceCreation()) {
        return false;
    }
    if (visible) {
        Show(ShowMode::Show);
    }
    return true;
}

// Sends Create, then the first Size and Move, so that handlers can lay out their content. OnCreate
// refuses the window by returning false, which arrives here as 0. The id is copied first because
// Destroy sets windowId to 0, and the copy tells whether the window still exists at the end.
bool Window::AnnounceCreation() {
    WindowId id = windowId;
    if (Send(MessageKind::Create) == 0) {
        if (FromId(id)) {
            Destroy();
        }
        return false;
    }
    Rect client = GetClientRect();
    Send(MessageKind::Size, client.Width(), client.Height());
    SendMove();
    return FromId(id) != nullptr;
}

// The message is built by hand because Send has no parameter for a point. The position is in the
// parent's client coordinates for a child and in screen coordinates for a top-level window.
void Window::SendMove() {
    Message move{windowId, MessageKind::Move};
    move.point = windowRect.TopLeft();
    Dispatch(move);
}

// Takes the window apart in a fixed order: input state, the Destroy message, owned windows,
// children, registration, place in the tree, native window. OnDestroy therefore still finds the
// children and the parent in place, and a call for a window that is not created does nothing.
void Window::Destroy() {
    if (!IsCreated()) {
        return;
    }
    WindowId id = windowId;
    // Bookkeeping first: the window gives up the capture and the focus without being told.
    InputState& input = s_input;
    if (input.capture && input.capture->IsDescendantOf(*this)) {
        input.capture = nullptr;
        CaptureNativeMouse(false);
    }
    if (input.focus && input.focus->IsDescendantOf(*this)) {
        input.focus = nullptr;
    }
    if (input.hover && input.hover->IsDescendantOf(*this)) {
        input.hover = nullptr;
    }
    Region uncovered;
    Window* top = GetTopLevel();
    if (parentWindow && IsVisible()) {
        // The shape must be measured now, while the window still has its parent and its
        // visibility; it is invalidated at the end.
        uncovered = WindowInternals::ShapeInSurface(*this);
    }
    Send(MessageKind::Destroy);
    if (!FromId(id)) {
        return; // the handler destroyed the window itself
    }
    // The loop runs over a copy because every owned window that is destroyed takes itself out of
    // s_topLevels.
    for (Window* owned : std::vector<Window*>(s_topLevels)) {
        if (owned->ownerWindow == this && owned->IsCreated()) {
            owned->Destroy();
        }
    }
    // A child removes itself from this list in its own Destroy, so the loop takes the last one
    // until none is left. Afterwards only its address is compared, as the object may be gone.
    while (!childWindows.empty()) {
        Window* child = childWindows.back();
        child->Destroy();
        if (!childWindows.empty() && childWindows.back() == child) {
            childWindows.pop_back(); // a child that could not finish leaves the tree anyway
        }
    }
    RemoveTimersOf(windowId);
    // From here on FromId no longer finds the window, so messages that still carry its id lead
    // nowhere.
    s_registry.erase(windowId);
    windowId = 0;
    if (parentWindow) {
        auto& siblings = parentWindow->childWindows;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        // The window has left its siblings by now, so the area it covered is painted by what lies
        // behind it. The top-level window is checked again because the handlers may have destroyed
        // it.
        if (!uncovered.IsEmpty() && top && top->IsCreated()) {
            WindowInternals::InvalidateSurfaceArea(*top, uncovered);
        }
        parentWindow = nullptr;
    }
    // The children are gone already and have cleared their own entries, so this concerns a
    // top-level window that remembers this very window for its next activation.
    for (Window* other : s_topLevels) {
        if (other->lastFocus && other->lastFocus->IsDescendantOf(*this)) {
            other->lastFocus = nullptr;
        }
    }
    Window* activateNext = nullptr;
    if (topLevel) {
        s_topLevels.erase(std::remove(s_topLevels.begin(), s_topLevels.end(), this), s_topLevels.end());
        if (input.active == this) {
            input.active = nullptr;
            // A closed dialog hands the activation back to the window that owns it.
            activateNext = ownerWindow && ownerWindow->IsVisible() ? ownerWindow : nullptr;
        }
        DestroyNativeWindow(topLevel->native);
        topLevel.reset();
    }
    ownerWindow = nullptr;
    updateRegion.Clear();
    ncPending = false;
    // Activating the owner waits until this window's own state is cleared, so whatever runs during
    // the activation does not meet a half-destroyed window.
    if (activateNext) {
        WindowInternals::SetActiveTopLevel(activateNext);
    }
    // Nothing of the object is touched after this call, which lets an override delete it.
    OnFinalDestroy();
}

// The root of the parent chain counts only if it is created. A window that was never created or is
// already detached is its own root and gives null.
Window* Window::GetTopLevel() {
    Window* w = this;
    while (w->parentWindow) {
        w = w->parentWindow;
    }
    return w->IsCreated() ? w : nullptr;
}

// A window counts as its own descendant, which the capture and focus checks rely on. Only parents
// are followed, not owners.
bool Window::IsDescendantOf(const Window& ancestor) const {
    for (const Window* w = this; w; w = w->parentWindow) {
        if (w == &ancestor) {
            return true;
        }
    }
    return false;
}

Window* Window::GetFirstChild() const { return childWindows.empty() ? nullptr : childWindows.front(); }

Window* Window::GetNextSibling() const {
    if (!parentWindow) {
        return nullptr;
    }
    const auto& siblings = parentWindow->childWindows;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
}

Window* Window::GetPreviousSibling() const {
    if (!parentWindow) {
        return nullptr;
    }
    const auto& siblings = parentWindow->childWindows;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() || it == siblings.begin() ? nullptr : *(it - 1);
}

// The front of the sibling list is the top. With children A, B, C, bringing C to the top gives C,
// A, B. A top-level window has no sibling list and is left alone.
void Window::SetZOrder(ZOrder order) {
    if (!parentWindow) {
        return;
    }
    auto& siblings = parentWindow->childWindows;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    if (order == ZOrder::Top) {
        siblings.insert(siblings.begin(), this);
    } else {
        siblings.push_back(this);
    }
    if (IsVisible()) {
        WindowInternals::InvalidateSurfaceArea(*GetTopLevel(), WindowInternals::ShapeInSurface(*this));
    }
}

// ClientEdge wins when both bits are set. The widths must match what OnNcPaint draws, because the
// client area begins right inside them.
int Window::GetBorderWidth() const {
    if (windowStyle & WindowStyle::ClientEdge) {
        return 2;
    }
    return (windowStyle & WindowStyle::Border) ? 1 : 0;
}

Rect Window::GetClientRect() const {
    int b = GetBorderWidth();
    // Both borders come off each dimension, never below zero: a window of 100 by 3 with a client
    // edge has a client area of 96 by 0.
    return {0, 0, std::max(0, windowRect.Width() - 2 * b), std::max(0, windowRect.Height() - 2 * b)};
}

Rect Window::GetWindowRect() const {
    if (!parentWindow) {
        return windowRect;
    }
    // A child's rectangle counts from its parent's client corner, so this climbs parent by parent
    // through ClientToScreen. A child at (10, 20) in a top-level window at (100, 100) with a
    // border of 1 lies at (111, 121).
    Point origin = parentWindow->ClientToScreen(Point{0, 0});
    return windowRect.Offset(origin);
}

Rect Window::GetFrameExtents() const {
    if (!topLevel) {
        return {};
    }
    // Extents set by the test driver replace what the desktop reports.
    if (topLevel->testFrame) {
        return *topLevel->testFrame;
    }
    return GetNativeFrameExtents(topLevel->native);
}

Point Window::ClientToScreen(Point p) const {
    int b = GetBorderWidth();
    Rect window = GetWindowRect();
    return {p.x + window.left + b, p.y + window.top + b};
}

Point Window::ScreenToClient(Point p) const {
    Point origin = ClientToScreen(Point{0, 0});
    return p - origin;
}

Rect Window::ClientToScreen(const Rect& r) const { return r.Offset(ClientToScreen(Point{0, 0})); }

Rect Window::ScreenToClient(const Rect& r) const {
    Point origin = ClientToScreen(Point{0, 0});
    return r.Offset(-origin.x, -origin.y);
}

void Window::Move(const Rect& rectIn) {
    if (!IsCreated()) {
        return;
    }
    Rect rect = rectIn.Normalized();
    // An unchanged rectangle sends no messages and repaints nothing, so a handler may repeat the
    // same Move without starting a loop.
    if (rect == windowRect) {
        return;
    }
    bool moved = rect.TopLeft() != windowRect.TopLeft();
    bool sized = rect.GetSize() != windowRect.GetSize();
    if (parentWindow) {
        Region area;
        bool visible = IsVisible();
        if (visible) {
            // The old shape is taken before windowRect changes and the new one added after it, so
            // the place left behind is repainted as well as the new one.
            area = WindowInternals::ShapeInSurface(*this);
        }
        windowRect = rect;
        if (visible) {
            area.Add(WindowInternals::ShapeInSurface(*this));
            WindowInternals::InvalidateSurfaceArea(*GetTopLevel(), area);
        }
    } else {
        if (sized) {
            rect.right = std::max(rect.right, rect.left + 1);
            rect.bottom = std::max(rect.bottom, rect.top + 1);
        }
        windowRect = rect;
        MoveNativeWindow(topLevel->native, rect);
        if (sized) {
            // Everything on the resized surface is invalidated below, so what was still owed to
            // the old one is dropped.
            topLevel->owed.Clear();
            topLevel->surface.Resize(rect.Width(), rect.Height(), SurfaceFill);
            WindowInternals::InvalidateSurfaceArea(*this, Region(topLevel->surface.GetBounds()));
        }
    }
    if (moved) {
        SendMove();
    }
    // OnMove may have destroyed the window, so the size is announced only if it is still created.
    if (sized && IsCreated()) {
        Rect client = GetClientRect();
        Send(MessageKind::Size, client.Width(), client.Height());
    }
}

void Window::SetRegion(std::optional<Region> region) {
    Region area;
    bool visible = IsCreated() && IsVisible();
    if (visible) {
        area = WindowInternals::ShapeInSurface(*this);
    }
    windowRegion = std::move(region);
    if (visible) {
        // The old and the new shape are both repainted: pixels that left the window must show what
        // lies behind, and pixels that joined it must show the window.
        area.Add(WindowInternals::ShapeInSurface(*this));
        WindowInternals::InvalidateSurfaceArea(*GetTopLevel(), area);
    }
}

// Changes the bits only: nothing is repainted, no message is sent and the native window is not
// told. A window with a parent keeps its Child bit whatever is passed.
void Window::SetStyle(uint32_t style) {
    if (parentWindow) {
        style |= WindowStyle::Child;
    }
    windowStyle = style;
}

// Needs the Visible bit on the window and on each parent above it. Being minimised counts only at
// the root, where it hides the whole tree.
bool Window::IsVisible() const {
    if (!IsCreated()) {
        return false;
    }
    for (const Window* w = this; w; w = w->parentWindow) {
        if (!IsShownFlag(*w) || (!w->parentWindow && w->minimized)) {
            return false;
        }
    }
    return true;
}

void Window::Show(ShowMode mode) {
    if (!IsCreated()) {
        return;
    }
    InputState& input = s_input;
    if (mode == ShowMode::Hide) {
        if (!IsShownFlag(*this)) {
            return;
        }
        Region area;
        bool visible = IsVisible();
        // Measured before the bit is cleared, while the window still has a visible shape.
        if (visible && parentWindow) {
            area = WindowInternals::ShapeInSurface(*this);
        }
        if (input.capture && input.capture->IsDescendantOf(*this)) {
            ReleaseCapture();
        }
        if (input.focus && input.focus->IsDescendantOf(*this)) {
            // The focus moves to the parent, or to nobody for a top-level window, while the window
            // is still shown, so a hidden window does not keep the keyboard.
            WindowInternals::SetFocusTo(parentWindow ? parentWindow : nullptr);
        }
        windowStyle &= ~WindowStyle::Visible;
        if (parentWindow) {
            if (visible) {
                WindowInternals::InvalidateSurfaceArea(*GetTopLevel(), area);
            }
        } else {
            ShowNativeWindow(topLevel->native, mode);
            if (input.active == this) {
                WindowInternals::SetActiveTopLevel(ownerWindow && ownerWindow->IsVisible() ? ownerWindow : nullptr);
            }
        }
        return;
    }
    bool wasShown = IsShownFlag(*this);
    windowStyle |= WindowStyle::Visible;
    if (parentWindow) {
        // Under a hidden parent only the bit changes, since there is nothing on the screen to
        // repaint.
        if (!wasShown && IsVisible()) {
            WindowInternals::InvalidateSurfaceArea(*GetTopLevel(), WindowInternals::ShapeInSurface(*this));
        }
        return;
    }
    minimized = mode == ShowMode::Minimize;
    // A maximised window covers the screen at once; where the desktop keeps room for its own panels it
    // reports the size it gave, which then replaces this one.
    if (mode == ShowMode::Maximize && !maximized) {
        // Saved only on the way into the maximised state; a second Maximize would otherwise
        // overwrite it with the screen's rectangle.
        normalRect = windowRect;
        Move(GetScreenRect());
    } else if (mode == ShowMode::Restore && maximized && !normalRect.IsEmpty()) {
        Move(normalRect);
    }
    // Minimising or showing a maximised window keeps the flag, and only Restore clears it. The
    // line must follow the moves above, which test the old value.
    maximized = mode == ShowMode::Maximize || (maximized && mode != ShowMode::Restore);
    if (!wasShown) {
        SetNativeDesktopState(topLevel->native, desktopState);
    }
    // Bringing a window to the front asks the desktop to activate it, which a shade never does.
    const bool takesNoActivation = (windowStyle & WindowStyle::NoActivate) != 0;
    ShowNativeWindow(topLevel->native, takesNoActivation && mode == ShowMode::Show ? ShowMode::ShowNoActivate : mode);
    // A first showing and a restore repaint the whole surface; other modes on a window already
    // shown leave its pixels as they are.
    if (!wasShown || mode == ShowMode::Restore) {
        WindowInternals::InvalidateSurfaceArea(*this, Region(topLevel->surface.GetBounds()));
    }
    // Tooltips, menus and NoActivate windows come up without taking the activation from the window
    // in use, as does any window shown minimised or with ShowNoActivate.
    bool activates = mode != ShowMode::ShowNoActivate && mode != ShowMode::Minimize &&
                     !(windowStyle & (WindowStyle::Tooltip | WindowStyle::Menu | WindowStyle::NoActivate));
    if (activates) {
        WindowInternals::SetActiveTopLevel(this);
    }
}

void Window::SetMinimumSize(Size size) {
    if (topLevel) {
        topLevel->minimumFrame = size;
        // The client figure is emptied before ApplyMinimumSize runs, so no old value remains.
        // GetMinimumSize returns this client figure, not the size passed in here.
        topLevel->minimumClient = {};
        WindowInternals::ApplyMinimumSize(*this);
    }
}

Size Window::GetMinimumSize() const { return topLevel ? topLevel->minimumClient : Size{}; }

void Window::Enable(bool enable) {
    if (!IsCreated() || enable == IsEnabled()) {
        return;
    }
    if (enable) {
        windowStyle &= ~WindowStyle::Disabled;
    } else {
        windowStyle |= WindowStyle::Disabled;
        InputState& input = s_input;
        // A disabled window or its children must not go on holding the mouse. The focus is not
        // touched here.
        if (input.capture && input.capture->IsDescendantOf(*this)) {
            ReleaseCapture();
        }
    }
    Send(MessageKind::Enable, enable ? 1 : 0);
}

void Window::SetText(std::string_view text) {
    if (windowText == text) {
        return;
    }
    windowText = std::string(text);
    if (topLevel) {
        SetNativeTitle(topLevel->native, windowText);
    } else {
        // A control that shows its text (a label, a button) shows the new one.
        Invalidate();
    }
}

void Window::Invalidate(bool erase) { InvalidateRect(GetClientRect(), erase); }

void Window::InvalidateRect(const Rect& rect, bool erase) { InvalidateRegion(Region(rect), erase); }

// Adds to what waits for the next paint, clipped to the client area; nothing is drawn yet. A
// hidden window collects nothing, which is why showing one invalidates its area. An erase request
// sticks: after one call with true, later calls with false do not withdraw it before the paint.
void Window::InvalidateRegion(const Region& region, bool erase) {
    if (!IsVisible()) {
        return;
    }
    Region add = region;
    add.Intersect(GetClientRect());
    if (add.IsEmpty()) {
        return;
    }
    updateRegion.Add(add);
    eraseBackground = eraseBackground || erase;
}

bool Window::GetUpdateRect(Rect& rect) const {
    rect = updateRegion.GetBounds();
    return !updateRegion.IsEmpty();
}

// Paints at once, without going through the queue, but only when a border or a client area waits
// for it.
void Window::Update() {
    if (IsCreated() && (ncPending || !updateRegion.IsEmpty())) {
        Dispatch(Message{windowId, MessageKind::Paint});
    }
}

void Window::UpdateTree() {
    // The windows that wait are taken first: what a paint invalidates waits for the next paint, and a
    // paint may remove windows of the tree.
    if (!IsCreated()) {
        return;
    }
    for (WindowId id : WindowInternals::WaitingToPaint(*this)) {
        if (Window* w = FromId(id)) {
            w->Update();
        }
    }
}

// Draws the border, then the background, then the content. Each handler may destroy the window, so
// the id kept here is checked before the next step uses it.
void Window::PaintNow() {
    WindowId id = windowId;
    if (ncPending) {
        ncPending = false;
        if (GetBorderWidth() > 0) {
            Canvas frame(*this, CanvasArea::Window);
            int b = GetBorderWidth();
            // Keeps border drawing out of the client area: for 100 by 50 with a border of 2, the
            // rectangle (2, 2, 98, 48) is cut out of the clip.
            frame.ExcludeClip({b, b, windowRect.Width() - b, windowRect.Height() - b});
            OnNcPaint(frame);
            if (!FromId(id)) {
                return;
            }
        }
    }
    // The update region is taken before the handlers run (they see it through the canvas clip), so that
    // what they invalidate while painting waits for the next paint.
    Region update = std::move(updateRegion);
    // A moved-from region is valid but need not be empty, so it is emptied explicitly.
    updateRegion.Clear();
    bool erase = eraseBackground;
    eraseBackground = false;
    if (update.IsEmpty()) {
        return;
    }
    Canvas canvas(*this, update);
    if (erase) {
        Message message{windowId, MessageKind::EraseBackground};
        // The background handler gets the very canvas that OnPaint uses next, so both draw under
        // the same clip.
        message.data = &canvas;
        Dispatch(message);
        if (!FromId(id)) {
            return;
        }
    }
    OnPaint(canvas);
}

bool Window::OnEraseBackground(Canvas& canvas) {
    if (!backgroundColour) {
        return false;
    }
    canvas.FillSolid(canvas.GetClipBox(), *backgroundColour);
    return true;
}

void Window::OnNcPaint(Canvas& canvas) {
    Rect r{0, 0, windowRect.Width(), windowRect.Height()};
    // Two rings of one pixel each, the second drawn one pixel further in, fill the width of 2 that
    // GetBorderWidth gives for this style.
    if (windowStyle & WindowStyle::ClientEdge) {
        canvas.Draw3dRect(r, MakeRgb(160, 160, 160), MakeRgb(255, 255, 255));
        canvas.Draw3dRect(r.Inflate(-1, -1), MakeRgb(105, 105, 105), MakeRgb(227, 227, 227));
    } else {
        canvas.Draw3dRect(r, MakeRgb(100, 100, 100), MakeRgb(100, 100, 100));
    }
}

void Window::OnSetFont(Font* font, bool redraw) {
    // Only the pointer is kept, so the font must outlive its use by this window.
    windowFont = font;
    if (redraw) {
        Invalidate();
    }
}

void Window::OnSystemCommand(SystemCommand command) {
    switch (command) {
    case SystemCommand::Close:
        // Sent as a message so that OnClose decides what happens; nothing is destroyed here.
        Send(MessageKind::Close);
        break;
    case SystemCommand::Minimize:
        Show(ShowMode::Minimize);
        break;
    case SystemCommand::Maximize:
        Show(ShowMode::Maximize);
        break;
    case SystemCommand::Restore:
        Show(ShowMode::Restore);
        break;
    }
}

Bitmap Window::ReadPixels() {
    SurfaceTarget target;
    if (!GetSurfaceTarget(*this, CanvasArea::Client, target)) {
        return {};
    }
    // The surface may lag behind what was drawn, so the owed pixels are fetched before it is
    // copied.
    WindowInternals::TakeOwedPixels(*target.topLevel);
    Bitmap pixels(target.area.Width(), target.area.Height());
    Canvas canvas(pixels);
    canvas.Copy({0, 0}, *target.surface, target.area);
    return pixels;
}

void Window::Present() {
    Window* top = GetTopLevel();
    if (!top || !top->IsVisible()) {
        return;
    }
    // A frame that went to the screen's pixels as it was drawn needs only showing, unless anything else
    // changed the surface since.
    const void* written = std::exchange(top->topLevel->screenWritten, nullptr);
    // TakeDirty has to run first. A dirty surface is sent whole; a clean one with a frame already
    // written is merely shown, and is sent whole only if that fails. With neither, nothing
    // happens.
    if (WindowInternals::TakeDirty(*top) || (written != nullptr && !ShowNativePixels(top->topLevel->native, written))) {
        WindowInternals::TakeOwedPixels(*top);
        // It all goes now; windows whose pixels the screen lost meanwhile paint them again.
        WindowInternals::TakeDirty(*top);
        PresentNativeWindow(top->topLevel->native, top->topLevel->surface);
    }
}

void Window::SetTimer(uint32_t timerId, uint32_t intervalMs) {
    if (IsCreated()) {
        // An interval of 0 is raised to 1 millisecond.
        AddTimer(windowId, timerId, std::max<uint32_t>(intervalMs, 1));
    }
}

void Window::KillTimer(uint32_t timerId) { RemoveTimer(windowId, timerId); }

Window* Window::SetFocus() {
    Window* previous = s_input.focus;
    if (IsCreated()) {
        WindowInternals::SetFocusTo(this);
    }
    return previous;
}

Window* Window::SetCapture() {
    InputState& input = s_input;
    Window* previous = input.capture;
    if (!IsCreated() || previous == this) {
        return previous;
    }
    // The new owner is recorded before the old one is told, so its handler already sees the
    // change. The message's source names the window that took the capture.
    input.capture = this;
    CaptureNativeMouse(true);
    if (previous) {
        previous->Send(MessageKind::CaptureChanged, 0, 0, windowId);
    }
    return previous;
}

Window* Window::GetFocus() { return s_input.focus; }

Window* Window::GetCapture() { return s_input.capture; }

Window* Window::GetActive() { return s_input.active; }

void Window::ReleaseCapture() {
    InputState& input = s_input;
    Window* previous = input.capture;
    if (!previous) {
        return;
    }
    // Cleared before the message goes out, so a handler that calls ReleaseCapture again returns at
    // once. The source 0 says that no window took over.
    input.capture = nullptr;
    CaptureNativeMouse(false);
    previous->Send(MessageKind::CaptureChanged, 0, 0, 0);
}

Window* Window::FromPoint(Point screen) {
    // The active window lies on top of the others; then the most recently created ones.
    std::vector<Window*> order(s_topLevels.rbegin(), s_topLevels.rend());
    // With A, B and C created in that order and A active, the search order is A, C, B.
    if (s_input.active) {
        order.erase(std::remove(order.begin(), order.end(), s_input.active), order.end());
        order.insert(order.begin(), s_input.active);
    }
    for (Window* top : order) {
        if (top->IsVisible() && top->windowRect.Contains(screen)) {
            // The point is passed relative to the window's corner. When nothing is hit there, the
            // search goes on to the next window below.
            Window* hit = WindowInternals::HitTest(*top, screen - top->windowRect.TopLeft());
            if (hit) {
                return hit;
            }
        }
    }
    return nullptr;
}

// Runs the handler before returning. A window that is not created gives 0, the same as a handler
// that answers 0, so AnnounceCreation treats both as a refusal.
int64_t Window::Send(MessageKind kind, int64_t param1, int64_t param2, WindowId source) {
    Message message{windowId, kind, param1, param2};
    message.source = source;
    message.time = TickCountMs();
    return IsCreated() ? Dispatch(message) : 0;
}

bool Window::Post(MessageKind kind, int64_t param1, int64_t param2, WindowId source) {
    return PostMessage(windowId, kind, param1, param2, source);
}

// Unpacks the general parameters into what each handler takes. Where a handler answers yes or no,
// the result is 1 or 0; OnGetDialogCode, OnGetCheck and OnMessage return their own values.
int64_t Window::Dispatch(const Message& m) {
    MouseEvent mouse{m.point, uint32_t(m.param2)};
    switch (m.kind) {
    case MessageKind::Create:
        return OnCreate() ? 1 : 0;
    case MessageKind::Destroy:
        OnDestroy();
        return 0;
    case MessageKind::Size:
        OnSize({int32_t(m.param1), int32_t(m.param2)});
        return 0;
    case MessageKind::Move:
        OnMove(m.point);
        return 0;
    case MessageKind::Paint:
        PaintNow();
        return 0;
    case MessageKind::EraseBackground:
        return m.data && OnEraseBackground(*static_cast<Canvas*>(m.data)) ? 1 : 0;
    case MessageKind::NcPaint: {
        Canvas frame(*this, CanvasArea::Window);
        OnNcPaint(frame);
        return 0;
    }
    case MessageKind::Command:
        return OnCommand(int32_t(m.param1), int32_t(m.param2), m.source) ? 1 : 0;
    case MessageKind::DrawItem:
        if (m.data) {
            OnDrawItem(*static_cast<DrawItem*>(m.data));
        }
        return 1;
    case MessageKind::ControlColour:
        return m.data && OnControlColour(*static_cast<ControlColour*>(m.data)) ? 1 : 0;
    case MessageKind::GetDialogCode:
        return OnGetDialogCode();
    case MessageKind::SetCheck:
        OnSetCheck(int32_t(m.param1));
        return 0;
    case MessageKind::GetCheck:
        return OnGetCheck();
    case MessageKind::SetFont:
        OnSetFont(static_cast<Font*>(m.data), m.param1 != 0);
        return 0;
    case MessageKind::SetCursor:
        return OnSetCursor(m.source) ? 1 : 0;
    case MessageKind::Enable:
        OnEnable(m.param1 != 0);
        return 0;
    case MessageKind::Close:
        OnClose();
        return 0;
    case MessageKind::SystemCommand:
        OnSystemCommand(SystemCommand(m.param1));
        return 0;
    case MessageKind::Timer:
        OnTimer(uint32_t(m.param1));
        return 0;
    case MessageKind::LButtonDown:
        OnLButtonDown(mouse);
        return 0;
    case MessageKind::LButtonUp:
        OnLButtonUp(mouse);
        return 0;
    case MessageKind::LButtonDoubleClick:
        OnLButtonDoubleClick(mouse);
        return 0;
    case MessageKind::MButtonDown:
        OnMButtonDown(mouse);
        return 0;
    case MessageKind::MButtonUp:
        OnMButtonUp(mouse);
        return 0;
    case MessageKind::MButtonDoubleClick:
        OnMButtonDoubleClick(mouse);
        return 0;
    case MessageKind::RButtonDown:
        OnRButtonDown(mouse);
        return 0;
    case MessageKind::RButtonUp:
        OnRButtonUp(mouse);
        return 0;
    case MessageKind::RButtonDoubleClick:
        OnRButtonDoubleClick(mouse);
        return 0;
    case MessageKind::MouseMove:
        OnMouseMove(mouse);
        return 0;
    case MessageKind::MouseWheel: {
        // param1 holds the turn here, and the keys are read at this moment instead of from param2.
        // The parent's id and the screen point are taken before the handler runs, because it may
        // destroy this window.
        MouseEvent wheel{m.point, CurrentMouseKeys()};
        WindowId parent = parentWindow ? parentWindow->windowId : 0;
        Point screen = ClientToScreen(m.point);
        if (OnMouseWheel(int32_t(m.param1), wheel)) {
            return 1;
        }
        // Unhandled wheel turns go up to the parent, as scrolling containers expect.
        Window* up = FromId(parent);
        if (!up) {
            return 0;
        }
        // The copy is readdressed and its point converted: (5, 5) in a borderless child at (10,
        // 20) becomes (15, 25) in the parent. Dispatch repeats this upwards until a handler
        // accepts the turn or no parent is left.
        Message forward = m;
        forward.window = parent;
        forward.point = up->ScreenToClient(screen);
        return up->Dispatch(forward);
    }
    case MessageKind::MouseLeave:
        OnMouseLeave();
        return 0;
    case MessageKind::KeyDown:
        OnKeyDown({int32_t(m.param1), m.param2 != 0});
        return 0;
    case MessageKind::KeyUp:
        OnKeyUp({int32_t(m.param1), false});
        return 0;
    case MessageKind::Char:
        OnChar(uint32_t(m.param1));
        return 0;
    case MessageKind::Composition:
        // A negative cursor position becomes 0 before the conversion to an unsigned type, which
        // would otherwise make it huge.
        OnComposition(m.text, size_t(std::max<int64_t>(0, m.param1)));
        return 0;
    case MessageKind::SetFocus:
        OnSetFocus(m.source);
        return 0;
    case MessageKind::KillFocus:
        OnKillFocus(m.source);
        return 0;
    case MessageKind::Activate:
        OnActivate(m.param1 != 0, m.source);
        return 0;
    case MessageKind::CaptureChanged:
        OnCaptureChanged(m.source);
        return 0;
    case MessageKind::EnterSizeMove:
        OnEnterSizeMove();
        return 0;
    case MessageKind::ExitSizeMove:
        OnExitSizeMove();
        return 0;
    case MessageKind::DropFiles:
        OnDropFiles(m.paths);
        return 0;
    default:
        // Kinds without a case of their own, such as a program's private messages, end up here
        // with the message unchanged.
        return OnMessage(m);
    }
}

bool MoveWindowToRect(Window& parent, Window& child, const Rect& rect) {
    // The child's client area goes to the screen and back into the parent's client coordinates,
    // the ones in which Move takes a child's rectangle.
    const Rect client = parent.ScreenToClient(child.ClientToScreen(child.GetClientRect()));
    if (client == rect) {
        return false;
    }
    child.Move(rect);
    child.Invalidate();
    return true;
}

} // namespace Platform
