// File dialogs.
#include "platform/widgets/FileDialog.h"

#include "platform/ResourceIds.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/ListView.h"
#include "platform/window/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace Platform {

namespace {

// "%s" of a text replaced by a value.
std::string Format(std::string text, const std::string& value) {
    // Only the first "%s" is replaced, so one inside the value, a file name for instance, stays as
    // it is. A text without the mark comes back unchanged.
    size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, value);
    }
    return text;
}

// The folder above, without a slash at its end: "/a/b/" gives "/a", while "/a" and "/" both give
// "/". A closing slash is cut first, or the search would find that one and return the same folder.
std::string Parent(const std::string& folder) {
    if (folder.size() <= 1) {
        return "/";
    }
    std::string trimmed = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    size_t slash = trimmed.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : trimmed.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
    // An absolute name replaces the folder, so a full path typed by hand works from anywhere.
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Removes "." and ".." steps and repeated slashes of an absolute path.
std::string Normalise(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    // Splits at the slashes and keeps the steps on a stack: "/a/./b//../c" collects a and b, drops
    // b at ".." and ends as "/a/c". At the root ".." has nothing to drop and is ignored. The
    // result starts with a slash even if the path did not.
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        std::string part = path.substr(i, slash - i);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts) {
        result += "/" + part;
    }
    return result.empty() ? "/" : result;
}

std::string SizeText(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return {};
    }
    // Rounds up, so 1 byte and 1024 bytes both show as 1 KB and 1025 bytes as 2 KB; only an empty
    // file shows 0. If stat fails, the text is empty.
    long long kb = (static_cast<long long>(info.st_size) + 1023) / 1024;
    return std::to_string(kb) + " KB";
}

// Tries the patterns of a list such as "*.png;*.jpg" one after the other. Empty entries are
// skipped, so an empty list matches no name.
bool MatchesAny(const std::string& name, const std::string& patterns) {
    size_t i = 0;
    while (i <= patterns.size()) {
        size_t semicolon = patterns.find(';', i);
        if (semicolon == std::string::npos) {
            semicolon = patterns.size();
        }
        std::string pattern = patterns.substr(i, semicolon - i);
        if (!pattern.empty() && MatchWildcard(name, pattern)) {
            return true;
        }
        i = semicolon + 1;
    }
    return false;
}

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Small pictures of a folder and a file for the list.
std::vector<Bitmap> ListImages() {
    Bitmap folder(16, 16, 0);
    Bitmap file(16, 16, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool tab = y >= 2 && y < 4 && x >= 1 && x < 7;
            bool body = y >= 4 && y < 14 && x >= 1 && x < 15;
            bool edge = body && (y == 4 || y == 13 || x == 1 || x == 14);
            if (tab || body) {
                folder.SetPixel(x, y, edge || tab ? 0xFFC89A2E : 0xFFF2C94C);
            }
            bool page = x >= 3 && x < 13 && y >= 1 && y < 15;
            bool pageEdge = page && (x == 3 || x == 12 || y == 1 || y == 14);
            bool line = page && !pageEdge && x >= 5 && x < 11 && (y == 5 || y == 8 || y == 11);
            if (page) {
                file.SetPixel(x, y, pageEdge ? 0xFF7A7A7A : line ? 0xFFA8B8D0 : 0xFFFFFFFF);
            }
        }
    }
    // The order is part of the contract with Refresh, which gives a folder row picture 0 and a
    // file row picture 1.
    return {folder, file};
}

} // namespace

