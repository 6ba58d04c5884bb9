// The main window: creation of the View and its viewport, layout, the skinned background, activation,
// the sizing loop and the stored placement.
#include "app/AppWin.h"

#include "app/WindowPlacement.h"
#include "app/core/ClassIds.h"
#include "app/core/SettingsBackend.h"
#include "app/core/StringTable.h"
#include "app/document/View.h"
#include "platform/Canvas.h"
#include "ui/UISkin.h"

namespace {

AppWin* s_mainWindow = nullptr;

} // namespace

AppWin::AppWin(std::unique_ptr<Device>& owner) : deviceOwner(owner) {
    s_mainWindow = this;
}

AppWin::~AppWin() {
    Destroy();
    if (s_mainWindow == this) {
        s_mainWindow = nullptr;
    }
}

AppWin* AppWin::Get() { return s_mainWindow; }

bool AppWin::CreateFrame() {
    using namespace Platform::WindowStyle;
    const Platform::Rect screen = Platform::GetScreenRect();
    const char* caption = LoadString(CaptionString);
    if (!CreateTopLevel(nullptr, screen, Caption | Resizable, caption != nullptr ? caption : "")) {
        return false;
    }
    SetMinimumSize({MinimumSize, MinimumSize});
    return view != nullptr;
}

bool AppWin::OnCreate() {
    // The View's engine part is made through the class registry, like every engine object; the viewport
    // it looks through is this window's child and makes the render device.
    view = static_cast<View*>(App::Get().CreateControl(ClassIds::View));
    if (view == nullptr) {
        App::Get().FatalError("Error creating view");
        return false;
    }
    viewport = std::make_unique<Viewport>(*this, Platform::Rect{0, 0, 32, 32}, deviceOwner);
    viewport->SetMainWindowLink(this);
    view->SetWindow(&viewport->GetViewWindow());
    return true;
}

void AppWin::OnDestroy() {
    if (view != nullptr) {
        view->SetWindow(nullptr);
    }
    viewport.reset();
}

void AppWin::ShowAtStoredPlacement() {
    std::vector<uint8_t> bytes;
    std::optional<WindowPlacementRecord> record;
    if (App::Get().GetSettingsBackend().GetBinary(SettingsScope::User, UserSettingsKey, WindowPlacementValue, bytes)) {
        record = ReadWindowPlacement(bytes);
    }
    if (record) {
        ApplyWindowPlacement(*this, *record);
    } else {
        Show(Platform::ShowMode::Maximize);
    }
    Update();
}

void AppWin::Layout() {
    // The bars and the property panel take their bands from this rectangle once they exist; what is
    // left, inside the gap, is the view's.
    Platform::Rect r = GetClientRect();
    r.bottom -= PanelGap;
    Platform::Rect target{r.left + PanelGap, r.top + PanelGap, r.right - PanelGap, r.bottom};
    if (target.right < target.left) {
        target.right = target.left;
    }
    if (target.bottom < target.top) {
        target.bottom = target.top;
    }
    if (target == viewRect) {
        return;
    }
    viewRect = target;
    if (viewport != nullptr) {
        viewport->Move(viewRect);
    }
    backgroundStale = true;
    Invalidate();
}

void AppWin::UpdateUI() {
    // The title, menus and tool buttons follow the document once the bars exist.
}

bool AppWin::CanRunFrame() const { return IsCreated() && !IsMinimized() && App::Get().IsAppActive(); }

bool AppWin::RenderIfDirty() { return viewport != nullptr && viewport->RenderIfDirty(); }

void AppWin::OnSize(Platform::Size) {
    backgroundStale = true;
    Layout();
}

void AppWin::PaintBackground() {
    const Platform::Rect client = GetClientRect();
    background.Resize(std::max(client.Width(), 1), std::max(client.Height(), 1));
    Platform::Canvas canvas(background);
    const Platform::Point origin = ClientToScreen(Platform::Point{0, 0});
    if (const UISkin* skin = UISkin::Get()) {
        skin->FillBackground(canvas, client, origin);
        if (!movingOrSizing) {
            const Platform::Rect frame{viewRect.left - PanelGap, viewRect.top - PanelGap, viewRect.right + PanelGap,
                                       viewRect.bottom + PanelGap};
            skin->DrawPanelFrame(canvas, frame, origin + frame.TopLeft(), FrameKind::Whole);
        }
    } else {
        canvas.FillSolid(client, 0x808080);
    }
    backgroundStale = false;
}

bool AppWin::OnEraseBackground(Platform::Canvas& canvas) {
    if (backgroundStale || background.Width() != GetClientRect().Width() ||
        background.Height() != GetClientRect().Height()) {
        PaintBackground();
    }
    canvas.Copy({0, 0}, background, {0, 0, background.Width(), background.Height()});
    return true;
}

void AppWin::OnActivate(bool active, Platform::WindowId) { App::Get().SetAppActive(active); }

void AppWin::OnSetFocus(Platform::WindowId) {
    if (viewport != nullptr) {
        viewport->SetFocus();
    }
}

void AppWin::OnEnterSizeMove() { movingOrSizing = true; }

void AppWin::EndSizeMove() {
    if (!movingOrSizing) {
        return;
    }
    movingOrSizing = false;
    backgroundStale = true;
    if (viewport != nullptr) {
        viewport->redrawRequested = true;
    }
    Invalidate();
}

void AppWin::OnExitSizeMove() { EndSizeMove(); }

void AppWin::OnCaptureChanged(Platform::WindowId holder) {
    if (holder != GetId()) {
        EndSizeMove();
    }
}

void AppWin::OnClose() {
    // The placement of a minimised window would bring the program back as an icon.
    if (!IsMinimized()) {
        App::Get().GetSettingsBackend().SetBinary(SettingsScope::User, UserSettingsKey, WindowPlacementValue,
                                                  WriteWindowPlacement(GetWindowPlacement(*this)));
    }
    Destroy();
    Platform::PostQuit(0);
}

void AppWin::OnSystemCommand(Platform::SystemCommand command) {
    if (command == Platform::SystemCommand::ScreenSave && viewport != nullptr && viewport->IsRealtime()) {
        return;
    }
    Window::OnSystemCommand(command);
}
