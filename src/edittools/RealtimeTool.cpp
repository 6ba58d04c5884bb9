// The walkthrough tool.
#include "edittools/RealtimeTool.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "document/ClassIds.h"
#include "document/FileDialogs.h"
#include "document/Object.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/View.h"
#include "geometry/Matrix.h"
#include "geometry/ScalarMath.h"
#include "objects/ambient/SoundEffect.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "render/Device.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"
#include "sound/SoundSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// The camera rests this long before the device captures the still scene.
constexpr float CaptureDelay = 0.25f;
// Mouse jitter under this many pixels keeps the captured scene.
constexpr int32_t CaptureJitter = 10;
// The cursor goes back to the middle once it strays this far.
constexpr int32_t RecentreDistance = 20;
// The eye-height ray reaches this far above and below the eye.
constexpr float HeightRayReach = 1200.0f;
// A tap of plus or minus stays within this time and climbs at the steady first speed, so small
// changes of height are easy to make.
constexpr float ClimbAccelerationDelay = 0.5f;
// The hint shows fully for a second and fades out over the next three quarters.
constexpr float HintFull = 1.0f;
constexpr float HintEnd = 1.75f;

Settings* GetSettings() { return App::Get().GetSettings(); }

RealtimeTool::ClockFunction s_clock = nullptr;

float Now() { return s_clock != nullptr ? s_clock().now : App::Get().GetGameTime(); }
float FrameStep() { return s_clock != nullptr ? s_clock().step : App::Get().GetFrameStep(); }

// Read afresh on each call, so TakeScreenShot brings back the volume the settings hold at that
// moment.
int32_t SoundVolume() {
    const Settings* settings = GetSettings();
    return settings != nullptr ? settings->soundVolume : 100;
}

void SetMasterVolume(int32_t volume) {
    if (SoundSystem* sound = SoundSystem::GetCurrent()) {
        sound->SetMasterVolume(volume);
    }
}

bool DeviceCaptureIs(CaptureState state) {
    const Device* device = Device::GetCurrent();
    return device != nullptr && device->GetCaptureState() == state;
}

void CancelCapture() {
    if (Device* device = Device::GetCurrent()) {
        device->CancelCapture();
    }
}

} // namespace

// A null clock brings back the App's time. LastInputTime, FirstActiveTime and ClimbStart hold
// absolute times, and the constructor already reads the clock, so set it before the tool is made:
// a later switch would measure those times against another base.
void RealtimeTool::SetClock(ClockFunction clock) { s_clock = clock; }

ClassInfo& RealtimeTool::GetClassInfo() {
    static ClassInfoOf<RealtimeTool> s_info;
    return s_info;
}

// LastInputTime starts at the current time, so the rest that leads to a capture counts from here.
// holdsScreenSaver records that the hold was taken, and the destructor releases it on that
// condition.
RealtimeTool::RealtimeTool(int32_t index, uint32_t magic) : Tool(index, magic), LastInputTime(Now()) {
    // No screen saver and no display power saving while the user walks.
    if (Scene* scene = Scene::Get()) {
        scene->GetServices().HoldScreenSaver();
        holdsScreenSaver = true;
    }
}

// At shutdown the view and the selection are left alone, but the screen saver hold and the ambient
// sound are still given back if there is a scene.
RealtimeTool::~RealtimeTool() {
    Scene* scene = Scene::Get();
    if (!App::Get().IsShuttingDown()) {
        if (View* view = View::Get()) {
            // The saved camera is the perspective one, so it goes back before a view that started
            // in another mode returns to it.
            view->SetCamera(View::PerspectiveMode, SavedCameraEye, SavedCameraAt);
            if (SavedViewMode != View::PerspectiveMode) {
                view->SetViewMode(SavedViewMode);
            }
        }
        if (scene != nullptr) {
            scene->Select(SavedSelection);
        }
    }
    if (scene != nullptr) {
        if (holdsScreenSaver) {
            scene->GetServices().ReleaseScreenSaver();
        }
        if (!AmbientSound.IsNull()) {
            scene->StopEffects(this);
        }
    }
}

