// The art browser dialog: opening on a folder, the selection, the layout and the stored placement.
#include "ui/ArtBrowser.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/SettingsBackend.h"
#include "document/Scene.h"
#include "platform/ResourceIds.h"
#include "platform/system/FileSystem.h"
#include "ui/ArtThumbnails.h"
#include "ui/WindowPlacement.h"

namespace {

// Where a file is, as this system writes paths: in the per-user data folder when that holds it, else in
// the installation.
std::string WhereIs(const std::string& path) {
    // Without a current data file system the path falls through to the installation.
    DataFileSystem* files = DataFileSystem::Current();
    if (files != nullptr && files->IsUserFile(path)) {
        return files->GetUserFolder() + Platform::HostPath(MakeRelativePath(path));
    }
    return Platform::HostPath(MakeAbsolutePath(path));
}

} // namespace

// The grid gets a reference to a dialog still under construction, and its constructor only stores
// it. The current file stays in the form given until OnInitDialog passes it through SetSelection.
ArtBrowser::ArtBrowser(Platform::Window* owner, FileKind fileKind, const std::string& currentFile,
                       const std::string& artFolder)
    : SkinDialog(DialogId::ArtBrowser, 0), parent(owner), kind(fileKind), selection(currentFile), folder(artFolder),
      thumbnails(std::make_unique<ArtThumbnails>(*this)) {}

// Virtual calls made from here still reach this class's OnDestroy, which stores the placement;
// from the base destructor they no longer would.
ArtBrowser::~ArtBrowser() {
    // The grid is a child of the dialog's window: it goes with the window, before the object.
    Destroy();
    thumbnails.reset();
}

bool ArtBrowser::OnCreate() {
    if (!SkinDialog::OnCreate()) {
        return false;
    }
    return thumbnails->Create();
}

// The grid is filled before SetSelection runs, and it finds the current file by asking this dialog
// for its selection. That works with the path as the caller gave it, because the grid compares
// paths made relative.
bool ArtBrowser::OnInitDialog() {
    if (!folder.empty()) {
        const PathParts parts = SplitPath(MakeAbsolutePath(folder));
        // Leaving out the name part lets the caller pass a file: its folder is then listed. The
        // grid appends "preview\" directly, so the path has to end in a backslash.
        std::string absolute = parts.drive + parts.directory;
        if (absolute.empty() || absolute.back() != '\\') {
            absolute += '\\';
        }
        thumbnails->SetFolder(absolute);
    }
    SetSelection(selection);
    Layout();
    SetMinimumSize(MinimumSize);
    std::vector<uint8_t> bytes;
    if (App::Get().GetSettingsBackend().GetBinary(SettingsScope::User, UserSettingsKey, ArtBrowserPlacementValue,
                                                  bytes)) {
        if (const std::optional<WindowPlacementRecord> record = ReadWindowPlacement(bytes)) {
            ApplyWindowPlacement(*this, *record);
        }
    }
    // The grid has the focus, so that the wheel scrolls it at once.
    thumbnails->SetFocus();
    return false;
}

void ArtBrowser::OnDestroy() {
    // The placement is read while the window still exists, so before the base class handles the
    // destruction. It is stored after Cancel as well as after OK.
    App::Get().GetSettingsBackend().SetBinary(SettingsScope::User, UserSettingsKey, ArtBrowserPlacementValue,
                                              WriteWindowPlacement(GetWindowPlacement(*this)));
    SkinDialog::OnDestroy();
}

void ArtBrowser::SetSelection(const std::string& path) {
    // OnInitDialog passes the selection itself, so path may already be the relative form after
    // this line. WhereIs converts whatever form it gets.
    selection = MakeRelativePath(path);
    if (Platform::Window* label = GetItem(ControlId::ArtSelection)) {
        label->SetText(path.empty() ? std::string() : WhereIs(path));
        label->Invalidate();
    }
    if (Platform::Window* ok = GetItem(OkId)) {
        ok->Enable(!selection.empty());
    }
}

void ArtBrowser::OnOK() {
    // A double click in the grid calls this directly, so the disabled OK button alone would not
    // stop an empty choice.
    if (!selection.empty()) {
        EndDialog(Platform::DialogResult::Ok);
    }
}

void ArtBrowser::Layout() {
    if (!IsCreated()) {
        return;
    }
    const Platform::DialogUnits& u = GetUnits();
    const Platform::Rect client = GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    // A very small client area makes some widths or heights negative; they become 0.
    auto place = [](Platform::Window* window, int x, int y, int width, int height) {
        if (window != nullptr && window->IsCreated()) {
            window->Move(Platform::Rect::FromSize({x, y}, {std::max(width, 0), std::max(height, 0)}));
            window->Invalidate();
        }
    };
    // In dialog units the grid ends 24 above the bottom edge, clear of the row below it. In that
    // row the label ends 114 from the right edge, OK runs from 110 to 60 and Cancel from 57 to 7.
    place(thumbnails.get(), u.ToPixelsX(2), u.ToPixelsY(4), w - u.ToPixelsX(4), h - u.ToPixelsY(20) - u.ToPixelsY(8));
    place(GetItem(ControlId::ArtSelection), u.ToPixelsX(4), h - u.ToPixelsY(16), w - u.ToPixelsX(118), u.ToPixelsY(12));
    place(GetItem(OkId), w - u.ToPixelsX(110), h - u.ToPixelsY(17), u.ToPixelsX(50), u.ToPixelsY(14));
    place(GetItem(CancelId), w - u.ToPixelsX(57), h - u.ToPixelsY(17), u.ToPixelsX(50), u.ToPixelsY(14));
}

void ArtBrowser::OnSize(Platform::Size size) {
    SkinDialog::OnSize(size);
    Layout();
    Invalidate();
}

void ArtBrowser::ShowHelp() {
    if (Scene* scene = Scene::Get()) {
        scene->ShowContextHelp();
    }
}
