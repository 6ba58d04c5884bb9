// The progress window of long computations (the lightmap build): a skinned bar and a Cancel button in a
// small modeless dialog. While it is open the main window is disabled, so only the progress window
// takes input; Cancel sets the computation's flag, gives the main window back and closes the window.
#pragma once

#include "core/Progress.h"
#include "platform/widgets/ProgressBar.h"
#include "ui/SkinBitmap.h"
#include "ui/SkinButton.h"
#include "ui/SkinDialog.h"

#include <cstdint>
#include <string>

// The bar: the skin's small frame with the bar picture stretched over the part done. It paints at most
// every 100 ms while the position moves and every 500 ms while it stands; a paint held back is made up
// by a timer, so the bar never lags its position for long.
class SkinProgressBar : public Platform::ProgressBar {
public:
    SkinProgressBar();
    ~SkinProgressBar() override;

    void SetRange(int32_t steps) { Platform::ProgressBar::SetRange(0, steps); }
    void SetPos(int32_t position) { SetPosition(position); }
    int32_t GetPaintCount() const { return paintCount; }
    // The width of the bar picture drawn at the last paint.
    int32_t GetDrawnWidth() const { return drawnWidth; }

    static constexpr int64_t MovingIntervalMs = 100;
    static constexpr int64_t StandingIntervalMs = 500;
    static constexpr uint32_t CatchUpTimer = 1;

protected:
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas&) override { return true; }
    void OnTimer(uint32_t timerId) override;

private:
    SkinBitmap picture;
    bool painted = false;
    int64_t lastPaintTime = 0;
    int32_t lastPaintPos = 0;
    int32_t paintCount = 0;
    int32_t drawnWidth = 0;
    bool catchUpPending = false;
};

class ProgressDlg final : public SkinDialog, public ProgressWindow {
public:
    ProgressDlg();
    ~ProgressDlg() override;

    void Start(const char* title, bool* cancel) override;
    void SetRange(int32_t steps) override { bar.SetRange(steps); }
    void SetPos(int32_t position) override { bar.SetPos(position); }
    SkinProgressBar& GetBar() { return bar; }

protected:
    void OnCancel() override;

private:
    void GiveBackMainWindow();

    bool* cancelFlag = nullptr;
    SkinProgressBar bar;
    SkinButton cancelButton;
    Platform::Window* disabledWindow = nullptr;
};

// Installs the progress dialog as the window of long computations.
void InstallProgressDialog();