std::vector<std::pair<std::string, std::string>> ParseFileFilter(std::string_view filter) {
    std::vector<std::string> parts;
    size_t i = 0;
    // Splits "Images|*.png|All|*" into four parts, read below as two pairs of name and patterns.
    // Empty parts keep their place here, otherwise a missing one would shift all the pairs after
    // it.
    while (i < filter.size()) {
        size_t bar = filter.find('|', i);
        if (bar == std::string_view::npos) {
            bar = filter.size();
        }
        parts.emplace_back(filter.substr(i, bar - i));
        i = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> filters;
    // A name left without patterns at the end is dropped, and so is a pair with an empty half:
    // "A||B|*" yields only B.
    for (size_t k = 0; k + 1 < parts.size(); k += 2) {
        if (!parts[k].empty() && !parts[k + 1].empty()) {
            filters.emplace_back(parts[k], parts[k + 1]);
        }
    }
    return filters;
}

// The first filter's patterns are set here, before any list exists, so that the first Refresh
// already filters. The default extension is brought to the form ".txt", whether it was given as
// "*.txt", "txt" or ".txt"; "*" and "." become empty, which means that Accept adds nothing.
FileDialog::FileDialog(FileDialogOptions setup) : Dialog(DialogId::File), options(std::move(setup)) {
    filters = ParseFileFilter(options.filter);
    if (!filters.empty()) {
        patterns = filters.front().second;
    }
    std::string& extension = options.defaultExtension;
    if (!extension.empty() && extension[0] == '*') {
        extension.erase(0, 1);
    }
    if (!extension.empty() && extension[0] != '.') {
        extension.insert(0, ".");
    }
    if (extension == ".") {
        extension.clear();
    }
}

bool FileDialog::OnInitDialog() {
    bool saving = options.kind == FileDialogKind::Save;
    SetText(!options.title.empty() ? options.title
            : saving               ? GetResourceText(StringId::SaveAsTitle, "Save As")
                                   : GetResourceText(StringId::OpenTitle, "Open"));
    if (Window* ok = GetItem(DialogResult::Ok)) {
        ok->SetText(saving ? "&Save" : "&Open");
    }
    if (auto* list = dynamic_cast<ListView*>(GetItem(ControlId::FileList))) {
        // The name column takes what the other two leave, 70 + 80 = 150: a list 402 wide gives it
        // 250.
        int width = list->GetClientRect().Width() - 2;
        list->AddColumn("Name", width - 150);
        list->AddColumn("Size", 70);
        list->AddColumn("Type", 80);
        list->SetImageList(ListImages());
    }
    if (auto* combo = dynamic_cast<ComboBox*>(GetItem(ControlId::FileType))) {
        for (const auto& [name, filePatterns] : filters) {
            combo->AddString(name);
        }
        combo->SetSelection(filters.empty() ? -1 : 0);
    }
    SetItemText(ControlId::FileName, options.fileName);
    std::string start = options.initialFolder.empty() ? GetCurrentDirectory() : options.initialFolder;
    // A relative start folder is taken from the current directory, because Normalise would
    // otherwise treat it as lying under the root.
    if (!start.empty() && start[0] != '/') {
        start = Join(GetCurrentDirectory(), start);
    }
    // Navigate fills the list, so it comes after columns and pictures are set up. If the wanted
    // folder does not exist, the current directory is shown in its place.
    if (!Navigate(start)) {
        Navigate(GetCurrentDirectory());
    }
    if (Window* name = GetItem(ControlId::FileName)) {
        FocusControl(*name);
        // False says that the focus has already been placed; true leaves it to the dialog.
        return false;
    }
    return true;
}

// The member folder changes only after the target is known to exist, so a failed call leaves the
// folder and the list as they were. This keeps folder an absolute, normalised path that Join and
// Parent can build on.
bool FileDialog::Navigate(const std::string& target) {
    std::string normal = Normalise(target);
    if (!DirectoryExists(normal)) {
        return false;
    }
    folder = normal;
    Refresh();
    return true;
}

// Rebuilds the rows from folder and patterns. Whoever changes patterns has to call this
// afterwards, while Navigate does so itself.
void FileDialog::Refresh() {
    SetItemText(ControlId::FileFolder, folder);
    auto* list = dynamic_cast<ListView*>(GetItem(ControlId::FileList));
    if (!list) {
        return;
    }
    list->Clear();
    std::vector<DirectoryEntry> entries = ListDirectory(folder, "*");
    auto byName = [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                            [](char x, char y) { return std::tolower(x) < std::tolower(y); });
    };
    std::sort(entries.begin(), entries.end(), byName);
    // The first pass adds the folders and the second the files, so folders stand on top, each
    // group in name order. Names starting with a dot are left out.
    for (int pass = 0; pass < 2; ++pass) {
        for (const DirectoryEntry& entry : entries) {
            bool hidden = !entry.name.empty() && entry.name[0] == '.';
            if (hidden || entry.isDirectory != (pass == 0)) {
                continue;
            }
            // The patterns apply to files only; folders stay listed so that one can still move
            // through them.
            if (!entry.isDirectory && !MatchesAny(entry.name, patterns)) {
                continue;
            }
            int row = list->AddRow(entry.name, entry.isDirectory ? 0 : 1);
            // The row data tells a folder (1) from a file (0). Selection, double-click and Enter
            // all decide by it, not by the text in the type column.
            list->SetRowData(row, entry.isDirectory ? 1 : 0);
            if (entry.isDirectory) {
                list->SetCell(row, 2, "Folder");
            } else {
                list->SetCell(row, 1, SizeText(Join(folder, entry.name)));
                size_t dot = entry.name.rfind('.');
                std::string type = "File";
                // The type comes from what follows the last dot: "photo.png" becomes "PNG file",
                // while "README" or a name ending in a dot stays "File".
                if (dot != std::string::npos && dot + 1 < entry.name.size()) {
                    type = entry.name.substr(dot + 1);
                    for (char& c : type) {
                        c = char(std::toupper(static_cast<unsigned char>(c)));
                    }
                    type += " file";
                }
                list->SetCell(row, 2, type);
            }
        }
    }
}

