// One page of a wizard: a child dialog of its own template that the wizard frame makes the first time it
// shows the page. The page title (ControlId::PageTitle) is drawn in the frame's title font and colour; the
// group boxes ControlId::Frame and ControlId::PictureFrame are skinned. Pages end nothing themselves: the
// frame's buttons do.
#pragma once

#include "ui/SkinDialog.h"

class WizardDlg;

class WizardPage : public SkinDialog {
public:
    WizardPage(int32_t templateId, Platform::Window* parent);
    ~WizardPage() override;

    // Called once, right after the page window is made; false keeps the page from being shown.
    virtual bool OnCreated();
    // Before the page is hidden (Next, Back, Finish); false keeps it on show.
    virtual bool OnKillActive() { return true; }
    // After the page is shown (pages set the frame's caption here).
    virtual void OnSetActive() {}
    // On Cancel, for every created page; false refuses the cancel.
    virtual bool OnQueryCancel() { return true; }
    // The page Back and Next go to: 0 the one before (after) this one in the list, -1 none, another
    // value a template id.
    virtual int32_t GetPrevPage() { return 0; }
    virtual int32_t GetNextPage() { return 0; }
    // On Finish, for every created page in list order; false stops the finish.
    virtual bool OnWizardFinish() { return true; }
    // Reads the page's controls into its data.
    virtual void UpdateFromControls() { UpdateData(Direction::SaveFromControls); }

    bool IsPageCreated() const { return created; }
    bool IsActive() const { return active; }
    int32_t GetTemplateId() const { return templateId; }
    WizardDlg* GetOwner() const { return owner; }

protected:
    bool OnControlColour(Platform::ControlColour& request) override;
    void OnOK() override {}
    void OnCancel() override {}
    void ShowHelp() override;

private:
    friend class WizardDlg;

    bool created = false;
    bool active = false;
    int32_t templateId;
    WizardDlg* owner = nullptr;
};
