// The viewport window: the render device, input forwarding, rendering on request and lost-device checks.
#include "ui/Viewport.h"

#include "core/App.h"
#include "core/Control.h"
#include "document/Scene.h"
#include "document/SceneObjectList.h"
#include "document/View.h"
#include "platform/window/Canvas.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "render/Device.h"
#include "render/DeviceChoice.h"
#include "render/DeviceHooks.h"
#include "render/Model.h"
#include "render/RenderContext.h"
#include "sound/SoundSystem.h"
#include "ui/ArtPreviews.h"
#include "ui/RealtimeWin.h"

#include <algorithm>

namespace {

// The tools need a client area to work in even while the window is tiny or hidden.
constexpr int MinClientSize = 8;
constexpr int32_t PagePerNotch = -1;
constexpr int32_t StepsPerPage = 10;
// A view that has drawn nothing for this long lets its device give back what it keeps for the next frames;
// the view drawn again a moment later, or every frame while it moves, keeps it.
constexpr uint32_t IdleRoomMs = 2000;

CursorPoint ToCursorPoint(Platform::Point point) { return {point.x, point.y}; }

} // namespace

int32_t WheelSteps(int32_t scrollLines, int32_t delta) {
    const int32_t notchDelta = static_cast<int16_t>(delta);
    if (scrollLines == PagePerNotch) {
        return notchDelta < 0 ? -StepsPerPage : (notchDelta > 0 ? StepsPerPage : 0);
    }
    return scrollLines * notchDelta / Platform::WheelDelta;
}

// The View's side of the viewport: the ViewWindow interface over the window, its device and the main
// window link.
class Viewport::ViewLink final : public ViewWindow {
public:
    explicit ViewLink(Viewport& owner) : viewport(owner) {}

    bool HasDevice() const override { return viewport.device != nullptr; }
    ::Rect GetClientRect() const override {
        const Platform::Rect r = viewport.GetClientRectAtLeast8();
        return {r.left, r.top, r.right, r.bottom};
    }
    ::Rect GetDeviceViewport() const override {
        return viewport.device != nullptr ? viewport.device->GetViewportRect() : GetClientRect();
    }
    CursorPoint WrapCursor(const CursorPoint& point) override {
        CursorPoint moved = point;
        return viewport.WrapCursor(moved);
    }
    void SetRedraw() override { viewport.redrawRequested = true; }
    void RenderView(const Transform& viewTransform, const Matrix& projection) override {
        viewport.RenderView(viewTransform, projection);
    }
    void OnDeviceCheck() override { viewport.OnDeviceCheck(); }
    bool IsSizingOrMoving() const override { return viewport.IsSizingOrMoving(); }
    void RequestScreenshot(const std::string& path) override {
        if (viewport.device != nullptr) {
            viewport.device->RequestScreenshot(path);
        }
    }
    void SelectViewTab(int32_t commandId) override {
        if (viewport.mainWindow != nullptr) {
            viewport.mainWindow->SelectViewTab(commandId);
        }
    }
    void UpdateUI() override {
        if (viewport.mainWindow != nullptr) {
            viewport.mainWindow->UpdateUI();
        }
    }
    // The ears follow the camera.
    void SetListener(const Vec3& position, const Vec3& forward, const Vec3& top) override {
        if (SoundSystem* sound = SoundSystem::GetCurrent()) {
            sound->SetListener(position, forward, top);
        }
    }
    // The main window asks for the walkthrough's settings; without one nothing is confirmed.
    bool ShowRealtimeSettings() override {
        return viewport.mainWindow != nullptr && viewport.mainWindow->ShowRealtimeSettings();
    }

private:
    Viewport& viewport;
};

Viewport::Viewport(Platform::Window& parent, const Platform::Rect& rect, const DeviceFactories& factories,
                   std::unique_ptr<Device>& deviceOwner)
    : viewLink(std::make_unique<ViewLink>(*this)) {
    using namespace Platform::WindowStyle;
    if (!CreateChild(parent, rect, 0, Visible | AcceptFiles)) {
        App::Get().FatalError("Error creating viewport window");
        return;
    }
    realtimeWindow = std::make_unique<RealtimeWin>();
    realtimeWindow->Create(&parent);
    App::Get().Log("Viewport: Creating device");
    CreateDevice(factories, deviceOwner);
    // The arrow shows until a tool asks for its own cursor, the document not being there yet.
    cursor = App::Get().GetCursor(0);
    if (cursor == nullptr) {
        cursor = Platform::Cursor::GetSystem(Platform::SystemCursor::Arrow);
    }
}

Viewport::~Viewport() = default;

ViewWindow& Viewport::GetViewWindow() { return *viewLink; }

