// The rows of the property panel that choose an art file by its picture: texture (an image file), model
// and style. Each shows its label and an 86 x 86 picture of the current file; a click on the picture
// opens the art browser on the row's folder, and the chosen file becomes the row's value. The value is
// the picture's art path: the row keeps no copy of its own.
#pragma once

#include "core/Paths.h"
#include "ui/PreviewPicture.h"
#include "ui/SkinEdit.h"
#include "ui/UIControl.h"
#include "ui/UIRowWindow.h"

#include <cstdint>
#include <memory>
#include <string>

class UIArtGroup : public UIRowWindow, public UIControl {
public:
    ~UIArtGroup() override;

    // Shows the file; with notify reports the picture's path (also when it is empty).
    void SetValue(const std::string& text, bool final, bool notify) override;
    // The current file.
    std::string GetValue() override { return picture->GetArt(); }
    Platform::Window* GetWnd() override { return this; }
    // Only the picture is enabled or disabled; the label stays readable.
    void Enable(bool enable) override { picture->Enable(enable); }
    bool IsEnabled() override { return picture->IsEnabled(); }

    const std::string& GetFolder() const { return folder; }
    FileKind GetKind() const { return kind; }
    PreviewPicture& GetPicture() { return *picture; }
    // Opens the art browser on the row's folder; a file chosen with OK becomes the value, Cancel changes
    // nothing.
    void ChooseFile();

    static constexpr int LabelWidth = 86;

protected:
    // The kinds differ in their picture, the browser's file kind, their height and what a failure says.
    UIArtGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, std::unique_ptr<PreviewPicture> preview,
               FileKind fileKind, const std::string& file, const std::string& label, const std::string& artFolder,
               int extraHeight, const char* failure);
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    // Whether a value that names the file already shown still repaints the row.
    virtual bool RepaintsAlways() const { return false; }

    std::unique_ptr<PreviewPicture> picture;

private:
    FileKind kind;
    std::string folder;
    SkinStatic label;
};

// The texture row: the thumbnail of an image file.
class UITextureGroup : public UIArtGroup {
public:
    UITextureGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& file,
                   const std::string& label, const std::string& folder);
};

// The model row: the model's picture without part choices.
class UIModelGroup : public UIArtGroup {
public:
    UIModelGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& file,
                 const std::string& label, const std::string& folder);

protected:
    bool RepaintsAlways() const override { return true; }
};

// The style row: the stored preview of a style file.
class UIStyleGroup : public UIArtGroup {
public:
    UIStyleGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& file,
                 const std::string& label, const std::string& folder);
};
