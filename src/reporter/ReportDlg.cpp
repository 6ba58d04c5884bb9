// The crash reporter's main dialog.
#include "reporter/ReportDlg.h"

#include "platform/desktop/Shell.h"
#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"
#include "platform/system/TextCase.h"
#include "platform/system/VersionInfo.h"
#include "platform/widgets/Widget.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/MessageBox.h"
#include "reporter/ReportContentsDlg.h"

namespace {

// Drives a report from collecting its files to handing them over. OnInitDialog collects the files
// and builds a first archive without a note; the contents dialog may then change the send flags in
// the same list; OnSend builds the archive again with the note and passes it to the mail program.
// Apart from that, a timer watches whether the mouse is over the program icon and switches the
// cursor, with OnSetCursor holding the hand in place between ticks.
constexpr const char* s_caption = "Snagwell";
constexpr uint32_t s_white = 0xFFFFFF;
constexpr uint32_t s_black = 0x000000;
constexpr uint32_t s_blue = 0x0000FF;

// The mail address of a recipient written as "smtp:name@host".
std::string MailAddress(std::string_view recipient) {
    constexpr std::string_view prefix = "smtp:";
    // The prefix matches in any case, so "SMTP:" is stripped too; a recipient without it is
    // returned unchanged.
    if (Platform::StartsWithNoCase(recipient, prefix)) {
        recipient.remove_prefix(prefix.size());
    }
    return std::string(recipient);
}

} // namespace

std::string ReportRecipient() { return QM_REPORT_ADDRESS; }

ReportDlg::ReportDlg(std::string name, ReportFolders reportFolders)
    : Platform::Dialog(DialogId::Report), programName(FileNameOnly(name)), folders(std::move(reportFolders)),
      reportRecipient(ReportRecipient()) {
    AttachControl(ControlId::ReportHeader, header);
    AttachControl(ControlId::ReportIcon, icon);
    AttachControl(ControlId::ReportNote, note);
    AttachControl(ControlId::ReportContentsLink, link);
}

bool ReportDlg::OnInitDialog() {
    ShowProgramInfo();
    // The order matters: BuildZip needs both the files and the path. The archive is thus on disk
    // even if the user never presses Send; a later build copies it to a numbered backup first.
    files = CollectFiles(folders);
    archivePath = ArchivePathFor(folders.crash, programName);
    archivedCount = BuildZip(files, archivePath);
    handCursor = Platform::Cursor::GetSystem(Platform::SystemCursor::Hand);
    SetTimer(HoverTimer, 80);
    return true;
}

void ReportDlg::ShowProgramInfo() {
    header.SetTextColor(s_black, false);
    header.SetBackgroundColor(s_white, false);
    header.SetBold(true, false);
    header.leftMargin = 22;
    header.topMargin = 8;

    // The program is looked up in the reporter's own folder, not in the crash folder.
    const Platform::VersionInfo version(folders.own + "/" + programName);
    title = version.GetFileDescription();
    // The title falls back from the file description to the product name and at last to the bare
    // file name.
    if (title.empty()) {
        title = version.GetProductName();
    }
    if (title.empty()) {
        title = programName;
    }
    SetText(title);
    header.SetText(title + " has encountered a problem and needs to close.  We are sorry for the inconvenience.");

    icon.SetBackgroundColor(s_white, false);
    if (version.GetIconId() != 0) {
        if (const Platform::Bitmap* image = Platform::GetResources().GetIcon(version.GetIconId())) {
            icon.SetIcon(*image, false);
        }
    }
    note.SetLimit(NoteLimit);
    // The link only tells the dialog; it opens nothing itself.
    link.SetTarget({});
    link.SetVisitedColour(s_blue);
}

bool ReportDlg::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    // The controls also tell the dialog when the focus comes and goes; only a click acts.
    if (code != Platform::Notify::Clicked) {
        return Platform::Dialog::OnCommand(id, code, source);
    }
    switch (id) {
    case ControlId::SendReport:
        OnSend();
        return true;
    case ControlId::DontSendReport:
        OnDontSend();
        return true;
    case ControlId::ReportIcon:
        OnProgramProperties();
        return true;
    case ControlId::ReportContentsLink:
        OnLinkClicked();
        return true;
    default:
        return Platform::Dialog::OnCommand(id, code, source);
    }
}