void Viewport::CreateDevice(const DeviceFactories& factories, std::unique_ptr<Device>& deviceOwner) {
    DeviceHooks hooks;
    hooks.renderFrame = [] { App::Get().Render(); };
    // Off-screen renders (the art previews, the camera picture) see through the perspective camera with
    // the View's clip range at the time.
    hooks.viewProjection = [] {
        ViewProjection projection;
        if (const View* view = View::Get()) {
            projection.fieldOfView = view->GetCamera(View::PerspectiveMode).fov;
            projection.nearDistance = view->GetNearClip();
            projection.farDistance = view->GetFarClip();
        }
        return projection;
    };
    hooks.drawOffscreen = [](RenderContext& context, Model* model) {
        if (model != nullptr) {
            DrawModelPreview(context, *model);
            return;
        }
        // The scene's objects alone, through the picture's own camera: the active controls would bring the
        // View, whose render draws the main view into the picture's target and shows it in the window.
        if (Scene* current = Scene::Get()) {
            current->GetObjectList().RenderAll(&context);
        }
    };
    hooks.frameTimes = [this](FrameTimes& times) {
        const App& app = App::Get();
        if (!app.GetSwitches().fps || !IsRealtime() || app.GetFixedStep() != 0.0f) {
            return false;
        }
        // The devices divide by the frame count; the averages are whole milliseconds.
        const App::FrameStatistics& stats = app.GetFrameStatistics();
        times.frames = static_cast<int32_t>(stats.frames);
        if (stats.frames != 0) {
            times.updateMs = double(stats.updateMs / stats.frames) * stats.frames;
            times.renderMs = double(stats.renderMs / stats.frames) * stats.frames;
        }
        return true;
    };
    DeviceMakers makers;
    if (factories.hardware) {
        makers.hardware = [&factories, hooks] { return factories.hardware(hooks); };
    }
    if (factories.software) {
        makers.software = [&factories, hooks] { return factories.software(hooks); };
    }
    deviceOwner = CreateRenderDevice(makers, App::Get().GetSwitches().software, this, realtimeWindow.get());
    device = deviceOwner.get();
    if (device != nullptr) {
        device->SetSizeMoveQuery([this] { return IsSizingOrMoving(); });
    }
}

void Viewport::SetScene(Control* sceneControl, ViewDocument* viewDocument) {
    scene = sceneControl;
    document = viewDocument;
    redrawRequested = true;
}

bool Viewport::IsRealtime() const { return document != nullptr && document->IsRealtime(); }

bool Viewport::RenderIfDirty() {
    if (!IsCreated() || device == nullptr) {
        return false;
    }
    Platform::Rect update;
    if (GetUpdateRect(update)) {
        redrawRequested = true;
    }
    App& app = App::Get();
    const int32_t frame = app.GetFrameCounter();
    if (!redrawRequested || frame == lastRenderedFrame || device->IsLost()) {
        if (roomKept && app.GetCurrentTime() - lastRenderTime >= IdleRoomMs) {
            device->ReleaseIdleRoom();
            roomKept = false;
        }
        return false;
    }
    lastRenderedFrame = frame;
    app.Render();
    redrawRequested = false;
    lastRenderTime = app.GetCurrentTime();
    roomKept = true;
    return true;
}

void Viewport::RenderView(const Transform& viewTransform, const Matrix& projection) {
    if (device == nullptr || !device->BeginScene()) {
        return;
    }
    RenderContext context(viewTransform, projection);
    if (!device->IsLost() && scene != nullptr) {
        scene->Render(&context);
    }
    device->EndScene(context);
    device->Present();
    // A movie being recorded takes the frame just shown, and ends the walkthrough after its last.
    if (Scene* current = Scene::Get(); current != nullptr && scene != nullptr) {
        current->CheckMovieFinished();
    }
}

void Viewport::ShowWaitingPaints() {
    // Making the device again and drawing a frame can take a while (an OpenGL that draws on the processor
    // compiles its effects again): what else of the window waits to be painted, its bars after the desktop
    // has sized it, is on the screen first.
    if (Platform::Window* top = GetTopLevel(); top != nullptr && top != this) {
        top->UpdateTree();
        top->Present();
    }
}

void Viewport::OnDeviceCheck() {
    if (device == nullptr) {
        return;
    }
    if (device->IsLost()) {
        ShowWaitingPaints();
    }
    device->CheckLostDevice();
    if (device->IsFullscreen() && device->IsLost()) {
        App::Get().Log("Viewport: lost device detected. Minimizing app");
        device->SetFullscreen(false);
    }
}

Platform::Rect Viewport::GetClientRectAtLeast8() const {
    Platform::Rect rect = GetClientRect();
    rect.right = std::max(rect.right, MinClientSize);
    rect.bottom = std::max(rect.bottom, MinClientSize);
    return rect;
}

