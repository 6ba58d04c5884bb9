// The window tree as a whole: where windows lie on their surface, what of them is visible, which window
// is under a point, which waits to be painted, and which top-level window is active with which focus.
#include "platform/window/Window.h"

#include "platform/window/WindowLocal.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace Platform {

namespace {

// Visits a window before its children, and children in sibling order, so a parent always precedes
// its descendants. The next sibling is read only after the child's subtree is done, so the visitor
// must not destroy or relink windows.
template <typename Visit> void ForEachInTree(Window& window, const Visit& visit) {
    visit(window);
    for (Window* child = window.GetFirstChild(); child; child = child->GetNextSibling()) {
        ForEachInTree(*child, visit);
    }
}

} // namespace

// A window without a parent covers its surface from 0,0, whatever its position on the screen. A
// child's rectangle is relative to its parent's client area, so this and ClientRectInSurface call
// each other up the parent chain.
Rect WindowInternals::WindowRectInSurface(const Window& window) {
    if (!window.parentWindow) {
        return {0, 0, window.windowRect.Width(), window.windowRect.Height()};
    }
    Rect parentClient = ClientRectInSurface(*window.parentWindow);
    return window.windowRect.Offset(parentClient.TopLeft());
}

Rect WindowInternals::ClientRectInSurface(const Window& window) {
    Rect r = WindowRectInSurface(window);
    int b = window.GetBorderWidth();
    Rect client{r.left + b, r.top + b, r.right - b, r.bottom - b};
    // A border thicker than half the window would turn the rectangle inside out. With a 6 by 6
    // window at 0,0 and a border of 4, left is 4 and right is 2, so an empty rectangle at 4,4 is
    // returned, which still gives children a usable origin.
    if (client.IsEmpty()) {
        return {r.left + b, r.top + b, r.left + b, r.top + b};
    }
    return client;
}

Region WindowInternals::ShapeInSurface(const Window& window) {
    Rect r = WindowRectInSurface(window);
    Region shape(r);
    if (window.windowRegion) {
        // The window's own region is relative to its top-left corner, so a copy is moved into
        // surface coordinates and the stored one stays as it is.
        Region own = *window.windowRegion;
        own.Offset(r.TopLeft());
        shape.Intersect(own);
    }
    return shape;
}

// Starts from the window's shape and takes away whatever hides it, in surface coordinates. The
// window's own children are cut out too, so painting a parent never touches the pixels of a shown
// child.
Region WindowInternals::VisibleRegion(const Window& window, CanvasArea area) {
    if (!window.IsVisible()) {
        return {};
    }
    Region visible = ShapeInSurface(window);
    if (area == CanvasArea::Client) {
        visible.Intersect(ClientRectInSurface(window));
    }
    // Each ancestor's client area (and shape) limits the window, and siblings above it at every level
    // cover it.
    for (const Window* w = &window; w->parentWindow; w = w->parentWindow) {
        const Window* parent = w->parentWindow;
        visible.Intersect(ClientRectInSurface(*parent));
        if (parent->windowRegion) {
            visible.Intersect(ShapeInSurface(*parent));
        }
        // childWindows runs from front to back: siblings listed before w lie above it and cover
        // it, and the loop stops at w because those after it lie beneath.
        for (const Window* sibling : parent->childWindows) {
            if (sibling == w) {
                break;
            }
            if (IsShownFlag(*sibling)) {
                visible.Subtract(ShapeInSurface(*sibling));
            }
        }
        if (visible.IsEmpty()) {
            return visible;
        }
    }
    for (const Window* child : window.childWindows) {
        if (IsShownFlag(*child)) {
            visible.Subtract(ShapeInSurface(*child));
        }
    }
    return visible;
}

// Descends from top to the deepest shown window under p, which is in surface coordinates. The
// result is never null: a point outside top, or on its border, gives top itself.
Window* WindowInternals::HitTest(Window& top, Point p) {
    Window* hit = &top;
    for (;;) {
        Window* deeper = nullptr;
        // Children are confined to the client area, so a point on the border belongs to this
        // window even where a child's rectangle reaches under it.
        if (!ClientRectInSurface(*hit).Contains(p)) {
            break;
        }
        for (Window* child : hit->childWindows) {
            if (IsShownFlag(*child) && ShapeInSurface(*child).Contains(p)) {
                deeper = child;
                break;
            }
        }
        if (!deeper) {
            break;
        }
        hit = deeper;
    }
    return hit;
}

