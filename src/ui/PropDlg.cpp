// The property panel's frame: its window in the main window's right column.
#include "ui/PropDlg.h"

#include "core/ClassInfo.h"
#include "document/Object.h"
#include "platform/Canvas.h"
#include "ui/UISkin.h"

PropDlg::PropDlg(std::vector<Object*> edited) : objects(std::move(edited)) {
    if (!objects.empty() && objects.front() != nullptr) {
        classId = objects.front()->GetClassId();
    }
}

PropDlg::PropDlg(const Props* toolRows, ClassInfo* classInfo) {
    if (toolRows != nullptr) {
        rows = *toolRows;
    }
    if (classInfo != nullptr) {
        classId = classInfo->GetClassId();
    }
}

PropDlg::~PropDlg() { Destroy(); }

bool PropDlg::Create(Platform::Window& parent) {
    const Platform::Rect client = parent.GetClientRect();
    return CreateChild(parent, {client.right - Width, client.top, client.right, client.bottom}, ChildId,
                       Platform::WindowStyle::Visible);
}

void PropDlg::SetObjects(std::vector<Object*> edited) {
    objects = std::move(edited);
    Invalidate();
}

bool PropDlg::OnEraseBackground(Platform::Canvas& canvas) {
    // The panel continues the main window's background, so that an empty panel reads as part of it.
    const Platform::Rect client = GetClientRect();
    if (const UISkin* skin = UISkin::Get()) {
        skin->FillBackground(canvas, client, ClientToScreen(Platform::Point{0, 0}));
    } else {
        canvas.FillSolid(client, 0x808080);
    }
    return true;
}
