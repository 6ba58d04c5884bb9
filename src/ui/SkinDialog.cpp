// The skinned dialog pattern.
#include "ui/SkinDialog.h"

#include "platform/resource/ControlStyle.h"
#include "platform/window/Input.h"
#include "ui/SkinButton.h"
#include "ui/SkinCheckbox.h"
#include "ui/SkinControlsLocal.h"
#include "ui/SkinEdit.h"
#include "ui/SkinGroupBox.h"
#include "ui/UIHost.h"

#include <algorithm>

namespace Style = Platform::ControlStyle;

SkinDialog::SkinDialog(int32_t templateId, int32_t topic) : Dialog(templateId), helpTopic(topic) {}

SkinDialog::~SkinDialog() {
    // The window goes while the skinned controls it holds still exist.
    Destroy();
}

int SkinDialog::RunModal(Platform::Window* owner) {
    return DoModal(owner != nullptr ? owner : GetUIHost().GetMainWindow());
}

// The id is noted so that AttachSkinnedControls passes over this control. The dialog takes no
// ownership here; the caller's control has to outlive the window.
void SkinDialog::Attach(int32_t id, Platform::Window& control) {
    AttachControl(id, control);
    attachedIds.push_back(id);
}

std::unique_ptr<Platform::Window> SkinDialog::MakeSkinnedControl(const Platform::DialogControlTemplate& control) {
    if (control.className == "button") {
        // The owner-draw bits are masked out before the kinds are compared. Every button kind not
        // named here becomes a SkinButton.
        switch (control.style & Style::ButtonKindMask & ~Style::OwnerDraw) {
        case Style::GroupBox:
            return std::make_unique<SkinGroupBox>(false);
        case Style::CheckBox:
            return std::make_unique<SkinCheckbox>();
        case Style::RadioButton:
            return std::make_unique<SkinRadio>();
        default:
            return std::make_unique<SkinButton>();
        }
    }
    if (control.className == "edit" && !(control.style & Style::MultiLine)) {
        return std::make_unique<SkinEdit>();
    }
    if (control.className == "static") {
        // A sunken text becomes a SkinLabel; a flat text, or any static that shows an image,
        // becomes a SkinStatic.
        if ((control.style & Style::Sunken) && !(control.style & Style::Image)) {
            return std::make_unique<SkinLabel>();
        }
        return std::make_unique<SkinStatic>();
    }
    return nullptr;
}

void SkinDialog::AttachSkinnedControls() {
    const std::vector<Platform::DialogControlTemplate>& templateControls = GetTemplate().controls;
    for (const Platform::DialogControlTemplate& control : templateControls) {
        // An id shared by several controls cannot pick out one of them: three texts with the same
        // id give a count of 3, and all three keep the platform's control.
        const bool unique = std::count_if(templateControls.begin(), templateControls.end(),
                                          [&](const auto& other) { return other.id == control.id; }) == 1;
        const bool isAttached = std::find(attachedIds.begin(), attachedIds.end(), control.id) != attachedIds.end();
        if (!unique || isAttached) {
            continue;
        }
        if (std::unique_ptr<Platform::Window> skinned = MakeSkinnedControl(control)) {
            Attach(control.id, *skinned);
            // Moving the pointer into the list does not move the control itself, so the window
            // attached a line earlier stays valid for as long as the dialog owns it.
            skinnedControls.push_back(std::move(skinned));
        }
    }
}

bool SkinDialog::OnCreate() {
    // Controls of a derived dialog must be attached before this runs; otherwise their ids are not
    // yet noted and a standard skinned control takes their place.
    AttachSkinnedControls();
    return Dialog::OnCreate();
}

void SkinDialog::OnPaint(Platform::Canvas& canvas) {
    // The screen position of the client area is passed along so that the pattern continues from
    // the windows around it.
    SkinControlsLocal::FillBackground(canvas, GetClientRect(), ClientToScreen(Platform::Point{}));
}

bool SkinDialog::OnControlColour(Platform::ControlColour& request) {
    const UISkin* skin = UISkin::Get();
    // Without a skin or a canvas the request is left unanswered, and false reports that no brush
    // was set.
    if (skin == nullptr || request.canvas == nullptr) {
        return false;
    }
    request.brush = skin->OnCtlColor(*request.canvas, Platform::Window::FromId(request.control), request.kind);
    return true;
}

bool SkinDialog::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    // Other notifications from the Help button, and all other controls, go on to the base dialog.
    if (id == HelpButtonId && code == Platform::Notify::Clicked) {
        ShowHelp();
        return true;
    }
    return Dialog::OnCommand(id, code, source);
}

bool SkinDialog::OnDialogKey(Platform::Window&, int32_t key) {
    if (key == Platform::Key::F1) {
        // F1 counts as handled even when the topic is 0 and ShowHelp does nothing.
        ShowHelp();
        return true;
    }
    return false;
}

void SkinDialog::ShowHelp() {
    if (helpTopic != 0) {
        GetUIHost().ShowHelpTopic(helpTopic);
    }
}
