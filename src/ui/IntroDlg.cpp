// The welcome screen.
#include "ui/IntroDlg.h"

#include "core/App.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/Website.h"
#include "geometry/Random.h"
#include "platform/desktop/Shell.h"
#include "platform/ResourceIds.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"
#include "ui/UIClock.h"
#include "ui/UIHost.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int CheckMarkSize = 16;
// The first step has no earlier tick to measure from, so it counts as a tenth of a second.
constexpr float FirstFrameTime = 0.1f;
// Caps the step after a stall: a drop falling at 100 pixels per second moves 50 pixels after a 3
// second pause, not 300.
constexpr float LongestFrameTime = 0.5f;

} // namespace

// The row order is also the index into highlights, so the constructor and Compose must walk this
// table alike; the area number is no index. The highlight bitmap is drawn from its own top left at
// the size of the row's rectangle.
const std::array<IntroDlg::HotArea, 6>& IntroDlg::GetHotAreas() {
    static const std::array<HotArea, 6> s_areas{{
        {OpenSampleArea, {162, 147, 286, 358}, SkinBitmapId::OpenSampleHighlight},
        {GardenWizardArea, {313, 147, 437, 358}, SkinBitmapId::GardenWizardHighlight},
        {NewGardenArea, {460, 147, 584, 358}, SkinBitmapId::NewGardenHighlight},
        {WebsiteArea, {300, 391, 450, 423}, SkinBitmapId::WebsiteHighlight},
        {ExitArea, {508, 392, 552, 416}, SkinBitmapId::ExitHighlight},
        {OpenSavedArea, {17, 147, 141, 358}, SkinBitmapId::OpenSavedHighlight},
    }};
    return s_areas;
}

IntroDlg::IntroDlg(Platform::Window* owner)
    : SkinDialog(DialogId::Welcome, HelpTopic), parent(owner), background(SkinBitmapId::WelcomeBackground, {}, 0),
      dropFrames(SkinBitmapId::DropFrames, {}, 0), dropMask(SkinBitmapId::DropMask, {}, 0),
      checkMark(SkinBitmapId::CheckMark, {}, 0) {
    for (size_t i = 0; i < highlights.size(); ++i) {
        highlights[i] = std::make_unique<SkinBitmap>(GetHotAreas()[i].highlight, std::string{}, 0);
    }
}

IntroDlg::~IntroDlg() { Destroy(); }

// The owner falls back to the main window. A shade that cannot be created ends the run with
// NoArea, the same result as Escape.
int IntroDlg::RunModal() {
    Platform::Window* owner = parent != nullptr ? parent : GetUIHost().GetMainWindow();
    // The shade comes first, so that the screen lies above it.
    if (owner != nullptr && owner->IsCreated()) {
        if (!shade.Create(*owner)) {
            return NoArea;
        }
    }
    const int chosen = DoModal(owner);
    // The shade goes before the owner is invalidated, so the owner repaints without it.
    shade.Destroy();
    if (owner != nullptr && owner->IsCreated()) {
        owner->Invalidate();
    }
    return chosen;
}

float IntroDlg::Now() { return float(double(UIClockMs()) / 1000.0); }

// Client points match picture points one to one, because OnInitDialog gives the window the
// picture's size.
int IntroDlg::AreaAt(Platform::Point point) {
    for (const HotArea& area : GetHotAreas()) {
        if (area.rect.Contains(point)) {
            return area.area;
        }
    }
    return NoArea;
}

int IntroDlg::HitTest(Platform::Point point) {
    hotArea = AreaAt(point);
    return hotArea;
}

bool IntroDlg::OnInitDialog() {
    // At least one pixel each way, so a background without a size still gives a bitmap to compose
    // into.
    compose = std::make_unique<SkinBitmap>(std::max(background.Width(), 1), std::max(background.Height(), 1));
    const float now = Now();
    // Zero tells Tick that no step has run yet.
    frameTime = 0;
    lastTime = now;
    for (int i = 0; i < DropCount; ++i) {
        drops[size_t(i)] = Drop{};
        // Columns stand 80 pixels apart. A respawn shifts a drop by up to 20 either way and a drop
        // is 40 wide, so neighbours do not overlap: the first column reaches 40 + 20 + 40 = 100
        // and the second starts at 120 - 20 = 100.
        drops[size_t(i)].columnX = 40 + 80 * i;
        // Each drop starts after 0 to 6 seconds.
        drops[size_t(i)].respawnTime = now + RandomFloat(0, 6);
    }
    SetTimer(TimerId, TimerPeriodMs);
    // The screen is the picture's size, centred over the main window.
    const Platform::Size size{compose->Width(), compose->Height()};
    // Without a created parent the picture is centred on the screen. For a parent 1000 wide with
    // its left at 100, a picture 600 wide starts at 300.
    const Platform::Rect around =
        parent != nullptr && parent->IsCreated() ? parent->GetWindowRect() : Platform::GetScreenRect();
    const Platform::Point at{around.left + (around.Width() - size.width) / 2,
                             around.top + (around.Height() - size.height) / 2};
    Move(Platform::Rect::FromSize(at, size));
    return true;
}

void IntroDlg::OnDestroy() {
    KillTimer(TimerId);
    SkinDialog::OnDestroy();
}