bool RealtimeTool::CameraPathPlays() {
    const Settings* settings = GetSettings();
    return settings != nullptr && settings->rtCameraEnabled;
}

void RealtimeTool::Activate() {
    Tool::Activate();
    View* view = View::Get();
    Scene* scene = Scene::Get();
    Settings* settings = GetSettings();
    if (view != nullptr) {
        // The old mode has to be read before the switch and the camera after it, since the walk
        // starts from the perspective camera.
        SavedViewMode = view->GetViewMode();
        view->SetViewMode(View::PerspectiveMode);
        const Camera& camera = view->GetCurrentCamera();
        SavedCameraEye = camera.eye;
        SavedCameraAt = camera.at;
        SavedEye = camera.eye;
        // A first guess that takes the ground to be at 0. The Move of the first Update casts its
        // ray around this height and sets the real one.
        SavedEye.y = settings != nullptr ? settings->rtViewWalkHeight : 60.0f;
        if (scene != nullptr && scene->GetTerrain() != nullptr) {
            const Vec3 size = scene->GetTerrain()->GetBounds().GetSize();
            // The walk starts at least a tenth of the terrain's size inside its edges, even if the
            // camera stood far outside. With a side of 2688 units, x ends up between 268.8 and
            // 2419.2. Move allows the wider walkable box later.
            SavedEye.x = std::clamp(SavedEye.x, 0.1f * size.x, 0.9f * size.x);
            SavedEye.z = std::clamp(SavedEye.z, 0.1f * size.z, 0.9f * size.z);
        }
        const Vec3 direction = camera.at - camera.eye;
        Yaw = FacingAngle(direction);
        Pitch = PitchAngle(direction);
    }
    if (scene != nullptr) {
        scene->GetSelection(SavedSelection, true);
        scene->DeselectAll();
    }
    HelpImage = ::GetTexture(HelpTexture, true);
    HintImage = ::GetTexture(HintTexture, true);
    // INT_MAX marks that no mouse position is known yet: the first OnMouseMove just records its
    // point, as a difference from this value would spin the view.
    MousePos = {INT_MAX, INT_MAX};
    const int32_t volume = SoundVolume();
    const std::string ambient = settings != nullptr ? settings->GetAmbientSound(true) : std::string();
    // The effect is added under this tool, which is how StopEffects in the destructor finds it. A
    // non-null AmbientSound is the sign that one was started; at volume 0 none is created.
    if (scene != nullptr && volume > 0 && !ambient.empty()) {
        if (auto* effect = static_cast<SoundEffect*>(App::Get().CreateControl(ClassIds::SoundEffect))) {
            effect->Play(ambient, volume, 0.0f, true);
            scene->AddEffect(effect, this);
            AmbientSound = effect->GetHandle();
        }
    }
}

