// The open and save file dialogs: folder navigation (double-click a folder, the Up button, or type a
// folder's path), a list of filters written as "Text files (*.txt)|*.txt|All files (*.*)|*.*||", an
// initial folder, a default extension for names typed without one, "the file must exist" for opening
// and an overwrite question for saving.
#pragma once

#include "platform/widgets/Dialog.h"

#include <string>
#include <utility>
#include <vector>

namespace Platform {

enum class FileDialogKind { Open, Save };

namespace FileDialogFlags {
constexpr uint32_t FileMustExist = 0x1;
constexpr uint32_t PathMustExist = 0x2;
constexpr uint32_t OverwritePrompt = 0x4;
} // namespace FileDialogFlags

struct FileDialogOptions {
    FileDialogKind kind = FileDialogKind::Open;
    std::string filter;           // pairs of name and patterns ("*.bmp;*.jpg"), each ended by '|'
    std::string initialFolder;    // empty: the current folder
    std::string defaultExtension; // ".qmd", "qmd" or "*.qmd"; empty: none added
    std::string fileName;         // the name shown at the start
    std::string title;            // empty: "Open" or "Save As"
    uint32_t flags = 0;
};

// The name and patterns of each filter; a filter without patterns is dropped.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(std::string_view filter);

class FileDialog : public Dialog {
public:
    explicit FileDialog(FileDialogOptions options);
    // The chosen file after OK.
    const std::string& GetPath() const { return path; }
    const std::string& GetFolder() const { return folder; }
    // Shows a folder's subfolders and the files that the current filter lets through.
    bool Navigate(const std::string& folder);
    // The name of each row of the list, folders first.
    std::vector<std::string> GetListedNames() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int32_t id, int32_t code, WindowId source) override;
    void OnOK() override;

private:
    void Refresh();
    void OpenSelectedRow();
    bool Accept(const std::string& path);

    FileDialogOptions options;
    std::vector<std::pair<std::string, std::string>> filters;
    std::string patterns = "*";
    std::string folder;
    std::string path;
};

// Shows the dialog modal to the owner; true with the chosen path, false (path emptied) on Cancel.
bool ShowFileDialog(Window* owner, const FileDialogOptions& options, std::string& path);

} // namespace Platform
