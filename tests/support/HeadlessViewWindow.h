// A view window without a window: it claims a device of a fixed size and draws nothing. The View runs on
// it where there is no screen to show it, in tests and benchmarks that drive the View and the Scene.
#pragma once

#include "document/ViewHost.h"

class HeadlessViewWindow : public ViewWindow {
public:
    // realtimeSettingsAnswer is what the walkthrough's settings question answers (true starts it).
    HeadlessViewWindow(int32_t clientWidth, int32_t clientHeight, bool realtimeSettingsAnswer = false)
        : width(clientWidth), height(clientHeight), realtimeAnswer(realtimeSettingsAnswer) {}

    bool HasDevice() const override { return true; }
    Rect GetClientRect() const override { return {0, 0, width, height}; }
    Rect GetDeviceViewport() const override { return {0, 0, width, height}; }
    CursorPoint WrapCursor(const CursorPoint&) override { return {}; }
    void SetRedraw() override {}
    void RenderView(const Transform&, const Matrix&) override {}
    void OnDeviceCheck() override {}
    bool IsSizingOrMoving() const override { return false; }
    void RequestScreenshot(const std::string&) override {}
    void SelectViewTab(int32_t) override {}
    void UpdateUI() override {}
    void SetListener(const Vec3&, const Vec3&, const Vec3&) override {}
    bool ShowRealtimeSettings() override { return realtimeAnswer; }

private:
    int32_t width;
    int32_t height;
    bool realtimeAnswer;
};
