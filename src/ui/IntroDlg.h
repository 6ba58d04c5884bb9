// The welcome screen: a borderless modal picture over the dimmed main window, with cards to open a
// sample garden, start one with the garden wizard, start an empty garden or open a saved one, a link to
// the maker's web site, Exit, and a check mark that decides whether the screen shows at start-up. Glowing
// drops fall over the picture, driven by a 30 ms window timer.
//
// The result of the modal run is the chosen area (below), or -1 for Escape; the main window's welcome
// command turns it into a command.
#pragma once

#include "platform/Rect.h"
#include "ui/ShadeWin.h"
#include "ui/SkinBitmap.h"
#include "ui/SkinDialog.h"

#include <array>
#include <cstdint>
#include <memory>

class IntroDlg : public SkinDialog {
public:
    explicit IntroDlg(Platform::Window* parent);
    ~IntroDlg() override;

    // Shades the parent, runs the screen modally over it and takes the shade away again.
    int RunModal();

    // The areas, tested in this order; none is -1.
    enum Area : int {
        NoArea = -1,
        OpenSampleArea = 1,
        GardenWizardArea = 2,
        NewGardenArea = 3,
        WebsiteArea = 4,
        ExitArea = 5,
        OpenSavedArea = 6,
    };
    struct HotArea {
        int area;
        Platform::Rect rect;
        int highlight; // skin bitmap
    };
    static const std::array<HotArea, 6>& GetHotAreas();
    static constexpr Platform::Rect CheckMarkRect{12, 398, 195, 417};
    // The area under a client point (first of the table that holds it), else -1.
    static int AreaAt(Platform::Point point);
    // Sets and returns the hot area.
    int HitTest(Platform::Point point);
    int GetHotArea() const { return hotArea; }

    // One falling drop per column.
    struct Drop {
        int columnX = 0;
        float x = 0;
        float y = 0;
        float velocityY = 0;   // pixels per second, downwards
        int frame = 0;         // 0..5
        float respawnTime = 0; // seconds on the clock; 0 while falling
        bool IsFalling() const { return respawnTime == 0; }
    };
    static constexpr int DropCount = 7;
    static constexpr int DropWidth = 40;
    static constexpr int DropHeight = 80;
    static constexpr float PictureBottom = 429;
    // Advances a drop to time t by the frame time: a waiting drop respawns at the top of its column once
    // its time has come, a falling one moves, and one that left the picture waits 1 to 3 s.
    static void UpdateDrop(Drop& drop, float t, float frameTime);
    const std::array<Drop, DropCount>& GetDrops() const { return drops; }
    float GetFrameTime() const { return frameTime; }

    // One 30 ms step: activation (only while the program is the active application), hover, the drops
    // and an immediate repaint.
    void Tick();
    // What a left click at a client point does.
    void Click(Platform::Point point);

    static constexpr int32_t HelpTopic = 103;
    static constexpr uint32_t TimerId = 1;
    static constexpr uint32_t TimerPeriodMs = 30;
    // Clicks closer together than this count once.
    static constexpr int64_t ClickGuardMs = 100;

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas&) override { return true; }
    void OnTimer(uint32_t timerId) override;
    void OnLButtonDown(const Platform::MouseEvent& mouse) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void Compose();
    void OpenWebsite();
    static float Now();

    Platform::Window* parent;
    SkinBitmap background;
    SkinBitmap dropFrames;
    SkinBitmap dropMask;
    std::array<std::unique_ptr<SkinBitmap>, 6> highlights; // areas 1..6
    SkinBitmap checkMark;
    std::unique_ptr<SkinBitmap> compose;
    std::array<Drop, DropCount> drops{};
    int hotArea = NoArea;
    float lastTime = 0;
    float frameTime = 0;
    int64_t lastClickMs = 0;
    ShadeWin shade;
};
