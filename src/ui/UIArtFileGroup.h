// The row of an art file (an image, a model or a style file): its label, the file's name, and a "..."
// button that chooses another file of the kind through the file dialog, starting in the row's art
// folder. The chosen file becomes the row's value as a path relative to the program folder.
//
// This row stands in for the texture, model and style rows with their previews, which come with the
// art browser.
#pragma once

#include "ui/SkinButton.h"
#include "ui/SkinEdit.h"
#include "ui/UIControl.h"
#include "ui/UIRowWindow.h"

#include <cstdint>
#include <string>

enum class ArtFileKind { Texture, Model, Style };

class UIArtFileGroup : public UIRowWindow, public UIControl {
public:
    UIArtFileGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, ArtFileKind kind, const std::string& file,
                   const std::string& label, const std::string& folder);
    ~UIArtFileGroup() override;

    // Shows the file; with notify reports it (also when empty).
    void SetValue(const std::string& text, bool final, bool notify) override;
    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override;
    bool IsEnabled() override { return button.Platform::Window::IsEnabled(); }
    const std::string& GetFile() const { return file; }
    const std::string& GetFolder() const { return folder; }
    ArtFileKind GetKind() const { return kind; }
    // Opens the file dialog; a chosen file is reported, Cancel changes nothing.
    void ChooseFile();

    static constexpr int32_t ButtonId = 100;
    static constexpr int32_t NameId = 101;

protected:
    bool OnChildCommand(int32_t id, int32_t code) override;

private:
    ArtFileKind kind;
    std::string file;
    std::string folder;
    SkinStatic label{SkinStatic::Layout::CentredLine};
    SkinLabel name;
    SkinButton button;
};
