// Skinned check boxes and radio buttons: a 16 x 16 tick over a shading well, and the caption beside it.
//
// Their check state counts as the skin counts it: 0 checked, 1 unchecked, 2 indeterminate. The
// platform's get-check and set-check messages speak the platform's encoding (1 checked, 0 unchecked,
// 2 indeterminate), so dialog navigation and data exchange treat them as the buttons they stand for.
// A press holds the mouse; a release over the control changes its state and posts the click to the
// parent.
#pragma once

#include "platform/widgets/Button.h"
#include "platform/widgets/Forward.h"
#include "ui/SkinBitmap.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Check states in the skin's encoding.
namespace SkinCheck {
constexpr int32_t Checked = 0;
constexpr int32_t Unchecked = 1;
constexpr int32_t Indeterminate = 2;
} // namespace SkinCheck

// The tick images of one kind of check control (resource numbers of 16 x 16 bitmaps and the well mask).
struct SkinCheckImages {
    int checked;
    int unchecked;
    int indeterminate;
    int disabled;
    int well;
};

// The shared part: the state, the mouse tracking and the drawing.
class SkinCheckControl : public Platform::Button {
public:
    ~SkinCheckControl() override;

    bool Create(Platform::Window& parent, const Platform::Rect& rect, int32_t id, std::string_view text);
    // The state in the skin's encoding; repaints when it changed.
    virtual void SetCheck(int32_t state);
    int32_t GetCheckState() const { return state; }
    bool IsTracking() const { return tracking; }

    static constexpr size_t CaptionCapacity = 299;
    static constexpr int ImageSize = 16;

protected:
    SkinCheckControl(const SkinCheckImages& images, uint32_t kind);
    // The release over the control: a check box turns its state over, a radio button checks itself.
    virtual void OnRelease() = 0;

    bool OnCreate() override;
    void OnPaint(Platform::Canvas& canvas) override;
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    void OnLButtonDoubleClick(const Platform::MouseEvent& e) override { OnLButtonDown(e); }
    void OnMouseMove(const Platform::MouseEvent& e) override;
    void OnLButtonUp(const Platform::MouseEvent& e) override;
    void OnCaptureChanged(Platform::WindowId holder) override;
    void OnKeyUp(const Platform::KeyEvent& key) override;
    int32_t OnGetCheck() override;
    void OnSetCheck(int32_t platformState) override;

    int32_t state = SkinCheck::Unchecked;

private:
    uint32_t kind;
    int wellId;
    std::unique_ptr<SkinBitmap> checkedImage;
    std::unique_ptr<SkinBitmap> uncheckedImage;
    std::unique_ptr<SkinBitmap> indeterminateImage;
    std::unique_ptr<SkinBitmap> disabledImage;
    bool tracking = false;
    bool inside = false;
    bool releasing = false;
};

class SkinCheckbox : public SkinCheckControl {
public:
    SkinCheckbox();
    ~SkinCheckbox() override;

protected:
    // Checked becomes unchecked; unchecked or indeterminate becomes checked.
    void OnRelease() override;
};

class SkinRadio : public SkinCheckControl {
public:
    SkinRadio();
    ~SkinRadio() override;

    // Checking a button that was not checked unchecks every other button of its group.
    void SetCheck(int32_t state) override;

protected:
    void OnRelease() override { SetCheck(SkinCheck::Checked); }
};

// The radio buttons of a button's group: from the button back to the nearest sibling with the group
// style (or the first sibling), then forward through the radio buttons up to the next radio button
// that starts a group. Only radio buttons are listed.
std::vector<Platform::Window*> GatherRadioGroup(Platform::Window& button);

// Data exchange of a check box: saving, true exactly when it is checked; loading, checked for true.
void DDX_SkinCheckbox(Platform::DataExchange& dx, int32_t id, bool& value);
// Data exchange of a radio group by its first button: saving, the index of the first checked button
// (0 when none is checked); loading, checks the button at the index when the group has one.
void DDX_SkinRadio(Platform::DataExchange& dx, int32_t firstId, int& index);
