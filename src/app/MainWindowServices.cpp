// The Scene's questions that the main window answers.
#include "app/MainWindowServices.h"

#include "app/AppWin.h"
#include "core/Prompter.h"
#include "document/FileDialogs.h"
#include "ui/ClassPanels.h"
#include "ui/MovieDoneDlg.h"
#include "ui/PropDlg.h"
#include "ui/WindowPlacement.h"

#include <memory>

// Passes the Scene's and the user interface's requests on to the main window, which is fetched
// through AppWin::Get at each call and may be null. Without a window, commands are dropped and
// queries answer false, 0 or -1, while the dialogs are still opened, with a null owner. Panel
// calls share the window's one current property panel: an update is tried on it in place, and a
// replacement goes through SetPropertyPanel. The only state kept here is the saved window
// placement.
void MainWindowSceneServices::ShowPanels(bool show) {
    if (AppWin* window = AppWin::Get()) {
        window->ShowPanels(show);
    }
}

void MainWindowSceneServices::UpdateUI() {
    if (AppWin* window = AppWin::Get()) {
        window->UpdateUI();
    }
}

// A null panel passes through SetPropertyPanel as an empty owner, which is how the window is told
// to show none.
void MainWindowSceneServices::SetEmptyPanel() { SetPropertyPanel(nullptr); }

void MainWindowSceneServices::SetMultiSelectionPanel() {
    // A selection of several classes has no rows in common: its panel only says so.
    SetPropertyPanel(new MultiSelectionPropDlg());
}

// Takes ownership of the raw pointer at once, so the panel is deleted here when there is no window
// to receive it. The caller must not use or delete it afterwards.
void MainWindowSceneServices::SetPropertyPanel(PropDlg* panel) {
    std::unique_ptr<PropDlg> owned(panel);
    if (AppWin* window = AppWin::Get()) {
        window->SetPropertyPanel(std::move(owned));
    }
}

bool MainWindowSceneServices::UpdatePropertyPanel(int32_t classId, const std::vector<Object*>& objects) {
    AppWin* window = AppWin::Get();
    PropDlg* panel = window != nullptr ? window->GetPropertyPanel() : nullptr;
    // The panel is reused only if it is of the same class, is not busy and already shows objects.
    // False means that nothing was changed, so the caller still has to provide a panel for these
    // objects.
    if (panel == nullptr || panel->GetClassId() != classId || panel->IsBusy() || panel->GetObjects().empty()) {
        return false;
    }
    panel->SetObjects(objects);
    return true;
}

void MainWindowSceneServices::RefreshPropertyPanel(int32_t classId) {
    AppWin* window = AppWin::Get();
    PropDlg* panel = window != nullptr ? window->GetPropertyPanel() : nullptr;
    // A tool's panel can carry the same class id as an object's panel, so it is ruled out
    // separately and left as it is.
    if (panel != nullptr && panel->GetClassId() == classId && !panel->IsToolPanel()) {
        panel->Refresh();
    }
}

int32_t MainWindowSceneServices::GetPanelHelpTopic() const {
    const AppWin* window = AppWin::Get();
    const PropDlg* panel = window != nullptr ? window->GetPropertyPanel() : nullptr;
    // Topic 0 stands for no topic, both when there is no panel and when the panel is empty.
    return panel != nullptr && !panel->IsEmpty() ? panel->GetHelpTopic() : 0;
}

void MainWindowSceneServices::ShowHelpTopic(int32_t topic) {
    if (AppWin* window = AppWin::Get()) {
        window->ShowHelpTopic(topic);
    }
}

void MainWindowSceneServices::SaveWindowPlacement() {
    if (const AppWin* window = AppWin::Get()) {
        // Overwrites the earlier record, so only the latest save can be restored; without a window
        // the earlier one stays.
        placement = WriteWindowPlacement(GetWindowPlacement(*window));
    }
}

void MainWindowSceneServices::RestoreWindowPlacement() {
    AppWin* window = AppWin::Get();
    if (window == nullptr) {
        return;
    }
    // If the stored bytes do not yield a record, the window keeps its present placement.
    if (const std::optional<WindowPlacementRecord> record = ReadWindowPlacement(placement)) {
        ApplyWindowPlacement(*window, *record);
    }
}

void MainWindowSceneServices::AddRecentFile(const std::string& path) {
    if (AppWin* window = AppWin::Get()) {
        window->AddRecentFile(path);
    }
}

int MainWindowSceneServices::AskSaveChanges(int32_t messageId) {
    // The prompt's answer is returned untranslated, so the caller has to tell Yes, No and Cancel
    // apart.
    return App::Get().ShowPrompt(messageId, nullptr, PromptFlags::YesNoCancel | PromptFlags::IconWarning);
}

bool MainWindowSceneServices::ChooseSavePath(const std::string& current, std::string& path) {
    return DocumentSaveDialog(current, path, AppWin::Get());
}

bool MainWindowSceneServices::ChooseOpenPath(const std::string& current, std::string& path) {
    return DocumentOpenDialog(current, path, AppWin::Get());
}

bool MainWindowSceneServices::ChooseSamplePath(std::string& path) { return OpenSampleDialog(path, AppWin::Get()); }

void MainWindowSceneServices::ShowMovieDone(const std::string& fileName) {
    MovieDoneDlg dialog(AppWin::Get(), fileName);
    dialog.RunModal();
}

Platform::Window* MainWindowUIHost::GetMainWindow() { return AppWin::Get(); }

int32_t MainWindowUIHost::GetClassImage(int32_t classId) {
    const AppWin* window = AppWin::Get();
    return window != nullptr ? window->GetClassImage(classId) : -1;
}

void MainWindowUIHost::ShowHelpTopic(int32_t topic) {
    if (AppWin* window = AppWin::Get()) {
        window->ShowHelpTopic(topic);
    }
}

void MainWindowUIHost::RunCommand(int32_t commandId) {
    if (AppWin* window = AppWin::Get()) {
        window->ExecuteCommand(commandId);
    }
}

void MainWindowUIHost::SetUpScreenSaver(const std::string& movieFile) {
    if (AppWin* window = AppWin::Get()) {
        window->SetUpScreenSaver(movieFile);
    }
}

void MainWindowUIHost::PostNotice(int32_t stringId, const std::string& argument, const std::string& reason) {
    if (AppWin* window = AppWin::Get()) {
        window->PostNotice(stringId, argument, reason);
    } else {
        // A notice is not dropped when the window is missing: the base class handles it instead.
        UIHost::PostNotice(stringId, argument, reason);
    }
}