std::vector<std::string> FileDialog::GetListedNames() const {
    std::vector<std::string> names;
    if (auto* list = dynamic_cast<ListView*>(GetItem(ControlId::FileList))) {
        for (int i = 0; i < list->GetRowCount(); ++i) {
            names.push_back(list->GetCell(i, 0));
        }
    }
    return names;
}

void FileDialog::OpenSelectedRow() {
    auto* list = dynamic_cast<ListView*>(GetItem(ControlId::FileList));
    if (!list || list->GetSelection() < 0) {
        return;
    }
    int row = list->GetSelection();
    if (list->GetRowData(row) == 1) {
        Navigate(Join(folder, list->GetCell(row, 0)));
    } else {
        // A file goes by way of the name field and OnOK, so a double-click passes the same checks
        // as a typed name.
        SetItemText(ControlId::FileName, list->GetCell(row, 0));
        OnOK();
    }
}

bool FileDialog::OnCommand(int32_t id, int32_t code, WindowId source) {
    if (id == ControlId::FileUp && code == Notify::Clicked) {
        Navigate(Parent(folder));
        return true;
    }
    if (id == ControlId::FileList) {
        auto* list = dynamic_cast<ListView*>(GetItem(ControlId::FileList));
        // Selecting a file copies its name into the field. A selected folder leaves the field
        // alone, so a name typed for saving survives while looking through folders.
        if (code == Notify::SelectionChanged && list && list->GetSelection() >= 0 &&
            list->GetRowData(list->GetSelection()) == 0) {
            SetItemText(ControlId::FileName, list->GetCell(list->GetSelection(), 0));
        } else if (code == Notify::DoubleClicked) {
            OpenSelectedRow();
        }
        return true;
    }
    if (id == ControlId::FileType && code == Notify::SelectionChanged) {
        auto* combo = dynamic_cast<ComboBox*>(GetItem(ControlId::FileType));
        int index = combo ? combo->GetSelection() : -1;
        if (index >= 0 && size_t(index) < filters.size()) {
            // Choosing a type also replaces a pattern that was typed into the name field.
            patterns = filters[size_t(index)].second;
            Refresh();
        }
        return true;
    }
    return Dialog::OnCommand(id, code, source);
}

