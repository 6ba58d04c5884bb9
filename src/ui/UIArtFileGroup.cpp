// The art file row.
#include "ui/UIArtFileGroup.h"

#include "core/Paths.h"
#include "core/StringTable.h"
#include "document/FileDialogs.h"
#include "platform/ControlStyle.h"
#include "platform/widgets/Widget.h"
#include "ui/UIGroups.h"
#include "ui/UIHost.h"
#include "ui/UIPanelLocal.h"

using Platform::Rect;

namespace {

// The name shown for a file: without its folder.
std::string FileName(const std::string& path) {
    // Either kind of slash ends the folder part, so "data/art\\wall.png" shows as "wall.png". A
    // path ending in a slash gives an empty name.
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Each filter is a description and its patterns, closed by a bar, so that ChooseFile can append
// the entry for all files directly.
const char* FilterOf(ArtFileKind kind) {
    switch (kind) {
    case ArtFileKind::Texture:
        return "Image files (*.jpg;*.png;*.tga;*.bmp;*.dds)|*.jpg;*.jpeg;*.png;*.tga;*.bmp;*.dds|";
    case ArtFileKind::Model:
        return "Model files (*.qvm)|*.qvm|";
    case ArtFileKind::Style:
        return "Style files (*.sty)|*.sty|";
    }
    return "";
}

const char* CreateFailedText(ArtFileKind kind) {
    switch (kind) {
    case ArtFileKind::Model:
        return "Error creating model group window";
    case ArtFileKind::Style:
        return "Error creating style group window";
    default:
        return "Error creating texture group window";
    }
}

} // namespace

UIArtFileGroup::UIArtFileGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, ArtFileKind fileKind,
                               const std::string& value, const std::string& labelText, const std::string& artFolder)
    : UIControl(ownerControl, rowId), kind(fileKind), folder(artFolder) {
    Platform::Window* parent = ownerControl != nullptr ? ownerControl->GetWnd() : nullptr;
    // Without a parent or a row window the constructor stops here, leaving the value empty and the
    // owner without a report. The row is 22 high whatever the bottom of the rectangle says.
    if (parent == nullptr ||
        !CreateRow(*parent, {rect.left, rect.top, rect.right, rect.top + 22}, 0, CreateFailedText(kind))) {
        return;
    }
    // Label and name share the first 181 pixels, split at this position; the button follows after
    // a gap of 3.
    const int left = UIPanelLocal::ControlLeft(labelText, 181 - 50);
    label.Create(*this, {0, 0, left, 22}, 0, labelText);
    name.Create(*this, {left, 0, 181, 22}, NameId, {});
    // Lets the name report clicks, which OnChildCommand treats like clicks on the button.
    name.ModifyStyle(0, Platform::ControlStyle::Notify);
    button.Create(*this, {184, 0, 215, 22}, ButtonId, "...");
    // The owner already receives a final report of the starting value during construction.
    SetValue(value, true, true);
}

UIArtFileGroup::~UIArtFileGroup() { Destroy(); }

// The row shows only the bare name, while the member and the owner get the whole path.
void UIArtFileGroup::SetValue(const std::string& text, bool final, bool notify) {
    file = text;
    name.SetText(FileName(file));
    name.Invalidate();
    if (owner != nullptr && notify) {
        owner->OnControl(id, file, final);
    }
}

void UIArtFileGroup::ChooseFile() {
    std::string initial = folder.empty() ? InstallFolder() : MakeAbsolutePath(folder);
    auto options = MakeFileDialogOptions(Platform::FileDialogKind::Open, "", "", initial);
    options.filter = std::string(FilterOf(kind)) + LoadString(StringId::AllFiles) + " (*.*)|*.*||";
    options.defaultExtension.clear();
    options.fileName = FileName(file);
    std::string chosen;
    const bool ok = Platform::ShowFileDialog(GetUIHost().GetMainWindow(), options, chosen);
    // A file dialog can change the current directory, so it is set back after Cancel as well, and
    // before the chosen path is made relative.
    ChangeDirectory(InstallFolder());
    if (ok) {
        SetValue(MakeRelativePath(ToProgramPath(chosen)), true, true);
    }
}

bool UIArtFileGroup::OnChildCommand(int32_t childId, int32_t code) {
    if (code == Platform::Notify::Clicked && (childId == ButtonId || childId == NameId)) {
        ChooseFile();
        return true;
    }
    return false;
}

// IsEnabled asks the button alone, so all three controls have to be switched together.
void UIArtFileGroup::Enable(bool enable) {
    label.Enable(enable);
    name.Enable(enable);
    button.Enable(enable);
}
