// The lightmap build's progress as the user sees it: the program's progress dialog with its bar and
// Cancel button, and the message pump that lets the dialog (and the rest of the program) answer while the
// build works.
#pragma once

#include "core/Progress.h"
#include "render/LightmapProgress.h"

#include <memory>

class LightmapProgressWindow final : public LightmapProgress {
public:
    LightmapProgressWindow();
    ~LightmapProgressWindow() override;

    void Start(const char* title) override;
    void SetRange(int32_t steps) override;
    void SetPos(int32_t position) override;
    bool Pump() override { return PumpMessages(); }
    bool IsCancelled() const override { return cancelPressed; }

private:
    std::unique_ptr<ProgressWindow> window;
    bool cancelPressed = false;
};