void RealtimeTool::Update() {
    if (CameraPathPlays()) {
        // The path moves the camera, so a kept still image would no longer match the view.
        CancelCapture();
        return;
    }
    ToolWindow& window = GetWindow();
    float forward = 0.0f;
    float side = 0.0f;
    float climb = 0.0f;
    // A later test wins: the letters over the arrows, S over W, D over A, minus over plus and the
    // mouse button over every other forward or back key.
    if (window.IsKeyDownNow(Platform::Key::Up)) {
        forward = 1.0f;
    }
    if (window.IsKeyDownNow(Platform::Key::Down)) {
        forward = -1.0f;
    }
    if (window.IsKeyDownNow(Platform::Key::KeypadAdd)) {
        climb = 1.0f;
    }
    if (window.IsKeyDownNow(Platform::Key::KeypadSubtract)) {
        climb = -1.0f;
    }
    if (window.IsKeyDownNow(Platform::Key::Left)) {
        side = -1.0f;
    }
    if (window.IsKeyDownNow(Platform::Key::Right)) {
        side = 1.0f;
    }
    if (window.IsKeyDownNow('W')) {
        forward = 1.0f;
    }
    if (window.IsKeyDownNow('S')) {
        forward = -1.0f;
    }
    if (window.IsKeyDownNow('A')) {
        side = -1.0f;
    }
    if (window.IsKeyDownNow('D')) {
        side = 1.0f;
    }
    if (window.IsKeyDownNow(Platform::Key::LeftButton)) {
        forward = 1.0f;
    }

    const float now = Now();
    // FirstActiveTime is 0 until the first Update or mouse turn. A first Update therefore goes on
    // to Move even with no key down, which sets the eye at its height over the ground and starts
    // the hint's clock.
    if (forward == 0.0f && side == 0.0f && climb == 0.0f && FirstActiveTime != 0.0f) {
        // The camera rests: let the device keep the still scene and redraw only what moves. Not while the
        // start hint fades: the kept scene would hold it at one alpha, or without it.
        if (DeviceCaptureIs(CaptureState::None) && now - LastInputTime > CaptureDelay && !IsHintShowing(now)) {
            if (Settings* settings = GetSettings()) {
                settings->viewFlags &= ~ViewFlagInteractiveDrag;
            }
            if (Device* device = Device::GetCurrent()) {
                device->CaptureBuffers();
            }
        }
        // A rest ends the climb, so the next one begins at the first speed again.
        ClimbSpeed = StartClimbSpeed;
        ClimbStart = 0.0f;
        return;
    }
    LastInputTime = now;
    if (FirstActiveTime == 0.0f) {
        FirstActiveTime = now;
    }
    CancelCapture();

    if (climb != 0.0f) {
        const float step = FrameStep();
        // A ClimbStart of 0 means that no climb is under way. Past the half second the speed grows
        // by 360 per second: after holding the key for one second it is about 48 + 360 * 0.5 = 228
        // units per second.
        if (ClimbStart == 0.0f) {
            ClimbStart = now;
            ClimbSpeed = StartClimbSpeed;
        } else if (now - ClimbStart > ClimbAccelerationDelay) {
            ClimbSpeed += step * ClimbAcceleration;
        }
        // The climb changes the walk height in the settings, and Move then sets the eye to the
        // ground height plus this value. The next Activate reads the same setting, so a new walk
        // starts at the height last used.
        if (Settings* settings = GetSettings()) {
            const View* view = View::Get();
            const float lowest = 2.0f * (view != nullptr ? view->GetMinEyeClearance() : View::MinEyeClearance);
            const float highest = view != nullptr ? view->GetMaxPerspectiveDistance() : 1800.0f;
            settings->rtViewWalkHeight =
                std::clamp(settings->rtViewWalkHeight + step * ClimbSpeed * climb, lowest, highest);
        }
    }
    Move(Vec3(side, climb, forward));
}

// A zero vector is valid: OnMouseMove passes one to turn the camera on the spot. The step turns
// with the yaw alone, so looking up or down neither slows the walk nor lifts the eye.
void RealtimeTool::Move(const Vec3& v) {
    const float step = FrameStep();
    SavedEye += v.TransformDirection(Matrix::RotationY(Yaw)) * (step * WalkSpeed);

    const Settings* settings = GetSettings();
    const float walkHeight = settings != nullptr ? settings->rtViewWalkHeight : 60.0f;
    // The ray runs straight down through the eye's new x and z. The filter turns away objects
    // other than decks, deck stairs and ponds, so the user passes through those instead of being
    // lifted onto them.
    RayQuery query(SavedEye + Vec3(0, HeightRayReach, 0), SavedEye - Vec3(0, HeightRayReach, 0),
                   RayQueryFlags::Terrain | RayQueryFlags::Objects | RayQueryFlags::Water,
                   [](RayQuery&, Object* object) {
                       return object->IsKindOf(ClassIds::Deck) || object->IsKindOf(ClassIds::DeckStairs) ||
                              object->IsKindOf(ClassIds::Pond);
                   });
    if (Scene* scene = Scene::Get()) {
        scene->RayPick(query);
    }
    // Replaces whatever height v added above. A hit at 30 with a walk height of 60 puts the eye at
    // 90; without a hit the ground counts as 0.
    SavedEye.y = query.HasHit() ? query.hitPoint.y + walkHeight : walkHeight;

    SavedEye.x = std::clamp(SavedEye.x, WalkMin, WalkMax);
    SavedEye.y = std::clamp(SavedEye.y, WalkMin, -WalkMin);
    SavedEye.z = std::clamp(SavedEye.z, WalkMin, WalkMax);

    View* view = View::Get();
    if (view == nullptr) {
        return;
    }
    view->SetEye(SavedEye, false);
    // Pitch goes in before yaw, so that looking up or down tilts about the viewer's own side axis
    // at any yaw. The point 10 units ahead just gives the direction.
    Matrix turn = Matrix::RotationX(Pitch);
    turn = turn * Matrix::RotationY(Yaw);
    view->SetAt(SavedEye + Vec3(0, 0, 10).TransformDirection(turn), true);
}

