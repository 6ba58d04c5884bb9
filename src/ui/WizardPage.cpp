// A page of a wizard.
#include "ui/WizardPage.h"

#include "platform/ResourceIds.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "ui/UIHost.h"
#include "ui/WizardDlg.h"

// Ties a page to its wizard frame: it puts the frame's title font on the page title once the page
// is made, colours that title when the base class has answered a colour request, and passes a
// request for help to the frame as a Help button command.
WizardPage::WizardPage(int32_t id, Platform::Window*) : SkinDialog(id, 0), templateId(id) {}

WizardPage::~WizardPage() { Destroy(); }

bool WizardPage::OnCreated() {
    if (owner != nullptr && owner->GetTitleFont() != nullptr) {
        if (Platform::Window* title = GetItem(ControlId::PageTitle)) {
            Platform::Theme::SetWindowFont(*title, owner->GetTitleFont());
        }
    }
    return true;
}

bool WizardPage::OnControlColour(Platform::ControlColour& request) {
    const bool answered = SkinDialog::OnControlColour(request);
    const Platform::Window* control = Platform::Window::FromId(request.control);
    if (answered && control != nullptr && control->GetControlId() == ControlId::PageTitle &&
        request.canvas != nullptr) {
        // Set after the base class has answered, so that it replaces whatever text colour the base
        // class chose.
        request.canvas->SetTextColour(WizardDlg::TitleColour);
    }
    return answered;
}

void WizardPage::ShowHelp() {
    // A page has the help of its wizard.
    if (owner != nullptr) {
        owner->Send(Platform::MessageKind::Command, SkinDialog::HelpButtonId, 0);
    }
}
