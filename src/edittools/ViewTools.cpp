// The pan, zoom and orbit tools.
#include "edittools/ViewTools.h"

#include "document/View.h"

bool ViewTool::OnLButtonDown(const CursorPoint* point) {
    MousePos = *point;
    if (CameraDrag != CameraDragKind::None) {
        return true;
    }
    if (CanDrag()) {
        BeginCapture();
        SaveCamera();
    }
    return true;
}

bool ViewTool::OnLButtonUp(const CursorPoint* point) { return ReleaseLeftDrag(point) != LeftRelease::NoCapture; }

bool ViewTool::OnMouseMove(const CursorPoint* point) {
    // The middle and right button drags keep working, and a drag of theirs is not also the tool's.
    if (Tool::OnMouseMove(point) || CameraDrag != CameraDragKind::None) {
        return true;
    }
    if (!Captured) {
        return false;
    }
    Drag(*point);
    return true;
}

bool ViewTool::OnMouseWheel(int32_t lines) { return !Captured && Tool::OnMouseWheel(lines); }

// The class-infos register when first asked for, so only a program that registers the tools has them.
ClassInfo& PanTool::GetClassInfo() {
    static ClassInfoOf<PanTool> s_info;
    return s_info;
}
ClassInfo& ZoomTool::GetClassInfo() {
    static ClassInfoOf<ZoomTool> s_info;
    return s_info;
}
ClassInfo& OrbitTool::GetClassInfo() {
    static ClassInfoOf<OrbitTool> s_info;
    return s_info;
}

void PanTool::Drag(const CursorPoint& point) {
    if (View* view = View::Get()) {
        view->PanByDrag(point, DragStart, SavedEye, SavedAt);
    }
}

void ZoomTool::Drag(const CursorPoint& point) {
    if (View* view = View::Get()) {
        view->ZoomByDrag(point, DragStart, SavedEye);
    }
}

bool OrbitTool::CanDrag() const {
    const View* view = View::Get();
    return view != nullptr && !view->IsTopDown();
}

void OrbitTool::Drag(const CursorPoint& point) {
    if (View* view = View::Get()) {
        view->OrbitByDrag(point, DragStart, SavedEye);
    }
}