void ReportDlg::OnSend() {
    const std::string subject = "Error report for " + programName;
    std::string text = note.GetText();
    // Held to NoteLimit in bytes, whatever the control let through: 32767 bytes grow to at most
    // 98301 when percent-encoded, which stays below 131072.
    if (text.size() > NoteLimit) {
        text.resize(NoteLimit);
    }
    // Built anew because the ticks may have changed and the note is known only now. The note is an
    // entry of its own, so a note without any ticked file still gives a count of 1.
    archivedCount = BuildZip(files, archivePath, text);
    // A count of 0 also stands for an archive that could not be written; with a note the mail then
    // goes out without an attachment.
    const std::string attachment = archivedCount > 0 ? archivePath : std::string();
    // Nothing ticked and nothing written: the dialog stays open so that the user can add
    // something.
    if (attachment.empty() && text.empty()) {
        Platform::ShowMessageBox(this, "Please select a file to send, or enter  \r\na message describing the problem.",
                                 s_caption, Platform::MessageBoxIcon::Information, Platform::MessageBoxButtons::Ok);
        return;
    }
    const std::string recipient = MailAddress(reportRecipient);
    // The built-in mailbox names nobody: the report stays with the user, who learns where it lies.
    if (recipient.empty() || Platform::IsPlaceholderAddress(recipient)) {
        std::string message = "The error report was not sent: no address for error reports has been set for "
                              "this installation.";
        if (!attachment.empty()) {
            message += "\r\nThe report, with your description, is the file\r\n    '" + attachment + "'.";
        }
        Platform::ShowMessageBox(this, message, s_caption, Platform::MessageBoxIcon::Warning,
                                 Platform::MessageBoxButtons::Ok);
        EndDialog(Platform::DialogResult::Ok);
        return;
    }
    Platform::MailMessage mail;
    mail.recipient = recipient;
    mail.subject = subject;
    mail.body = text;
    if (!attachment.empty()) {
        // Some mail programs drop attachments; the last line says where the archive lies.
        mail.body += (text.empty() ? "" : "\n\n") + std::string("The error report is the file ") + attachment;
        mail.attachment = attachment;
    }
    // The mail program is modal to the dialog while it starts.
    Enable(false);
    const bool sent = Platform::ComposeMail(mail);
    // Undone before the result is looked at, so that the dialog is usable again after a failure
    // too.
    Enable(true);
    SetFocus();
    if (!sent) {
        const std::string message =
            "The error report was not sent.  Please send the file\r\n    '" + attachment + "'\r\nto " + recipient + ".";
        Platform::ShowMessageBox(this, message, s_caption, Platform::MessageBoxIcon::Warning,
                                 Platform::MessageBoxButtons::Ok);
    }
    EndDialog(Platform::DialogResult::Ok);
}

void ReportDlg::OnDontSend() { EndDialog(Platform::DialogResult::Cancel); }

void ReportDlg::OnLinkClicked() {
    if (files.empty()) {
        return;
    }
    // The contents dialog works on this very list, not on a copy, so the ticks it keeps are in
    // force at the next BuildZip.
    ReportContentsDlg contents(files);
    contents.DoModal(this);
}

// Opens the folder with the crash files in the desktop's shell; no properties are shown.
void ReportDlg::OnProgramProperties() { Platform::ShellOpen(folders.crash); }

void ReportDlg::OnTimer(uint32_t timerId) {
    if (timerId != HoverTimer) {
        Platform::Dialog::OnTimer(timerId);
        return;
    }
    // Brought into the dialog's client coordinates, the ones the icon's rectangle in its parent is
    // given in.
    const Platform::Point point = ScreenToClient(Platform::GetCursorPos());
    const bool inside = icon.IsCreated() && icon.GetRectInParent().Contains(point);
    // Acts only when the mouse enters or leaves. Without the check on hovering, the second tick
    // over the icon would save the hand itself as previousCursor, and leaving could not bring the
    // old cursor back.
    if (inside && !hovering) {
        hovering = true;
        if (handCursor) {
            previousCursor = Platform::SetCursor(handCursor);
        }
    } else if (!inside && hovering) {
        hovering = false;
        if (handCursor) {
            Platform::SetCursor(previousCursor);
        }
    }
}

bool ReportDlg::OnSetCursor(Platform::WindowId source) {
    // While the mouse is over the icon the base class must not choose, or it could replace the
    // hand before the next tick.
    if (hovering && handCursor) {
        Platform::SetCursor(handCursor);
        return true;
    }
    return Platform::Dialog::OnSetCursor(source);
}