// Spreads an area given in surface coordinates over the windows that show it. Nothing is painted
// here: each window only collects what it owes, which WaitsToPaint then reports.
void WindowInternals::InvalidateSurfaceArea(Window& top, const Region& area) {
    if (area.IsEmpty() || !top.IsVisible()) {
        return;
    }
    Rect bounds = area.GetBounds();
    // Children lie inside their parent's client area, so a window outside the area's bounds rules out
    // its whole subtree.
    auto visit = [&](Window& w, auto& self) -> void {
        // The window's own flag is enough here, since top was checked for visibility and a hidden
        // window ends the descent before its children.
        if (!IsShownFlag(w) || !WindowRectInSurface(w).Intersects(bounds)) {
            return;
        }
        Region client = VisibleRegion(w, CanvasArea::Client);
        client.Intersect(area);
        if (!client.IsEmpty()) {
            Rect origin = ClientRectInSurface(w);
            // The update region is kept in client coordinates. With the client area at 5,5, a
            // surface area from 10,10 to 30,30 is stored as 5,5 to 25,25.
            client.Offset(Point{-origin.left, -origin.top});
            w.updateRegion.Add(client);
            w.eraseBackground = true;
        }
        if (w.GetBorderWidth() > 0) {
            Region frame = VisibleRegion(w, CanvasArea::Window);
            // Taking the client area out of the visible window leaves just the border, which is
            // repainted through ncPending and not through the update region.
            frame.Subtract(ClientRectInSurface(w));
            if (frame.Intersects(bounds)) {
                w.ncPending = true;
            }
        }
        for (Window* child : w.childWindows) {
            self(*child, self);
        }
    };
    // A lambda cannot name itself, so it is handed to itself as the second argument to recurse.
    visit(top, visit);
}

bool WindowInternals::WaitsToPaint(const Window& window) {
    return (window.ncPending || !window.updateRegion.IsEmpty()) && window.IsVisible();
}

// Returns the first waiting window in TopLevels order, and within a tree a parent before its
// children. The walk cannot stop early, so later matches are ignored once one is found.
Window* WindowInternals::NextToPaint() {
    for (Window* top : TopLevels()) {
        if (!top->IsVisible()) {
            continue;
        }
        Window* found = nullptr;
        ForEachInTree(*top, [&](Window& w) {
            if (!found && WaitsToPaint(w)) {
                found = &w;
            }
        });
        if (found) {
            return found;
        }
    }
    return nullptr;
}

// Collects ids instead of pointers, because an id can still be checked with Window::FromId after a
// handler has destroyed the window.
std::vector<WindowId> WindowInternals::WaitingToPaint(Window& root) {
    std::vector<WindowId> waiting;
    ForEachInTree(root, [&](Window& w) {
        if (WaitsToPaint(w)) {
            waiting.push_back(w.GetId());
        }
    });
    return waiting;
}

// Searches TopLevels from the end, so the last match in the list wins. Ownership may be indirect:
// if A owns B and B owns C, C counts as owned by A.
Window* WindowInternals::FindEnabledOwned(Window& owner) {
    const std::vector<Window*>& tops = TopLevels();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* candidate = *it;
        if (candidate == &owner || !candidate->IsVisible() || !candidate->IsEnabled() ||
            (candidate->windowStyle & (WindowStyle::Tooltip | WindowStyle::Menu | WindowStyle::NoActivate))) {
            continue;
        }
        for (Window* up = candidate->ownerWindow; up != nullptr; up = up->ownerWindow) {
            if (up == &owner) {
                return candidate;
            }
        }
    }
    return nullptr;
}

// Decides who gets activated in place of top. A NoActivate window passes it to an enabled window
// of the same owner, else to the owner; a disabled window passes it to an enabled window it owns.
// Null means nobody can take it.
Window* WindowInternals::ActivationTarget(Window& top) {
    if (top.windowStyle & WindowStyle::NoActivate) {
        Window* owner = top.ownerWindow;
        if (owner == nullptr) {
            return FindEnabledOwned(top);
        }
        Window* inFront = FindEnabledOwned(*owner);
        if (inFront != nullptr) {
            return inFront;
        }
        return owner->IsVisible() && owner->IsEnabled() ? owner : nullptr;
    }
    return top.IsEnabled() ? &top : FindEnabledOwned(top);
}

