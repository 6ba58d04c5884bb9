// The frame of the program's wizards: Back, Next, Finish, Cancel and Help under an ordered list of pages
// (WizardPage), shown one at a time. Next and Finish share one place and are never shown together; the
// one shown is the default button, which Enter presses, and a new page puts the focus on it unless a
// button that is still there had it. The focus never stays on a button that is hidden or disabled.
// The frame ends with ControlId::Finish after a successful Finish and with Cancel after a confirmed Cancel.
#pragma once

#include "platform/Forward.h"
#include "ui/SkinDialog.h"

#include <memory>
#include <string>
#include <vector>

class WizardPage;

class WizardDlg : public SkinDialog {
public:
    WizardDlg(int32_t templateId, Platform::Window* parent, int32_t helpTopic);
    ~WizardDlg() override;

    int RunModal() { return SkinDialog::RunModal(parent); }

    // Appends a page (borrowed: it must outlive the frame's window) and sets its template id.
    void AddPage(WizardPage& page, int32_t templateId);
    WizardPage* GetPage(size_t index) const { return index < pages.size() ? pages[index] : nullptr; }
    WizardPage* GetActivePage() const;
    void SetCaption(const std::string& text) { SetText(text); }
    void EnableBack(bool enable);
    Platform::Font* GetTitleFont() const { return titleFont.get(); }

    // Shows a page (made on first use); false when it cannot be made or the active page will not go.
    bool ShowPage(WizardPage& page);
    // What the buttons do.
    void Next();
    void Back();
    void Finish();
    void Cancel();

    static constexpr uint32_t TitleColour = 0x000080; // dark blue

protected:
    bool OnInitDialog() override;
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;
    void OnOK() override {}
    void OnCancel() override { Cancel(); }

private:
    void ShowButton(int32_t id, bool show);
    // Shows Finish or Next, which becomes the default button.
    void ShowNextOrFinish(bool finish);
    void FocusDefaultButton();
    // Where the focus goes after the page changed; before is where it was when the change began.
    void SettleFocus(Platform::Window* before);
    WizardPage* FindTarget(int32_t target, bool forward);
    size_t IndexOf(const WizardPage& page) const;

    Platform::Window* parent;
    std::vector<WizardPage*> pages;
    std::unique_ptr<Platform::Font> titleFont;
};
