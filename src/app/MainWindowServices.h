// The Scene's questions that the main window answers: its panels, its menus and title, the save-changes
// question, the recent documents, the file dialogs over it and its placement around the walkthrough.
// The program's scene services derive from this and add the device's and the viewport's answers.
#pragma once

#include "document/SceneServices.h"
#include "ui/UIHost.h"

class MainWindowSceneServices : public SceneServices {
public:
    void ShowPanels(bool show) override;
    void UpdateUI() override;
    void SetEmptyPanel() override;
    void SetMultiSelectionPanel() override;
    void SetPropertyPanel(PropDlg* panel) override;
    bool UpdatePropertyPanel(int32_t classId, const std::vector<Object*>& objects) override;
    void RefreshPropertyPanel(int32_t classId) override;
    int32_t GetPanelHelpTopic() const override;
    void ShowHelpTopic(int32_t topic) override;
    void SaveWindowPlacement() override;
    void RestoreWindowPlacement() override;
    void AddRecentFile(const std::string& path) override;
    int AskSaveChanges(int32_t messageId) override;
    bool ChooseSavePath(const std::string& current, std::string& path) override;
    bool ChooseOpenPath(const std::string& current, std::string& path) override;
    bool ChooseSamplePath(std::string& path) override;
    void ShowMovieDone(const std::string& fileName) override;

private:
    std::vector<uint8_t> placement;
};

// What the user interface asks of the main window: the owner of its dialogs, the pictures of the
// object classes, help topics and the main window's commands.
class MainWindowUIHost final : public UIHost {
public:
    Platform::Window* GetMainWindow() override;
    int32_t GetClassImage(int32_t classId) override;
    void ShowHelpTopic(int32_t topic) override;
    void RunCommand(int32_t commandId) override;
    void SetUpScreenSaver(const std::string& movieFile) override;
    void PostNotice(int32_t stringId, const std::string& argument, const std::string& reason) override;
};