void WindowInternals::SetFocusTo(Window* window) {
    InputState& input = GetInputState();
    Window* previous = input.focus;
    if (window == previous) {
        return;
    }
    if (window) {
        Window* top = window->GetTopLevel();
        if (top && (top->windowStyle & WindowStyle::NoActivate)) {
            return; // a shade takes no keys
        }
        // Focus inside an inactive top-level window activates that window first. Tooltips and
        // menus are exempt, so they can hold the focus while another window stays active.
        if (top && top != input.active && !(top->windowStyle & (WindowStyle::Tooltip | WindowStyle::Menu))) {
            SetActiveTopLevel(top);
            // Activation may already have restored the focus to this very window, or moved it
            // elsewhere, so the earlier value of previous can no longer be used.
            if (input.focus == window) {
                return;
            }
            previous = input.focus;
        }
    }
    input.focus = window;
    // Both ids are read before any message goes out, since a handler may destroy either window.
    WindowId next = window ? window->windowId : 0;
    WindowId before = previous ? previous->windowId : 0;
    if (previous) {
        previous->Send(MessageKind::KillFocus, 0, 0, next);
    }
    // The KillFocus handler may have destroyed the window or moved the focus on; in either case
    // SetFocus must not be sent. The id is looked up before the pointer is used.
    if (window && Window::FromId(next) && input.focus == window) {
        window->Send(MessageKind::SetFocus, 0, 0, before);
    }
}

// Switches the active top-level window, or leaves none active when top is null. The old window
// loses the focus and is told first, then the new one is told and gets its focus back.
void WindowInternals::SetActiveTopLevel(Window* top) {
    if (top && (top->windowStyle & WindowStyle::NoActivate)) {
        top = ActivationTarget(*top);
    }
    InputState& input = GetInputState();
    Window* previous = input.active;
    if (top == previous) {
        return;
    }
    WindowId topId = top ? top->windowId : 0;
    WindowId previousId = previous ? previous->windowId : 0;
    // Another window taking over ends every drag: the capture goes, and the focus leaves with the old
    // window, remembered so that it comes back with it.
    if (input.capture) {
        Window::ReleaseCapture();
    }
    // The new state is stored before any message is sent, so handlers that ask for the active
    // window already see the new one.
    input.active = top;
    if (previous) {
        if (input.focus && input.focus->IsDescendantOf(*previous)) {
            previous->lastFocus = input.focus;
            Window* lost = input.focus;
            input.focus = nullptr;
            lost->Send(MessageKind::KillFocus, 0, 0, 0);
        }
        // The KillFocus handler may have destroyed the old window, so it is looked up again by id.
        if (Window::FromId(previousId)) {
            previous->Send(MessageKind::Activate, 0, 0, topId);
        }
    }
    if (top && Window::FromId(topId) && input.active == top) {
        top->Send(MessageKind::Activate, 1, 0, previousId);
        // The Activate handler may have set a focus of its own or activated another window. Only
        // if neither happened does the remembered focus return, or top itself take it when nothing
        // usable is remembered.
        if (input.active == top && !input.focus) {
            Window* restore = top->lastFocus && top->lastFocus->IsCreated() ? top->lastFocus : top;
            SetFocusTo(restore);
        }
    }
}

// Only the position on the screen changes. Surface coordinates start at the window's own corner,
// so nothing needs repainting.
void WindowInternals::OnNativeMoved(Window& window, Point screen) {
    if (window.windowRect.TopLeft() == screen) {
        return;
    }
    window.windowRect = Rect::FromSize(screen, window.windowRect.GetSize());
    // A desktop frames a window when it first places it.
    ApplyMinimumSize(window);
    window.SendMove();
}

void WindowInternals::OnNativeResized(Window& window, Size size) {
    if (window.windowRect.GetSize() == size || size.width <= 0 || size.height <= 0) {
        return;
    }
    // The new rectangle must be in place before the invalidation below, which clips to it; with
    // the old one, a grown window would leave its new part unpainted.
    window.windowRect = Rect::FromSize(window.windowRect.TopLeft(), size);
    ApplyMinimumSize(window);
    // The surface starts again, owing nothing, and everything on it paints again.
    window.topLevel->owed.Clear();
    window.topLevel->surface.Resize(size.width, size.height, SurfaceFill);
    InvalidateSurfaceArea(window, Region(window.topLevel->surface.GetBounds()));
    Rect client = window.GetClientRect();
    window.Send(MessageKind::Size, client.Width(), client.Height());
}

void WindowInternals::OnNativeMinimized(Window& window, bool minimized, bool maximized) {
    bool wasMinimized = window.minimized;
    window.minimized = minimized;
    window.maximized = maximized;
    // Coming back from minimized repaints the whole surface; the other state changes only store
    // the flags.
    if (wasMinimized && !minimized) {
        InvalidateSurfaceArea(window, Region(window.topLevel->surface.GetBounds()));
    }
}

