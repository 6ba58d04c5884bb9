// The texture, model and style rows.
#include "ui/UIArtGroups.h"

#include "core/App.h"
#include "core/TextFormat.h"
#include "ui/ArtBrowser.h"
#include "ui/UIHost.h"
#include "ui/UIPanelLocal.h"

using Platform::Rect;

namespace {

// Below the picture's frame: a texture row has a fixed margin, the model and style rows a quarter of a
// line of the interface font.
int QuarterLine() { return UIPanelLocal::CharHeight() * 2 / 8; }

} // namespace

// The preview decides the row's height: its frame plus extraHeight, with the bottom of the
// rectangle ignored. The picture is taken over before anything can fail, so it exists even when no
// row window was made.
UIArtGroup::UIArtGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect,
                       std::unique_ptr<PreviewPicture> preview, FileKind fileKind, const std::string& file,
                       const std::string& labelText, const std::string& artFolder, int extraHeight, const char* failure)
    : UIControl(ownerControl, rowId), picture(std::move(preview)), kind(fileKind), folder(artFolder) {
    Platform::Window* parent = ownerControl != nullptr ? ownerControl->GetWnd() : nullptr;
    const Platform::Size frame = picture->GetFrameSize();
    const int height = frame.height + extraHeight;
    if (parent == nullptr || !CreateRow(*parent, {rect.left, rect.top, rect.right, rect.top + height}, 0, failure)) {
        return;
    }
    label.Create(*this, {0, 0, LabelWidth, height}, 0, labelText);
    // The picture starts 5 pixels down. With a frame 64 high and an extra height of 5, the row is
    // 69 high and the picture fills 5 to 69.
    if (!picture->Create(*this, {LabelWidth, 5, LabelWidth + frame.width, 5 + frame.height}, 0)) {
        App::Get().FatalError("%s", failure);
        return;
    }
    // While the panel is being made it takes no notice of this report.
    SetValue(file, true, true);
}

// The picture's window is a child of the row, so it goes first, while its parent still exists.
UIArtGroup::~UIArtGroup() {
    picture.reset();
    Destroy();
}

void UIArtGroup::SetValue(const std::string& text, bool final, bool notify) {
    // A copy, because SetArt replaces the picture's path before the comparison below.
    const std::string shown = picture->GetArt();
    picture->SetArt(text);
    if (owner != nullptr && notify) {
        // The owner gets the path as the picture holds it after SetArt, not the text passed in.
        owner->OnControl(id, picture->GetArt(), final);
    }
    // Paths that differ only in case count as the same, so "Wall.png" after "wall.png" repaints
    // only if RepaintsAlways says so.
    if (RepaintsAlways() || !EqualNoCase(shown, picture->GetArt())) {
        Invalidate();
    }
}

void UIArtGroup::ChooseFile() {
    ArtBrowser browser(GetUIHost().GetMainWindow(), kind, picture->GetArt(), folder);
    // Cancel reports nothing. Ok passes the selection on even when it is empty.
    if (browser.RunModal() == Platform::DialogResult::Ok) {
        SetValue(browser.GetSelection(), true, true);
    }
}

void UIArtGroup::OnLButtonDown(const Platform::MouseEvent& e) {
    // Clicks on the rest of the row, such as beside the picture, do nothing.
    if (picture->IsCreated() && picture->GetRectInParent().Contains(e.point)) {
        ChooseFile();
    }
}

// The extra 5 equals the picture's top offset, so the row ends exactly at the frame's lower edge.
UITextureGroup::UITextureGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& file,
                               const std::string& labelText, const std::string& artFolder)
    : UIArtGroup(ownerControl, rowId, rect, std::make_unique<TexturePreviewPicture>(), FileKind::Image, file, labelText,
                 artFolder, 5, "Error creating texture group window") {}

// QuarterLine makes the height follow the font: characters 16 high add 16 * 2 / 8 = 4 pixels to
// the frame.
UIModelGroup::UIModelGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& file,
                           const std::string& labelText, const std::string& artFolder)
    : UIArtGroup(ownerControl, rowId, rect, std::make_unique<ModelPreviewPicture>(), FileKind::Model, file, labelText,
                 artFolder, QuarterLine(), "Error creating model group window") {}

// The preview is a plain image picture, while the browser is still opened for style files.
UIStyleGroup::UIStyleGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& file,
                           const std::string& labelText, const std::string& artFolder)
    : UIArtGroup(ownerControl, rowId, rect, std::make_unique<ImagePreviewPicture>(), FileKind::Style, file, labelText,
                 artFolder, QuarterLine(), "Error creating style group window") {}