void IntroDlg::UpdateDrop(Drop& drop, float t, float step) {
    // A respawnTime above zero means the drop is waiting, and zero means it is falling. Compose
    // skips waiting drops by the same field.
    if (drop.respawnTime > 0) {
        if (t < drop.respawnTime) {
            return;
        }
        drop.frame = RandomInt(0, 5);
        drop.x = float(drop.columnX + RandomInt(-20, 20));
        // Starts one drop height above the picture, so the drop slides in from the top edge.
        drop.y = -float(DropHeight);
        drop.velocityY = RandomFloat(60, 140);
        drop.respawnTime = 0;
    }
    // A drop that has just respawned moves in the same step. From -80 to 429 is 509 pixels, about
    // 3.6 seconds at speed 140 and 8.5 at speed 60.
    drop.y += drop.velocityY * step;
    if (drop.y >= PictureBottom) {
        drop.respawnTime = t + RandomFloat(1, 3);
    }
}

void IntroDlg::Tick() {
    // Only while the program is the active application: the screen never pushes itself in front of
    // another program.
    if (App::Get().IsAppActive() && Platform::Window::GetActive() != nullptr && Platform::Window::GetActive() != this) {
        SetFocus();
    }
    // Hover is polled from the cursor position, so the highlight also goes out when the mouse
    // leaves the window.
    HitTest(ScreenToClient(Platform::GetCursorPos()));
    const float t = Now();
    frameTime = frameTime != 0 ? std::min(t - lastTime, LongestFrameTime) : FirstFrameTime;
    lastTime = t;
    for (Drop& drop : drops) {
        UpdateDrop(drop, t, frameTime);
    }
    // No erase is asked for, since the composed picture covers everything. Update then paints at
    // once instead of waiting for a later paint message.
    Invalidate(false);
    Update();
}

void IntroDlg::OnTimer(uint32_t timerId) {
    if (timerId == TimerId) {
        Tick();
    }
}

// Builds the whole frame anew, starting with the background, which wipes out the drops and the
// highlight of the previous frame. Later layers cover earlier ones: highlight, check mark, then
// drops.
void IntroDlg::Compose() {
    if (compose == nullptr) {
        return;
    }
    const Platform::Rect whole = background.GetBounds();
    background.CopyRect(*compose, {0, 0}, whole);
    for (size_t i = 0; i < GetHotAreas().size(); ++i) {
        const HotArea& area = GetHotAreas()[i];
        if (area.area == hotArea) {
            highlights[i]->CopyRect(*compose, area.rect.TopLeft(),
                                    Platform::Rect::FromSize({0, 0}, area.rect.GetSize()));
        }
    }
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && settings->IsShowIntro()) {
        checkMark.CopyRect(*compose, CheckMarkRect.TopLeft(), {0, 0, CheckMarkSize, CheckMarkSize});
    }
    for (const Drop& drop : drops) {
        if (!drop.IsFalling()) {
            continue;
        }
        const Platform::Point at{int(std::lround(drop.x)), int(std::lround(drop.y))};
        // The frames lie side by side in the strip, 40 pixels each, so frame 3 covers x 120 to
        // 160. Mask and picture share this layout.
        const Platform::Rect frame{DropWidth * drop.frame, 0, DropWidth * drop.frame + DropWidth, DropHeight};
        // The mask is multiplied in before the drop's colours are added; the other order would
        // darken the drop itself.
        dropMask.Multiply(*compose, at, frame);
        dropFrames.AddSaturate(*compose, at, frame);
    }
    compose->PutPixels(false);
}

void IntroDlg::OnPaint(Platform::Canvas& canvas) {
    Compose();
    if (compose != nullptr) {
        canvas.Copy({0, 0}, *compose, compose->GetBounds());
    }
}

void IntroDlg::OpenWebsite() {
    const std::string address = GetWebsiteAddress();
    // An unset or placeholder address is logged and reported here and never reaches the shell. A
    // failed launch gets a different prompt that names the address.
    if (!IsWebAddress(address) || Platform::IsPlaceholderAddress(address)) {
        App::Get().Log("IntroDlg::OpenWebsite: the website setting \"%s\" is no address to open", address.c_str());
        App::Get().ShowPrompt(StringId::WebsiteUnset, nullptr, PromptFlags::IconInformation);
        return;
    }
    if (!Platform::ShellOpen(address)) {
        App::Get().ShowPrompt(StringId::WebsiteNotShown, address.c_str(), PromptFlags::IconInformation);
    }
}

void IntroDlg::Click(Platform::Point point) {
    // The area is tested again at the click point, because the hot area of the last tick may be
    // out of date.
    const int area = HitTest(point);
    const int64_t now = UIClockMs();
    // The check mark and the web link share this time stamp. A click exactly 100 ms after the last
    // accepted one is still dropped, and a dropped click does not extend the wait.
    const bool guarded = now - lastClickMs <= ClickGuardMs;
    switch (area) {
    // The check mark is no hot area, so it is tested only when none was hit. The new setting takes
    // effect at once and the next Compose reads it back.
    case NoArea:
        if (CheckMarkRect.Contains(point) && !guarded) {
            lastClickMs = now;
            if (Settings* settings = App::Get().GetSettings()) {
                settings->SetShowIntro(!settings->IsShowIntro());
            }
            Invalidate(false);
        }
        break;
    case WebsiteArea:
        if (!guarded) {
            lastClickMs = now;
            OpenWebsite();
        }
        break;
    // The remaining areas close the screen with their number as the result, so they need no guard
    // against a repeated click.
    default:
        EndDialog(area);
        break;
    }
}

void IntroDlg::OnLButtonDown(const Platform::MouseEvent& mouse) { Click(mouse.point); }

void IntroDlg::OnOK() {
    // Enter chooses the area under the mouse.
    if (hotArea != NoArea) {
        EndDialog(hotArea);
    }
}

void IntroDlg::OnCancel() { EndDialog(NoArea); }
