// The wizard frame.
#include "ui/WizardDlg.h"

#include "core/App.h"
#include "core/Prompter.h"
#include "platform/font/Font.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Widget.h"
#include "ui/WizardPage.h"

#include <algorithm>

namespace {

// The title font: 22 pixels high, bold and italic.
constexpr const char* TitleFamily = "Trebuchet MS";
constexpr int TitlePoints = 16;

} // namespace

WizardDlg::WizardDlg(int32_t templateId, Platform::Window* owner, int32_t topic)
    : SkinDialog(templateId, topic), parent(owner) {}

WizardDlg::~WizardDlg() {
    // The pages are children of the frame: they go with it, while they still exist.
    Destroy();
}

// Records the page without making its window; ShowPage does that on first use. The id given here
// replaces the one from the page's constructor and is what FindTarget matches.
void WizardDlg::AddPage(WizardPage& page, int32_t templateId) {
    page.templateId = templateId;
    pages.push_back(&page);
}

// Null before the first page is shown, and also while a newly shown page runs OnSetActive:
// ShowPage has cleared the old page's flag by then and sets the new one's afterwards.
WizardPage* WizardDlg::GetActivePage() const {
    for (WizardPage* page : pages) {
        if (page->active) {
            return page;
        }
    }
    return nullptr;
}

// A page that is not in the list gives pages.size(), not an error, so a caller must check the
// index before using it.
size_t WizardDlg::IndexOf(const WizardPage& page) const {
    return size_t(std::find(pages.begin(), pages.end(), &page) - pages.begin());
}

void WizardDlg::ShowButton(int32_t id, bool show) {
    if (Platform::Window* button = GetItem(id)) {
        button->Enable(show);
        button->Show(show ? Platform::ShowMode::Show : Platform::ShowMode::Hide);
    }
}

void WizardDlg::EnableBack(bool enable) {
    Platform::Window* back = GetItem(ControlId::Back);
    if (back == nullptr) {
        return;
    }
    if (!enable && GetFocus() == back) {
        FocusDefaultButton();
    }
    back->Enable(enable);
}

void WizardDlg::ShowNextOrFinish(bool finish) {
    // The button that is shown is the one Enter presses.
    auto* next = dynamic_cast<Platform::Button*>(GetItem(ControlId::Next));
    auto* done = dynamic_cast<Platform::Button*>(GetItem(ControlId::Finish));
    if (next != nullptr && done != nullptr) {
        next->SetDefault(!finish);
        done->SetDefault(finish);
    }
    ShowButton(finish ? ControlId::Finish : ControlId::Next, true);
    ShowButton(finish ? ControlId::Next : ControlId::Finish, false);
}

void WizardDlg::FocusDefaultButton() {
    if (Platform::Window* button = GetDefaultButton();
        button != nullptr && button->IsVisible() && button->IsEnabled()) {
        FocusControl(*button);
    }
}

void WizardDlg::SettleFocus(Platform::Window* before) {
    // A button of the frame that still takes input keeps the focus (Back pressed from the keyboard goes on
    // going back); otherwise, the focus having been in the page that went or on a button that went, it
    // goes to the default button, so that Enter goes on through the wizard.
    for (const int32_t id :
         {ControlId::Back, ControlId::Next, ControlId::Finish, Platform::DialogResult::Cancel, HelpButtonId}) {
        Platform::Window* button = GetItem(id);
        if (button != nullptr && button == before && button->IsVisible() && button->IsEnabled()) {
            FocusControl(*button);
            return;
        }
    }
    FocusDefaultButton();
}

bool WizardDlg::OnInitDialog() {
    titleFont = Platform::Font::Create(TitleFamily, TitlePoints, Platform::FontWeight::Bold, true);
    EnableBack(false);
    // With no page or one page there is nothing to go on to, so the wizard opens with Finish
    // instead of Next.
    ShowNextOrFinish(pages.size() < 2);
    if (!pages.empty()) {
        ShowPage(*pages.front());
    }
    FocusDefaultButton();
    return false;
}

