// The progress dialog and its skinned bar.
#include "ui/ProgressDlg.h"

#include "platform/ResourceIds.h"
#include "platform/window/Canvas.h"
#include "ui/SkinControlsLocal.h"
#include "ui/UIClock.h"
#include "ui/UIHost.h"

#include <algorithm>

using Platform::Canvas;
using Platform::Point;
using Platform::Rect;

// ---- SkinProgressBar ----

SkinProgressBar::SkinProgressBar() : picture(SkinBitmapId::ProgressColumn, std::string(), 0) {}

SkinProgressBar::~SkinProgressBar() { Destroy(); }

// Limits how often the bar is drawn, however often the position changes. A paint that comes too
// soon draws nothing and leaves one timer to make up for it; a move and a standstill have their
// own intervals.
void SkinProgressBar::OnPaint(Canvas& target) {
    const int64_t now = UIClockMs();
    const bool moved = !painted || GetPosition() != lastPaintPos;
    const int64_t wait = moved ? MovingIntervalMs : StandingIntervalMs;
    if (painted && now - lastPaintTime < wait) {
        // Too soon: the timer paints once the interval is over.
        if (!catchUpPending) {
            catchUpPending = true;
            // The timer covers the rest of the interval plus 1 ms, so that its paint is not too
            // soon again: with a wait of 100 and 30 gone, it is set to 71.
            SetTimer(CatchUpTimer, uint32_t(wait - (now - lastPaintTime)) + 1);
        }
        return;
    }
    painted = true;
    lastPaintTime = now;
    lastPaintPos = GetPosition();
    ++paintCount;
    const Rect client = GetClientRect();
    if (client.IsEmpty()) {
        return;
    }
    const Point origin = ClientToScreen(Point{});
    Platform::Bitmap image(client.Width(), client.Height(), 0xFF000000);
    Canvas canvas(image);
    if (const UISkin* skin = UISkin::Get()) {
        skin->DrawSmallFrame(canvas, client, origin, FrameKind::Whole);
    }
    const Rect inner = client.Inflate(-3, -3);
    // At least 1, so that an empty range does not divide by zero.
    const int span = std::max(1, GetMaximum() - GetMinimum());
    const int filled = int(int64_t(inner.Width()) * (GetPosition() - GetMinimum()) / span);
    // One picture width is added, so the bar shows even at the minimum. With 200 pixels inside, a
    // picture 10 wide and half the range done, 100 + 10 = 110 are drawn; at the maximum the sum is
    // cut to 200.
    drawnWidth = std::min(filled + picture.Width(), inner.Width());
    if (!picture.IsEmpty() && drawnWidth > 0) {
        picture.StretchDraw(canvas, {inner.left, inner.top, inner.left + drawnWidth, inner.top + picture.Height()});
    }
    target.Copy({0, 0}, image, image.GetBounds());
}

void SkinProgressBar::OnTimer(uint32_t timerId) {
    if (timerId != CatchUpTimer) {
        return;
    }
    KillTimer(CatchUpTimer);
    // Cleared before the repaint, so that a paint that is still too soon can set the timer again.
    catchUpPending = false;
    Invalidate(false);
}

// ---- ProgressDlg ----

ProgressDlg::ProgressDlg() : SkinDialog(DialogId::Progress, 0) {
    Attach(ControlId::ProgressBar, bar);
    Attach(Platform::DialogResult::Cancel, cancelButton);
}

ProgressDlg::~ProgressDlg() {
    // The main window is enabled before the dialog goes, because a disabled window cannot become
    // the active one.
    if (IsCreated()) {
        GiveBackMainWindow();
    }
    Destroy();
}

void ProgressDlg::Start(const char* title, bool* cancel) {
    // The flag is borrowed and written again in OnCancel, so it must outlive the dialog's use.
    cancelFlag = cancel;
    if (cancelFlag != nullptr) {
        *cancelFlag = false;
    }
    Platform::Window* main = GetUIHost().GetMainWindow();
    // A window that something else had already disabled is not recorded, and so is not enabled at
    // the end.
    if (main != nullptr && main->IsEnabled()) {
        main->Enable(false);
        disabledWindow = main;
    }
    if (!CreateModeless(main)) {
        // Without a dialog nothing would give the main window back to the user, so it is enabled
        // at once.
        GiveBackMainWindow();
        return;
    }
    SetText(title != nullptr ? title : "");
}

void ProgressDlg::GiveBackMainWindow() {
    // The pointer is only followed if it is still the current main window. Clearing it afterwards
    // makes a second call harmless, as when the destructor follows a cancel.
    if (disabledWindow != nullptr && disabledWindow == GetUIHost().GetMainWindow()) {
        disabledWindow->Enable(true);
    }
    disabledWindow = nullptr;
}

void ProgressDlg::OnCancel() {
    if (cancelFlag != nullptr) {
        *cancelFlag = true;
    }
    GiveBackMainWindow();
    SkinDialog::OnCancel();
}

namespace {
std::unique_ptr<ProgressWindow> MakeProgressDialog() { return std::make_unique<ProgressDlg>(); }
} // namespace

// From here on, code that asks for a progress window through the maker gets this dialog.
void InstallProgressDialog() { SetProgressWindowMaker(MakeProgressDialog); }
