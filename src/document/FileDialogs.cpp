// The program's file dialogs.
#include "document/FileDialogs.h"

#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "core/StringTable.h"
#include "document/DocumentStrings.h"
#include "platform/system/FileSystem.h"
#include "platform/system/System.h"
#include "platform/window/Window.h"

namespace {

// The folders that the screen shot, model and movie dialogs remember between uses, in program form, and
// the folder of the last document chosen in the document dialogs.
std::string s_screenshotFolder;
std::string s_modelFolder;
std::string s_movieFolder;
std::string s_documentFolder;
DialogFolderPlace s_place = DialogFolderPlace::InstallFolder;

// Where a dialog of files the program writes for the user starts at first: a folder below the install
// folder, or, among the user's own files, a folder below one of the desktop's user folders.
struct FirstFolder {
    const char* belowInstall; // in program form, with a trailing backslash
    std::string (*userFolder)();
    const char* belowUser; // empty for the user's folder itself
};

constexpr FirstFolder ScreenShots = {"Screen Shots\\", Platform::UserPicturesFolder, "Screen Shots"};
constexpr FirstFolder Movies = {"Movies\\", Platform::UserVideosFolder, ""};

// The first folder in program form with a trailing backslash; empty when the user's folder is wanted
// and there is none (no home folder).
std::string FirstFolderOf(const FirstFolder& first) {
    if (s_place == DialogFolderPlace::InstallFolder) {
        return InstallFolder() + first.belowInstall;
    }
    const std::string user = first.userFolder();
    if (user.empty()) {
        return {};
    }
    const std::string folder = *first.belowUser != 0 ? user + "/" + first.belowUser : user;
    return ToProgramPath(folder) + "\\";
}

// Where saved tree models go, as a data path.
constexpr const char* ModelFolder = "data\\tree\\";

// The name of the document files in the filter of the document dialogs.
constexpr const char* DocumentFilesName = "Quillmere Files";

std::string FolderOf(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool RunDialog(const Platform::FileDialogOptions& options, std::string& path, Platform::Window* parent) {
    Platform::Window* owner = parent != nullptr ? parent : Platform::Window::GetActive();
    const bool chosen = Platform::ShowFileDialog(owner, options, path);
    // The dialog may have changed the current folder; data paths are relative to the install folder.
    ChangeDirectory(InstallFolder());
    return chosen;
}

// A dialog that starts in a remembered folder, at first the given folder (made when missing).
bool RememberingDialog(Platform::FileDialogKind kind, std::string& folder, const std::string& firstFolder,
                       const std::string& kindName, const char* extension, std::string& path,
                       Platform::Window* parent) {
    if (folder.empty() && !firstFolder.empty()) {
        folder = firstFolder;
        MakeDirectories(folder);
    }
    const auto options = MakeFileDialogOptions(kind, kindName, extension, folder);
    if (!RunDialog(options, path, parent)) {
        return false;
    }
    folder = ToProgramPath(FolderOf(path));
    return true;
}

} // namespace

void SetDialogFolderPlace(DialogFolderPlace place) {
    s_place = place;
    s_screenshotFolder.clear();
    s_modelFolder.clear();
    s_movieFolder.clear();
}

Platform::FileDialogOptions MakeFileDialogOptions(Platform::FileDialogKind kind, const std::string& kindName,
                                                  const std::string& extension, const std::string& initialFolder) {
    Platform::FileDialogOptions options;
    options.kind = kind;
    options.filter =
        kindName + " (*" + extension + ")|*" + extension + "|" + LoadString(StringId::AllFiles) + " (*.*)|*.*||";
    options.defaultExtension = "*" + extension;
    options.initialFolder = initialFolder.empty() ? std::string() : Platform::HostPath(initialFolder);
    options.flags = kind == Platform::FileDialogKind::Open
                        ? Platform::FileDialogFlags::FileMustExist
                        : Platform::FileDialogFlags::OverwritePrompt | Platform::FileDialogFlags::PathMustExist;
    return options;
}

bool OpenSampleDialog(std::string& path, Platform::Window* parent) {
    const std::string folder = InstallFolder() + "Sample Water Gardens\\";
    ChangeDirectory(folder);
    const auto options =
        MakeFileDialogOptions(Platform::FileDialogKind::Open, DocumentString(StringId::SampleGardens), ".qmd", folder);
    return RunDialog(options, path, parent);
}

std::string DocumentDialogFolder(const std::string& current) {
    if (const std::string folder = FolderOf(current); !folder.empty()) {
        return folder;
    }
    if (!s_documentFolder.empty()) {
        return s_documentFolder;
    }
    // Never the install folder, which a user's gardens have no place in.
    const std::string documents = Platform::UserDocumentsFolder();
    return documents.empty() ? std::string() : documents + "/";
}

namespace {

// A document dialog: it starts in the document's folder and remembers where the chosen file lies.
bool RunDocumentDialog(Platform::FileDialogKind kind, const std::string& current, std::string& path,
                       Platform::Window* parent) {
    auto options = MakeFileDialogOptions(kind, DocumentFilesName, ".qmd", DocumentDialogFolder(current));
    if (kind == Platform::FileDialogKind::Save) {
        options.fileName = current.substr(FolderOf(current).size());
    }
    if (!RunDialog(options, path, parent)) {
        return false;
    }
    s_documentFolder = FolderOf(path);
    return true;
}

} // namespace

bool DocumentOpenDialog(const std::string& current, std::string& path, Platform::Window* parent) {
    return RunDocumentDialog(Platform::FileDialogKind::Open, current, path, parent);
}

bool DocumentSaveDialog(const std::string& current, std::string& path, Platform::Window* parent) {
    return RunDocumentDialog(Platform::FileDialogKind::Save, current, path, parent);
}

bool StyleFileDialog(std::string& path, Platform::Window* parent, const std::string& initialFolder) {
    const auto options = MakeFileDialogOptions(Platform::FileDialogKind::Save, DocumentString(StringId::StyleFiles),
                                               ".sty", initialFolder);
    return RunDialog(options, path, parent);
}

bool ScreenshotDialog(std::string& path, Platform::Window* parent) {
    return RememberingDialog(Platform::FileDialogKind::Save, s_screenshotFolder, FirstFolderOf(ScreenShots),
                             DocumentString(StringId::BitmapFiles), ".bmp", path, parent);
}

bool ScreenshotOpenDialog(std::string& path, Platform::Window* parent) {
    return RememberingDialog(Platform::FileDialogKind::Open, s_screenshotFolder, FirstFolderOf(ScreenShots),
                             DocumentString(StringId::BitmapFiles), ".bmp", path, parent);
}

bool ModelFileDialog(std::string& path, Platform::Window* parent) {
    // Trees are written among the user's own data, where the program finds them by their data path (the
    // installed data may not be written): the dialog starts where the file will go.
    if (s_modelFolder.empty()) {
        DataFileSystem* files = DataFileSystem::Current();
        const std::string own = files != nullptr ? files->MakeUserFolder(ModelFolder) : std::string();
        s_modelFolder = own.empty() ? std::string() : ToProgramPath(own);
    }
    return RememberingDialog(Platform::FileDialogKind::Save, s_modelFolder, InstallFolder() + ModelFolder,
                             "Model files", ".qvm", path, parent);
}

bool MovieFileDialog(std::string& path, Platform::Window* parent) {
    return RememberingDialog(Platform::FileDialogKind::Save, s_movieFolder, FirstFolderOf(Movies),
                             DocumentString(StringId::MovieFiles), ".avi", path, parent);
}