void FileDialog::OnOK() {
    std::string name = GetItemText(ControlId::FileName);
    // Surrounding blanks are not part of a name typed by hand.
    size_t first = name.find_first_not_of(' ');
    // "  a b " becomes "a b". With blanks alone nothing is found, and the npos case gives an empty
    // name before substr could be called with it.
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (name.empty()) {
        // Enter on a folder row opens it.
        auto* list = dynamic_cast<ListView*>(GetItem(ControlId::FileList));
        if (list && list->GetSelection() >= 0 && list->GetRowData(list->GetSelection()) == 1) {
            OpenSelectedRow();
        }
        return;
    }
    // Only "~" alone or before a slash stands for the home folder; "~name" remains an ordinary
    // name. If HOME is not set, the text is left as typed.
    if (name[0] == '~' && (name.size() == 1 || name[1] == '/') && std::getenv("HOME")) {
        name = std::string(std::getenv("HOME")) + name.substr(1);
    }
    std::string full = Normalise(Join(folder, name));
    if (HasWildcard(name)) {
        // A pattern typed as the name filters the list.
        size_t slash = full.rfind('/');
        if (Navigate(full.substr(0, std::max<size_t>(slash, 1)))) {
            patterns = full.substr(slash + 1);
            // Navigate has listed the folder with the previous patterns, so the list is built
            // again with the new ones.
            Refresh();
        }
        SetItemText(ControlId::FileName, patterns);
        return;
    }
    // A folder's name opens that folder, in a save dialog too, and the field is cleared for the
    // name of a file in it.
    if (DirectoryExists(full)) {
        Navigate(full);
        SetItemText(ControlId::FileName, "");
        return;
    }
    Accept(full);
}

// Runs the last checks on an absolute path. When one fails it returns false without ending the
// dialog, so the user can correct the name.
bool FileDialog::Accept(const std::string& chosen) {
    std::string full = chosen;
    std::string leaf = full.substr(full.rfind('/') + 1);
    bool saving = options.kind == FileDialogKind::Save;
    // With ".txt" as default, "notes" is saved as "notes.txt". When opening, an existing file
    // called "notes" is taken as it is. A name with a dot in it keeps its own ending. The leaf is
    // extended along with the path, since the messages below show it.
    if (!options.defaultExtension.empty() && leaf.find('.') == std::string::npos && (saving || !FileExists(full))) {
        full += options.defaultExtension;
        leaf += options.defaultExtension;
    }
    std::string parentFolder = Parent(full);
    if (!DirectoryExists(parentFolder)) {
        ShowMessageBox(
            this, Format(GetResourceText(StringId::FolderNotOpened, "%s\nThis folder cannot be opened."), parentFolder),
            GetText());
        return false;
    }
    if (!saving && (options.flags & FileDialogFlags::FileMustExist) && !FileExists(full)) {
        ShowMessageBox(
            this,
            Format(GetResourceText(StringId::FileNotFound, "%s\nFile not found.\nCheck the file name and try again."),
                   leaf),
            GetText());
        return false;
    }
    // This comes after the extension was added, so the question concerns the file that would
    // really be written.
    if (saving && (options.flags & FileDialogFlags::OverwritePrompt) && FileExists(full)) {
        // Where nobody can answer, the file stays as it is.
        if (ShowMessageBox(
                this,
                Format(GetResourceText(StringId::ReplaceQuestion, "%s already exists.\nDo you want to replace it?"),
                       leaf),
                GetText(), MessageBoxIcon::Question, MessageBoxButtons::YesNo,
                MessageBoxResult::No) != MessageBoxResult::Yes) {
            return false;
        }
    }
    // The path is stored before the dialog ends, because ShowFileDialog reads it once DoModal
    // returns.
    path = full;
    EndDialog(DialogResult::Ok);
    return true;
}

bool ShowFileDialog(Window* owner, const FileDialogOptions& options, std::string& path) {
    FileDialog dialog(options);
    if (dialog.DoModal(owner) == DialogResult::Ok) {
        path = dialog.GetPath();
        return true;
    }
    // Cancelling empties the caller's path, so a value it held before the call is lost; the return
    // value tells the two outcomes apart.
    path.clear();
    return false;
}

} // namespace Platform
