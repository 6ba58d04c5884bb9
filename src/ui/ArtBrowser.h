// "Choose artwork": the modal dialog in which the user picks one art file (an image, a model or a style
// file) of a folder by its thumbnail. The texture, model and style rows of the property panel open it on
// their folder with their current file; after OK the caller reads the chosen file back, relative to the
// program folder. The dialog can be resized (not below 300 x 300) and keeps its place between runs.
#pragma once

#include "core/Paths.h"
#include "ui/SkinDialog.h"

#include <cstdint>
#include <memory>
#include <string>

class ArtThumbnails;

class ArtBrowser : public SkinDialog {
public:
    static constexpr int32_t OkId = 1;
    static constexpr int32_t CancelId = 2;
    static constexpr Platform::Size MinimumSize{300, 300};

    // Lists nothing until the dialog runs. The folder must end in a backslash or name a file inside it.
    ArtBrowser(Platform::Window* parent, FileKind kind, const std::string& currentFile, const std::string& folder);
    ~ArtBrowser() override;

    // Modal over the parent: 1 (OK) or 2 (Cancel).
    int RunModal() { return SkinDialog::RunModal(parent); }

    FileKind GetKind() const { return kind; }
    // The chosen file relative to the program folder; empty when none.
    const std::string& GetSelection() const { return selection; }
    // Stores the file as the selection (relative), shows where it is and enables OK for a file.
    void SetSelection(const std::string& path);
    // Places the grid, the label and the buttons by the client size.
    void Layout();
    ArtThumbnails* GetThumbnails() const { return thumbnails.get(); }

    // Ends the dialog with OK when a file is chosen; nothing otherwise.
    void OnOK() override;

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnSize(Platform::Size size) override;
    void ShowHelp() override;

private:
    Platform::Window* parent;
    FileKind kind;
    std::string selection;
    std::string folder;
    std::unique_ptr<ArtThumbnails> thumbnails;
};