bool RealtimeTool::OnMouseMove(const CursorPoint* point) {
    if (CameraPathPlays()) {
        return true;
    }
    const CursorPoint p = *point;
    if (MousePos.x == INT_MAX) {
        MousePos = p;
        return true;
    }
    if (p.x == MousePos.x && p.y == MousePos.y) {
        return true;
    }
    const float now = Now();
    if (FirstActiveTime == 0.0f) {
        FirstActiveTime = now;
    }
    const int32_t dx = p.x - MousePos.x;
    const int32_t dy = p.y - MousePos.y;
    // MousePos is left as it was here, so small moves add up: 4 pixels and then 7 more make 11,
    // which passes the limit and turns the view by all 11. If it were updated, a slow turn would
    // never end the capture.
    if (DeviceCaptureIs(CaptureState::Captured) && std::abs(dx) < CaptureJitter && std::abs(dy) < CaptureJitter) {
        return true;
    }
    CancelCapture();

    const Settings* settings = GetSettings();
    const float fx = settings != nullptr ? settings->rtViewFactors[0] : 0.005f;
    float fy = settings != nullptr ? settings->rtViewFactors[1] : 0.005f;
    if (settings != nullptr && settings->IsRTViewInverted()) {
        fy = -fy;
    }
    // The yaw wraps, so the user can turn without end, while the pitch stops short of straight up
    // and down, where the view would tip over. With a factor of 0.005, 20 pixels turn by 0.1
    // radians, about 5.7 degrees.
    Yaw = WrapAnglePi(Yaw + static_cast<float>(dx) * fx);
    Pitch = std::clamp(WrapAnglePi(Pitch + static_cast<float>(dy) * fy), -MaxPitch, MaxPitch);

    // The cursor goes back to the middle before it reaches an edge, so that the user can turn on and on.
    const Rect viewport = GetWindow().GetDeviceViewport();
    const CursorPoint centre{(viewport.left + viewport.right) / 2, (viewport.top + viewport.bottom) / 2};
    if (std::abs(p.x - centre.x) > RecentreDistance || std::abs(p.y - centre.y) > RecentreDistance) {
        // MousePos takes the centre too, so the mouse move caused by this jump shows no difference
        // and is dropped at the top instead of turning the view back.
        GetWindow().SetCursorPos(centre);
        MousePos = centre;
    } else {
        MousePos = p;
    }
    LastInputTime = now;
    Move(Vec3(0, 0, 0));
    return true;
}

bool RealtimeTool::OnKeyDown(int32_t key) {
    Scene* scene = Scene::Get();
    if (key == Platform::Key::Escape) {
        if (scene != nullptr) {
            if (scene->IsRecordingMovie()) {
                scene->AbortMovie();
            }
            scene->StopRealtime();
        }
    } else if (key == Platform::Key::F1) {
        if (Settings* settings = GetSettings()) {
            settings->walkthroughHelp = !settings->walkthroughHelp;
        }
    } else if (key == Platform::Key::F1 + 4) {
        // The function keys have consecutive codes, so F1 + 4 is F5.
        TakeScreenShot();
    }
    return true;
}

