// The crash reporter's main dialog (template 102): it says which program failed, with its icon, lets the
// user describe what happened and look into the report (the contents dialog), packs the files into a ZIP
// archive and hands the archive and the note to the user's mail program.
#pragma once

#include "platform/Forward.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/Static.h"
#include "reporter/ColorStatic.h"
#include "reporter/ReportFiles.h"

#include <string>

// The report's mailbox as the build gives it: "smtp:" and the address.
std::string ReportRecipient();

class ReportDlg : public Platform::Dialog {
public:
    static constexpr uint32_t HoverTimer = 1;
    // The longest note: the mail program gets it percent-encoded, up to three times as long, in one
    // argument, and the system refuses arguments over 128 KiB.
    static constexpr size_t NoteLimit = 0x7FFF;

    // The crashed program's file name (only its file-name part counts) and the folders of the report.
    ReportDlg(std::string programName, ReportFolders folders);

    const ReportFileList& GetFiles() const { return files; }
    ReportFileList& GetFiles() { return files; }
    const std::string& GetArchivePath() const { return archivePath; }
    int GetArchivedCount() const { return archivedCount; }
    const std::string& GetTitle() const { return title; }
    bool IsHovering() const { return hovering; }
    // The mailbox the report goes to ("smtp:" and the address); the build's unless set.
    void SetRecipient(std::string recipient) { reportRecipient = std::move(recipient); }

protected:
    bool OnInitDialog() override;
    // Enter and Escape do not close the dialog; only its two buttons do.
    void OnOK() override {}
    void OnCancel() override {}
    // The window's own close box does what "Don't Send" does.
    void OnClose() override { OnDontSend(); }
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;
    void OnTimer(uint32_t timerId) override;
    bool OnSetCursor(Platform::WindowId source) override;

private:
    // What the buttons, the link and the icon do.
    void OnSend();
    void OnDontSend();
    void OnLinkClicked();
    void OnProgramProperties();
    void ShowProgramInfo();

    std::string programName;
    ReportFolders folders;
    std::string reportRecipient;
    std::string title;
    ReportFileList files;
    std::string archivePath;
    int archivedCount = 0;
    ColorStatic header;
    ColorStatic icon;
    Platform::Edit note;
    Platform::HyperLink link;
    bool hovering = false;
    const Platform::Cursor* handCursor = nullptr;
    const Platform::Cursor* previousCursor = nullptr;
};