void WindowInternals::ApplyMinimumSize(Window& window) {
    Window::TopLevel* top = window.topLevel.get();
    if (!top || top->minimumFrame.width <= 0 || top->minimumFrame.height <= 0) {
        return;
    }
    // The minimum is given for the whole frame, but the native window takes a client size. A
    // minimum of 400 by 300 with extents of 8 left, 8 right, 31 top and 8 bottom gives 384 by 261,
    // and never less than 1 by 1.
    const Rect frame = window.GetFrameExtents();
    const Size client{std::max(1, top->minimumFrame.width - frame.left - frame.right),
                      std::max(1, top->minimumFrame.height - frame.top - frame.bottom)};
    if (client != top->minimumClient) {
        top->minimumClient = client;
        SetNativeMinimumSize(top->native, client);
    }
}

void WindowInternals::SetTestFrame(Window& window, const Rect& extents) {
    if (window.topLevel) {
        window.topLevel->testFrame = extents;
    }
}

Bitmap* WindowInternals::Surface(Window& window) { return window.topLevel ? &window.topLevel->surface : nullptr; }

void* WindowInternals::Native(const Window& window) { return window.topLevel ? window.topLevel->native : nullptr; }

// Reads and clears the flag in one go, so each marking is reported once.
bool WindowInternals::TakeDirty(Window& window) {
    if (!window.topLevel || !window.topLevel->dirty) {
        return false;
    }
    window.topLevel->dirty = false;
    return true;
}

void MarkSurfaceDirty(Window* topLevel) {
    if (topLevel && topLevel->topLevel) {
        topLevel->topLevel->dirty = true;
    }
}

void WindowInternals::MarkScreenWritten(Window& window, const void* screen) {
    if (window.topLevel) {
        window.topLevel->screenWritten = screen;
    }
}

// Records an area whose current pixels are in the native buffer and not yet in the surface, to be
// copied back by TakeOwedPixels. False means nothing was recorded.
bool WindowInternals::OweToScreen(Window& window, const Region& area, const uint32_t* screen, int pitch) {
    Window::TopLevel* top = window.topLevel.get();
    if (top == nullptr || screen == nullptr || top->dirty) {
        return false;
    }
    // All owed areas must refer to one buffer and pitch, so a debt to another buffer is settled
    // first. If that buffer is gone, settling marks the surface dirty and the new area is refused.
    if (!top->owed.IsEmpty() && (top->owedFrom != screen || top->owedPitch != pitch)) {
        TakeOwedPixels(window);
        if (top->dirty) {
            return false;
        }
    }
    top->owed.Add(area);
    top->owedFrom = screen;
    top->owedPitch = pitch;
    return true;
}

void WindowInternals::TakeOwedPixels(Window& window) {
    Window::TopLevel* top = window.topLevel.get();
    if (top == nullptr || top->owed.IsEmpty()) {
        return;
    }
    // The debt is emptied before anything else, so it is gone on every path, whether the pixels
    // are copied or repainted.
    Region owed = std::exchange(top->owed, Region());
    Bitmap& surface = top->surface;
    int pitch = 0;
    const uint32_t* screen = GetNativePixels(top->native, surface.GetSize(), pitch);
    if (screen == nullptr || screen != top->owedFrom || pitch != top->owedPitch) {
        // The native window's pixels were made anew: what they held is gone.
        MarkSurfaceDirty(&window);
        InvalidateSurfaceArea(window, owed);
        return;
    }
    // Clipping to the surface keeps the row copies below inside its memory.
    owed.Intersect(surface.GetBounds());
    for (const Rect& r : owed.GetRects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            // The pitch counts pixels, not bytes, because screen points to 32-bit values. With a
            // pitch of 640, row 2 and left 10 start at element 1290.
            std::memcpy(surface.Row(y) + r.left, screen + std::ptrdiff_t(y) * pitch + r.left,
                        size_t(r.Width()) * sizeof(uint32_t));
        }
    }
}

uint32_t WindowInternals::NativeId(const Window& window) { return window.topLevel ? window.topLevel->nativeId : 0; }

// Fills in what is needed to draw on a window, all in surface coordinates. On false the target is
// left untouched.
bool GetSurfaceTarget(Window& window, CanvasArea area, SurfaceTarget& target) {
    if (!window.IsCreated()) {
        return false;
    }
    Window* top = window.GetTopLevel();
    Bitmap* surface = top ? WindowInternals::Surface(*top) : nullptr;
    if (!surface) {
        return false;
    }
    target.surface = surface;
    target.topLevel = top;
    target.area = area == CanvasArea::Client ? WindowInternals::ClientRectInSurface(window)
                                             : WindowInternals::WindowRectInSurface(window);
    // The area may reach beyond the surface, as with a child larger than its parent, so drawing
    // has to keep to the visible region, which is clipped to the surface here.
    target.visible = WindowInternals::VisibleRegion(window, area);
    target.visible.Intersect(surface->GetBounds());
    return true;
}

} // namespace Platform