void RealtimeTool::TakeScreenShot() {
    SetMasterVolume(0);
    CancelCapture();
    Device* device = Device::GetCurrent();
    const bool wasFullscreen = device != nullptr && device->IsFullscreen();
    if (wasFullscreen) {
        device->SetFullscreen(false);
    }
    // The dialog needs the cursor that the walkthrough hides.
    Platform::ShowCursor(true);
    std::string path;
    if (!ScreenshotDialog(path)) {
        path.clear();
    }
    Platform::ShowCursor(false);
    if (wasFullscreen) {
        device->SetFullscreen(true);
        App::Get().Render();
    }
    if (device != nullptr) {
        // The request comes after the return to full screen and its extra frame, and before the
        // Render below, whose frame is the one to be written.
        device->RequestScreenshot(path);
    }
    App::Get().Render();
    // A failure can be known only once that frame has been rendered. A cancelled dialog left the
    // path empty, so there is nothing to report.
    const std::string failure = device != nullptr && !path.empty() ? device->TakeScreenshotFailure() : std::string();
    if (!failure.empty()) {
        // Told like the question before it: in a window, with the cursor.
        if (wasFullscreen) {
            device->SetFullscreen(false);
        }
        Platform::ShowCursor(true);
        App::Get().ErrorBox(StringId::ErrorWriting, path.c_str(), failure);
        Platform::ShowCursor(false);
        if (wasFullscreen) {
            device->SetFullscreen(true);
            App::Get().Render();
        }
    }
    // The mouse has wandered in the dialog; putting it back where the tool last saw it keeps that
    // from turning the view.
    if (MousePos.x != INT_MAX) {
        GetWindow().SetCursorPos(MousePos);
    }
    SetMasterVolume(SoundVolume());
}

// HintPending alone does not answer this, since the end of the fade does not clear it. Before the
// first activity the hint counts as showing.
bool RealtimeTool::IsHintShowing(float now) const {
    const Settings* settings = GetSettings();
    if (!HintPending || (settings != nullptr && settings->walkthroughHelp)) {
        return false;
    }
    return FirstActiveTime == 0.0f || now - FirstActiveTime < HintEnd;
}

void RealtimeTool::Render(RenderContext* context) {
    const Scene* scene = Scene::Get();
    if (context == nullptr || CameraPathPlays() || (scene != nullptr && scene->IsRecordingMovie())) {
        return;
    }
    const Settings* settings = GetSettings();
    if (settings != nullptr && settings->walkthroughHelp) {
        if (Texture* help = HelpImage.Get()) {
            const int32_t w = help->GetWidth();
            const int32_t h = help->GetHeight();
            context->DrawTexturedQuad(help, {0, 0, w, h}, {10, 10, 10 + w, 10 + h}, ShaderRow::Sprite2D, 0xFFFFFFFF);
        }
        // Opening the help retires the hint for good: closing the help again does not bring it
        // back.
        HintPending = false;
        return;
    }
    if (!HintPending) {
        return;
    }
    Texture* hint = HintImage.Get();
    // Until the first activity t stays 0 and the hint is fully visible.
    const float t = FirstActiveTime != 0.0f ? Now() - FirstActiveTime : 0.0f;
    if (hint == nullptr || t >= HintEnd) {
        return;
    }
    float alpha = 1.0f;
    if (t > HintFull) {
        // Falls evenly from 1 to 0: at 1.375 seconds it is 1 - 0.375 / 0.75 = 0.5.
        alpha = 1.0f - (t - HintFull) / (HintEnd - HintFull);
    }
    const Rect viewport = GetWindow().GetDeviceViewport();
    const int32_t w = hint->GetWidth();
    const int32_t h = hint->GetHeight();
    const int32_t left = (viewport.left + viewport.right - w) / 2;
    const int32_t top = (viewport.top + viewport.bottom - h) / 2;
    // The alpha becomes the top byte over white: 0.5 gives 127.5, rounded to 128, and so the
    // colour 0x80FFFFFF.
    const uint32_t a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    context->DrawTexturedQuad(hint, {0, 0, w, h}, {left, top, left + w, top + h}, ShaderRow::Sprite2D,
                              (a << 24) | 0x00FFFFFFu);
}