// The new page is made and started before the current one is asked to leave, so a failure up to
// there leaves the current page on show and active.
bool WizardDlg::ShowPage(WizardPage& page) {
    if (!page.created) {
        // The owner is set before the window is made because OnCreated reads the frame's title
        // font through it.
        page.owner = this;
        if (!page.CreateAsChild(*this, {0, 0})) {
            App::Get().Log("WizardDlg::ShowPage: page %d could not be made", page.templateId);
            page.owner = nullptr;
            return false;
        }
        page.created = true;
        if (!page.OnCreated()) {
            App::Get().Log("WizardDlg::ShowPage: page %d refused to start", page.templateId);
            page.Destroy();
            // Clearing the flag keeps Finish and Cancel from asking this page, and lets the next
            // ShowPage try to make it again.
            page.created = false;
            return false;
        }
    }
    if (WizardPage* current = GetActivePage(); current != nullptr && current != &page) {
        // A refusal here leaves the new page created though it was not activated, so Finish and
        // Cancel will ask it as well.
        if (!current->OnKillActive()) {
            return false;
        }
        current->Show(Platform::ShowMode::Hide);
        current->active = false;
    }
    page.Enable(true);
    page.Show(Platform::ShowMode::Show);
    page.Invalidate();
    page.Update();
    page.OnSetActive();
    page.active = true;
    return true;
}

WizardPage* WizardDlg::FindTarget(int32_t target, bool forward) {
    if (target == -1) {
        return nullptr;
    }
    if (target != 0) {
        for (WizardPage* page : pages) {
            if (page->templateId == target) {
                return page;
            }
        }
        return nullptr;
    }
    const WizardPage* current = GetActivePage();
    if (current == nullptr) {
        return nullptr;
    }
    // With three pages and the second active, index is 1: forward gives pages[2], backward
    // pages[0]. From the last page 3 < 3 fails and the answer is null.
    const size_t index = IndexOf(*current);
    if (forward) {
        return index + 1 < pages.size() ? pages[index + 1] : nullptr;
    }
    return index > 0 && index < pages.size() ? pages[index - 1] : nullptr;
}

void WizardDlg::Next() {
    // Taken before ShowPage, because hiding the old page can move the focus away from where the
    // user had it.
    Platform::Window* before = GetFocus();
    WizardPage* current = GetActivePage();
    WizardPage* target = current != nullptr ? FindTarget(current->GetNextPage(), true) : nullptr;
    if (target == nullptr || !ShowPage(*target)) {
        return;
    }
    // Finish depends on the place in the list, not on GetNextPage: a page reached by template id
    // shows it only when it is the last one added.
    ShowNextOrFinish(target == pages.back());
    EnableBack(true);
    SettleFocus(before);
}

void WizardDlg::Back() {
    Platform::Window* before = GetFocus();
    WizardPage* current = GetActivePage();
    WizardPage* target = current != nullptr ? FindTarget(current->GetPrevPage(), false) : nullptr;
    if (target == nullptr || !ShowPage(*target)) {
        return;
    }
    ShowNextOrFinish(false);
    if (target == pages.front()) {
        EnableBack(false);
    }
    SettleFocus(before);
}

// Asks the active page first, then the created pages in list order. When a page refuses, those
// before it have already run OnWizardFinish and will run it again on the next try, so it must bear
// repeated calls.
void WizardDlg::Finish() {
    if (WizardPage* current = GetActivePage(); current != nullptr && !current->OnKillActive()) {
        return;
    }
    for (WizardPage* page : pages) {
        if (page->created && !page->OnWizardFinish()) {
            return;
        }
    }
    UpdateData(Direction::SaveFromControls);
    EndDialog(ControlId::Finish);
}

void WizardDlg::Cancel() {
    // The pages are asked before the user is, so a page that refuses ends the attempt without a
    // prompt.
    for (WizardPage* page : pages) {
        if (page->created && !page->OnQueryCancel()) {
            return;
        }
    }
    if (App::Get().ShowPrompt(StringId::CancelWizard, nullptr, PromptFlags::YesNo | PromptFlags::IconQuestion) ==
        PromptResult::Yes) {
        EndDialog(Platform::DialogResult::Cancel);
    }
}

bool WizardDlg::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    if (code == Platform::Notify::Clicked) {
        switch (id) {
        case ControlId::Next:
            Next();
            return true;
        case ControlId::Back:
            Back();
            return true;
        case ControlId::Finish:
            Finish();
            return true;
        default:
            break;
        }
    }
    return SkinDialog::OnCommand(id, code, source);
}
