// The window tree as a whole: where windows lie on their surface, what of them is visible, which window
// is under a point, which waits to be painted, and which top-level window is active with which focus.
#include "platform/Window.h"

#include "platform/WindowLocal.h"

namespace Platform {

namespace {

// Visits a window before its children. The next sibling is read only after the child's whole
// subtree is done, so a visit must not destroy or relink windows.
template <typename Visit> void ForEachInTree(Window& window, const Visit& visit) {
    visit(window);
    for (Window* child = window.GetFirstChild(); child; child = child->GetNextSibling()) {
        ForEachInTree(*child, visit);
    }
}

} // namespace

// A top-level window starts at 0,0 of its own surface, while a child's m_rect counts from its
// parent's client corner, so the sum runs up the parents. A child at (10, 5) in a top-level window
// with border 2 lands at (12, 7).
Rect WindowInternals::WindowRectInSurface(const Window& window) {
    if (!window.m_parent) {
        return {0, 0, window.m_rect.Width(), window.m_rect.Height()};
    }
    Rect parentClient = ClientRectInSurface(*window.m_parent);
    return window.m_rect.Offset(parentClient.TopLeft());
}

Rect WindowInternals::ClientRectInSurface(const Window& window) {
    Rect r = WindowRectInSurface(window);
    int b = window.GetBorderWidth();
    Rect client{r.left + b, r.top + b, r.right - b, r.bottom - b};
    // Borders wider than the window would turn the rectangle inside out: left 10, right 13 and
    // border 2 give 12 to 11. An empty rectangle at the inner corner still gives children an
    // origin to count from.
    if (client.IsEmpty()) {
        return {r.left + b, r.top + b, r.left + b, r.top + b};
    }
    return client;
}

Region WindowInternals::ShapeInSurface(const Window& window) {
    Rect r = WindowRectInSurface(window);
    Region shape(r);
    if (window.m_region) {
        // The region counts from the window's own corner, border included. It is copied because
        // Offset changes it in place, and the stored one must stay relative.
        Region own = *window.m_region;
        own.Offset(r.TopLeft());
        shape.Intersect(own);
    }
    return shape;
}

// Starts from the window's full shape and cuts away what ancestors, covering siblings and its own
// children take. The result is in surface coordinates. Other top-level windows play no part, as
// the climb ends at the window without a parent.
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
    for (const Window* w = &window; w->m_parent; w = w->m_parent) {
        const Window* parent = w->m_parent;
        visible.Intersect(ClientRectInSurface(*parent));
        // The client rectangle is already applied, so the shape needs working out only for a
        // parent with a region of its own.
        if (parent->m_region) {
            visible.Intersect(ShapeInSurface(*parent));
        }
        for (const Window* sibling : parent->m_children) {
            // m_children runs from the topmost child down, so siblings after this one lie beneath
            // it and take nothing away.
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
    // Children are cut out for both kinds of area, so a parent's drawing does not run over them.
    for (const Window* child : window.m_children) {
        if (IsShownFlag(*child)) {
            visible.Subtract(ShapeInSurface(*child));
        }
    }
    return visible;
}

// Goes down one level at a time, taking the topmost shown child whose shape holds the point. A
// point on a border stops at that window, since children lie only in the client area. The top
// window is returned even for a point outside it, so the result is not null.
Window* WindowInternals::HitTest(Window& top, Point p) {
    Window* hit = &top;
    for (;;) {
        Window* deeper = nullptr;
        if (!ClientRectInSurface(*hit).Contains(p)) {
            break;
        }
        for (Window* child : hit->m_children) {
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

// Takes an area in surface coordinates and adds to each window in the tree the part of it that
// shows there. NextToPaint later finds the windows marked here.
void WindowInternals::InvalidateSurfaceArea(Window& top, const Region& area) {
    if (area.IsEmpty() || !top.IsVisible()) {
        return;
    }
    Rect bounds = area.GetBounds();
    // Children lie inside their parent's client area, so a window outside the area's bounds rules out
    // its whole subtree.
    auto visit = [&](Window& w, auto& self) -> void {
        if (!IsShownFlag(w) || !WindowRectInSurface(w).Intersects(bounds)) {
            return;
        }
        Region client = VisibleRegion(w, CanvasArea::Client);
        client.Intersect(area);
        if (!client.IsEmpty()) {
            Rect origin = ClientRectInSurface(w);
            // Pending updates are kept in client coordinates, so they stay right when the window
            // moves. With the client corner at (12, 7), surface point (15, 9) is stored as (3, 2).
            client.Offset(Point{-origin.left, -origin.top});
            w.m_update.Add(client);
            w.m_erase = true;
        }
        if (w.GetBorderWidth() > 0) {
            Region frame = VisibleRegion(w, CanvasArea::Window);
            // Taking the client rectangle out of the visible window leaves just the visible
            // border.
            frame.Subtract(ClientRectInSurface(w));
            // The test uses the area's bounds, so a border can be marked although the exact area
            // misses it.
            if (frame.Intersects(bounds)) {
                w.m_ncPending = true;
            }
        }
        for (Window* child : w.m_children) {
            self(*child, self);
        }
    };
    // A lambda cannot name itself, so it is handed to itself to recurse.
    visit(top, visit);
}

// Parents come before their children, so a parent is painted first. Null means that no visible
// window waits.
Window* WindowInternals::NextToPaint() {
    for (Window* top : TopLevels()) {
        if (!top->IsVisible()) {
            continue;
        }
        Window* found = nullptr;
        ForEachInTree(*top, [&](Window& w) {
            // The walk cannot be stopped early; testing found first keeps the earliest match and
            // skips the remaining checks.
            if (!found && (w.m_ncPending || !w.m_update.IsEmpty()) && w.IsVisible()) {
                found = &w;
            }
        });
        if (found) {
            return found;
        }
    }
    return nullptr;
}

// Moves the focus, activating the window's top-level window first if needed. Null takes the focus
// away. Handlers run inside Send and may move the focus again or destroy windows, so the state is
// set before the messages and checked again between them.
void WindowInternals::SetFocusTo(Window* window) {
    InputState& input = GetInputState();
    Window* previous = input.focus;
    if (window == previous) {
        return;
    }
    if (window) {
        Window* top = window->GetTopLevel();
        // Tooltips and menus can take the focus without taking activation from the window they
        // serve.
        if (top && top != input.active && !(top->m_style & (WindowStyle::Tooltip | WindowStyle::Menu))) {
            SetActiveTopLevel(top);
            // Activation restores a remembered focus, which may be this very window; its messages
            // have then been sent already.
            if (input.focus == window) {
                return;
            }
            // Activation may have cleared or moved the focus, so the window that loses it is read
            // anew.
            previous = input.focus;
        }
    }
    input.focus = window;
    // The ids are taken before any message, as a handler may destroy either window.
    WindowId next = window ? window->m_id : 0;
    WindowId before = previous ? previous->m_id : 0;
    if (previous) {
        previous->Send(MessageKind::KillFocus, 0, 0, next);
    }
    if (window && Window::FromId(next) && input.focus == window) {
        window->Send(MessageKind::SetFocus, 0, 0, before);
    }
}

void WindowInternals::SetActiveTopLevel(Window* top) {
    InputState& input = GetInputState();
    Window* previous = input.active;
    if (top == previous) {
        return;
    }
    // As in SetFocusTo, ids outlast the windows and tell after each message whether one still
    // exists.
    WindowId topId = top ? top->m_id : 0;
    WindowId previousId = previous ? previous->m_id : 0;
    // Another window taking over ends every drag: the capture goes, and the focus leaves with the old
    // window, remembered so that it comes back with it.
    if (input.capture) {
        Window::ReleaseCapture();
    }
    input.active = top;
    if (previous) {
        if (input.focus && input.focus->IsDescendantOf(*previous)) {
            previous->m_lastFocus = input.focus;
            Window* lost = input.focus;
            // Cleared before the message, so the handler already sees that no window has the
            // focus.
            input.focus = nullptr;
            lost->Send(MessageKind::KillFocus, 0, 0, 0);
        }
        if (Window::FromId(previousId)) {
            previous->Send(MessageKind::Activate, 0, 0, topId);
        }
    }
    // A handler of the old window may have destroyed the new one or activated another; then this
    // change is dropped.
    if (top && Window::FromId(topId) && input.active == top) {
        top->Send(MessageKind::Activate, 1, 0, previousId);
        // If the Activate handler chose a focus itself, that choice stands. Otherwise the
        // remembered window gets it back, or the top-level window itself when there is none.
        if (input.active == top && !input.focus) {
            Window* restore = top->m_lastFocus && top->m_lastFocus->IsCreated() ? top->m_lastFocus : top;
            SetFocusTo(restore);
        }
    }
}

// For a top-level window m_rect holds the screen position. A report of the position already held
// sends no message.
void WindowInternals::OnNativeMoved(Window& window, Point screen) {
    if (window.m_rect.TopLeft() == screen) {
        return;
    }
    window.m_rect = Rect::FromSize(screen, window.m_rect.GetSize());
    window.SendMove();
}

void WindowInternals::OnNativeResized(Window& window, Size size) {
    if (window.m_rect.GetSize() == size || size.width <= 0 || size.height <= 0) {
        return;
    }
    // The rectangle and surface take the new size before the invalidation, which measures both.
    // The Size message comes last and carries the client size, not the outer one.
    window.m_rect = Rect::FromSize(window.m_rect.TopLeft(), size);
    window.m_topLevel->surface.Resize(size.width, size.height, SurfaceFill);
    InvalidateSurfaceArea(window, Region(window.m_topLevel->surface.GetBounds()));
    Rect client = window.GetClientRect();
    window.Send(MessageKind::Size, client.Width(), client.Height());
}

void WindowInternals::OnNativeMinimized(Window& window, bool minimized, bool maximized) {
    bool wasMinimized = window.m_minimized;
    window.m_minimized = minimized;
    window.m_maximized = maximized;
    // Only the step out of the minimized state asks for a full repaint; minimizing leaves the
    // pending updates alone.
    if (wasMinimized && !minimized) {
        InvalidateSurfaceArea(window, Region(window.m_topLevel->surface.GetBounds()));
    }
}

// Null for a window without top-level data of its own, so for a child pass the result of
// GetTopLevel.
Bitmap* WindowInternals::Surface(Window& window) { return window.m_topLevel ? &window.m_topLevel->surface : nullptr; }

void* WindowInternals::Native(const Window& window) { return window.m_topLevel ? window.m_topLevel->native : nullptr; }

// Reads and clears the mark in one step, so each round of MarkSurfaceDirty calls yields true once.
bool WindowInternals::TakeDirty(Window& window) {
    if (!window.m_topLevel || !window.m_topLevel->dirty) {
        return false;
    }
    window.m_topLevel->dirty = false;
    return true;
}

void MarkSurfaceDirty(Window* topLevel) {
    if (topLevel && topLevel->m_topLevel) {
        topLevel->m_topLevel->dirty = true;
    }
}

uint32_t WindowInternals::NativeId(const Window& window) { return window.m_topLevel ? window.m_topLevel->nativeId : 0; }

// Fills in where and on which bitmap to draw. On false the target is left untouched.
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
    // This is the full rectangle, covered parts included, and serves as the drawing origin; only
    // the visible region says what may be drawn on.
    target.area = area == CanvasArea::Client ? WindowInternals::ClientRectInSurface(window)
                                             : WindowInternals::WindowRectInSurface(window);
    target.visible = WindowInternals::VisibleRegion(window, area);
    // A window may reach past the surface's edge, and drawing must stay within the bitmap.
    target.visible.Intersect(surface->GetBounds());
    return true;
}

} // namespace Platform
