// The pattern every dialog of the program follows: the dialog font, the skin's background (continuing
// the main window's pattern) under everything, the skinned controls in place of the template's
// buttons, check boxes, radio buttons, group boxes, edits and texts, control colours from the skin,
// and the dialog's help topic on F1 and on its Help button (control 9).
//
// A dialog attaches its own controls (a large group box, a slider, a control it needs to reach)
// with Attach before it is shown; every other template control whose id is unique in the template
// gets the skinned control of its kind. Multi-line edits, lists and combo boxes keep the platform's.
#pragma once

#include "platform/widgets/Dialog.h"

#include <cstdint>
#include <memory>
#include <vector>

class SkinDialog : public Platform::Dialog {
public:
    // Help topic 0: the dialog has no help (F1 does nothing).
    SkinDialog(int32_t templateId, int32_t helpTopic);
    ~SkinDialog() override;

    int32_t GetHelpTopic() const { return helpTopic; }
    // Runs the dialog modally over the owner, the main window when none is given.
    int RunModal(Platform::Window* owner = nullptr);

    static constexpr int32_t HelpButtonId = 9;

protected:
    // Puts a control of the dialog's own in place of the template's control of that id.
    void Attach(int32_t id, Platform::Window& control);
    // The skinned control that stands for a template control, null where the platform's stays.
    virtual std::unique_ptr<Platform::Window> MakeSkinnedControl(const Platform::DialogControlTemplate& control);
    virtual void ShowHelp();

    bool OnCreate() override;
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnControlColour(Platform::ControlColour& request) override;
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;
    bool OnDialogKey(Platform::Window& from, int32_t key) override;

private:
    void AttachSkinnedControls();

    int32_t helpTopic;
    std::vector<int32_t> attachedIds;
    std::vector<std::unique_ptr<Platform::Window>> skinnedControls;
};