CursorPoint Viewport::GetCursorPos() const { return ToCursorPoint(ScreenToClient(Platform::GetCursorPos())); }

void Viewport::SetCursorPos(const CursorPoint& point) {
    Platform::SetCursorPos(ClientToScreen(Platform::Point{point.x, point.y}));
}

CursorPoint Viewport::WrapCursor(CursorPoint& point) {
    const Platform::Rect screen = GetWindowRect();
    if (screen.IsEmpty()) {
        return {};
    }
    // The window's last pixels, which the cursor reaches, are the edges it wraps to.
    const Platform::Rect edges{screen.left, screen.top, screen.right - 1, screen.bottom - 1};
    const Platform::Point before = ClientToScreen(Platform::Point{point.x, point.y});
    const Platform::Point moved = Platform::WrapCursorInView(before, edges, true, true);
    point = ToCursorPoint(ScreenToClient(before + moved));
    return {moved.x, moved.y};
}

const Platform::Cursor* Viewport::SetToolCursor(const Platform::Cursor* toolCursor) {
    if (scene == nullptr) {
        return nullptr;
    }
    if (IsRealtime()) {
        cursor = nullptr;
        Platform::ShowCursor(false);
        return nullptr;
    }
    // The walkthrough hid the cursor; the first tool after it shows it again.
    if (!Platform::IsCursorShown()) {
        Platform::ShowCursor(true);
    }
    cursor = toolCursor;
    const CursorPoint at = GetCursorPos();
    if (GetClientRectAtLeast8().Contains(Platform::Point{at.x, at.y})) {
        return Platform::SetCursor(cursor);
    }
    return nullptr;
}

void Viewport::OnLButtonDown(const Platform::MouseEvent& event) {
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnLButtonDown(&point);
}
void Viewport::OnLButtonUp(const Platform::MouseEvent& event) {
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnLButtonUp(&point);
}
void Viewport::OnMButtonDown(const Platform::MouseEvent& event) {
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnMButtonDown(&point);
}
void Viewport::OnMButtonUp(const Platform::MouseEvent& event) {
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnMButtonUp(&point);
}
void Viewport::OnRButtonDown(const Platform::MouseEvent& event) {
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnRButtonDown(&point);
}
void Viewport::OnRButtonUp(const Platform::MouseEvent& event) {
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnRButtonUp(&point);
}

void Viewport::OnMouseMove(const Platform::MouseEvent& event) {
    // In full screen the walkthrough's own window takes the input.
    if (device != nullptr && device->IsFullscreen()) {
        return;
    }
    // The keys follow the mouse into the view, within the active window: a move over the window of a
    // program the user has left (a minimised one, or one behind another program) leaves the activation
    // where the desktop put it.
    if (GetFocus() != this && GetTopLevel() == Platform::Window::GetActive()) {
        SetFocus();
    }
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnMouseMove(&point);
}

bool Viewport::OnMouseWheel(int32_t delta, const Platform::MouseEvent&) {
    const int32_t steps = WheelSteps(Platform::GetWheelScrollLines(), delta);
    if (steps != 0) {
        App::Get().OnMouseWheel(steps);
    }
    return true;
}

void Viewport::OnKeyDown(const Platform::KeyEvent& event) { App::Get().OnKeyDown(event.key); }
void Viewport::OnKeyUp(const Platform::KeyEvent& event) { App::Get().OnKeyUp(event.key); }

void Viewport::OnSize(Platform::Size) {
    App::Get().Log("Viewport resized");
    // The device is made again at the new size by the next device check; no device was lost.
    if (device != nullptr) {
        device->RequestReset();
    }
}

bool Viewport::OnEraseBackground(Platform::Canvas&) {
    // The device paints every pixel; only during the main window's sizing loop, when the device does not
    // draw, is the background left to be erased.
    return !IsSizingOrMoving();
}

void Viewport::OnPaint(Platform::Canvas&) {
    if (device != nullptr && !device->IsLost() && scene != nullptr && !IsRealtime()) {
        ShowWaitingPaints();
        App::Get().Render();
    }
}

bool Viewport::OnSetCursor(Platform::WindowId) {
    if (IsRealtime()) {
        cursor = nullptr;
    }
    Platform::SetCursor(cursor);
    return true;
}

void Viewport::OnDropFiles(const std::vector<std::string>& paths) {
    if (paths.empty() || scene == nullptr || IsRealtime() || mainWindow == nullptr) {
        return;
    }
    mainWindow->OpenDroppedFile(paths.front());
}

void Viewport::OnClose() {
    // Closing the view closes the program through the main window, which asks about unsaved changes.
    if (Platform::Window* top = GetTopLevel(); top != nullptr && top != this) {
        top->Post(Platform::MessageKind::Close);
    }
}
