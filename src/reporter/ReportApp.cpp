// The crash reporter's start: the arguments, the display, the resources and the main dialog.
#include "reporter/ReportApp.h"

#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"
#include "platform/system/FileSystem.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "reporter/ReportDlg.h"
#include "reporter/ReportFiles.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// What the report holds and where, for a user without a display or without the dialog.
std::string WhereTheFilesLie(const std::string& programName, const ReportFolders& folders) {
    std::string text = programName +
                       " has encountered a problem and needed to close. The error report's files lie "
                       "in " +
                       folders.crash + ":";
    for (const auto& file : CollectFiles(folders)) {
        text += "\n    " + file->path;
    }
    return text;
}

} // namespace

int ReportMain(int argc, char** argv) {
    if (argc < 2 || argv[1] == nullptr) {
        return 0;
    }
    const std::string programName = FileNameOnly(argv[1]);
    if (programName.empty()) {
        return 0;
    }
    ReportFolders folders;
    folders.own = Platform::ExecutableDirectory();
    folders.crash = folders.own;
    const bool display = Platform::InitWindowing();
    if (argc >= 3 && argv[2] != nullptr && argv[2][0] != '\0') {
        char resolved[PATH_MAX];
        if (realpath(argv[2], resolved) == nullptr || !Platform::DirectoryExists(resolved)) {
            const std::string message = std::string("There is no folder ") + argv[2] + " with a crash report.";
            std::fprintf(stderr, "Snagwell: %s\n", message.c_str());
            if (display) {
                Platform::ShowMessageBox(nullptr, message, "Snagwell", Platform::MessageBoxIcon::Error,
                                         Platform::MessageBoxButtons::Ok);
                Platform::ShutdownWindowing();
            }
            return 1;
        }
        folders.crash = resolved;
    }
    if (!display) {
        std::printf("%s\n", WhereTheFilesLie(programName, folders).c_str());
        return 0;
    }
    // The resources lie beside the reporter in a build tree, in the shared data folder once installed.
    const std::string shared = Platform::SharedDataDirectory();
    Platform::GetResources().LoadFolder(Platform::DirectoryExists(folders.own + "/data/resources") || shared.empty()
                                            ? folders.own + "/data/resources"
                                            : shared + "/data/resources");
    // The reporter's own icon in the frame of each of its windows.
    if (const Platform::Bitmap* icon = Platform::GetResources().GetIcon(IconId::Reporter)) {
        Platform::SetProgramIcon(*icon);
    }
    ReportDlg dialog(programName, folders);
    if (dialog.DoModal(nullptr) < 0) {
        // Without its dialog the reporter can still say where the report is.
        Platform::ShowMessageBox(nullptr, WhereTheFilesLie(programName, folders), "Snagwell",
                                 Platform::MessageBoxIcon::Error, Platform::MessageBoxButtons::Ok);
    }
    Platform::ShutdownWindowing();
    return 0;
}
