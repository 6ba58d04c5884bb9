// The walkthrough tool: the only tool while the walkthrough runs. It walks the eye over the ground at
// the walk height with the arrow or W/A/S/D keys (or the left button held), turns the view with the
// mouse, raises and lowers the eye with the keypad's plus and minus, shows the hint and the help
// overlay, takes screen shots (F5) and lets the device keep a captured image of the still scene while
// the user rests. While the document's camera path plays it only handles the keys.
#pragma once

#include "core/Handle.h"
#include "core/Resource.h"
#include "document/CommandIds.h"
#include "document/Forward.h"
#include "document/Tool.h"
#include "render/Forward.h"

#include <vector>

class RealtimeTool final : public Tool {
    ENGINE_CLASS(RealtimeTool, Tool)

public:
    static constexpr int32_t Command = CommandIds::Realtime;
    // Walking speed in units (inches) per second, and the eye height's first climbing speed and its
    // acceleration once plus or minus is held for more than half a second.
    static constexpr float WalkSpeed = 144.0f;
    static constexpr float StartClimbSpeed = 48.0f;
    static constexpr float ClimbAcceleration = 360.0f;
    // The walkable box: one terrain size beyond the terrain square on every side.
    static constexpr float WalkMin = -2688.0f;
    static constexpr float WalkMax = 5376.0f;
    static constexpr float MaxPitch = 1.4835298f; // 85 degrees
    static constexpr const char* HelpTexture = "data\\ui\\rt_help.tga";
    static constexpr const char* HintTexture = "data\\ui\\rt_f1help.tga";

    // The time the tool walks by: the App's game time and frame step unless a test sets its own.
    struct Time {
        float now = 0.0f;
        float step = 0.0f;
    };
    using ClockFunction = Time (*)();
    static void SetClock(ClockFunction clock);

    RealtimeTool(int32_t index, uint32_t magic);
    ~RealtimeTool() override;
    static ClassInfo& GetClassInfo();

    // ---- Tool ----
    void Activate() override;
    void Update() override;
    void Render(RenderContext* context) override;
    bool OnLButtonDown(const CursorPoint*) override { return true; }
    bool OnLButtonUp(const CursorPoint*) override { return true; }
    bool OnMButtonDown(const CursorPoint*) override { return true; }
    bool OnMButtonUp(const CursorPoint*) override { return true; }
    bool OnRButtonDown(const CursorPoint*) override { return true; }
    bool OnRButtonUp(const CursorPoint*) override { return true; }
    bool OnMouseWheel(int32_t) override { return true; }
    bool OnMouseMove(const CursorPoint* point) override;
    bool OnKeyDown(int32_t key) override;
    void SetCursor() override { ShowCursor(ArrowCursor); }
    int32_t GetCommandId() const override { return Command; }

    // ---- State ----
    float GetYaw() const { return Yaw; }
    float GetPitch() const { return Pitch; }
    const Vec3& GetWalkEye() const { return SavedEye; }
    float GetClimbSpeed() const { return ClimbSpeed; }
    bool IsHintPending() const { return HintPending; }
    Handle GetAmbientSound() const { return AmbientSound; }

    // Mutes the sound, asks for a file (leaving full screen for the dialog) and has the device write the
    // next frame to it; an empty answer writes nothing. The sound comes back at the document's volume.
    void TakeScreenShot();

private:
    // Moves the walking eye by v (side, climb, forward) rotated by the yaw, keeps it the walk height
    // above decks, stairs, ponds and the ground, and points the camera along yaw and pitch.
    void Move(const Vec3& v);
    static bool CameraPathPlays();
    // Whether the start hint is still to be seen at that time: pending, the full help off and its fade
    // not yet over.
    bool IsHintShowing(float now) const;

    std::vector<Object*> SavedSelection;
    ResourceRef<Texture> HelpImage;
    ResourceRef<Texture> HintImage;
    bool HintPending = true;
    float FirstActiveTime = 0.0f;
    float LastInputTime = 0.0f;
    Handle AmbientSound;
    float Yaw = 0.0f;
    float Pitch = 0.0f;
    int32_t SavedViewMode = 1;
    Vec3 SavedCameraEye;
    Vec3 SavedCameraAt;
    float ClimbSpeed = StartClimbSpeed;
    float ClimbStart = 0.0f;
    bool holdsScreenSaver = false;
};
