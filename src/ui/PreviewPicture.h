// The picture of one art file: its 128 x 128 thumbnail from the preview cache, stretched into the window
// of a skin frame and outlined, with the file's name as its tool tip. A click on it reaches the parent as
// a left-button press at the picture's centre, so that the parent reacts as if it had been clicked there
// (an art row then opens the art browser).
//
// Where the thumbnail comes from is the subclass's choice: an image file's thumbnail, the stored preview
// of any art file, or a model's picture.
#pragma once

#include "core/PreviewLibrary.h"
#include "platform/widgets/Forward.h"
#include "platform/widgets/Static.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class SkinImage;

class PreviewPicture : public Platform::Static {
public:
    // Frame styles: a small frame (SkinBitmapId::SmallPictureFrame, 86 x 86) and a large one
    // (SkinBitmapId::LargePictureFrame, 138 x 138).
    static constexpr int32_t SmallFrame = 0;
    static constexpr int32_t LargeFrame = 2;

    explicit PreviewPicture(int32_t frameStyle);
    ~PreviewPicture() override;

    // A visible child that reports clicks; a tool tip that cannot be made is logged and the picture works
    // without one.
    bool Create(Platform::Window& parent, const Platform::Rect& rect, int32_t id);
    // The same at the top-left corner of the rectangle, as large as the frame.
    bool CreateAt(Platform::Window& parent, const Platform::Rect& rect, int32_t id);
    Platform::Size GetFrameSize() const;
    const Platform::Rect& GetPictureRect() const { return pictureRect; }

    // Shows the art file: nothing changes when the path is the current one in any letter case; an empty
    // path shows the empty frame.
    virtual void SetArt(const std::string& path) = 0;
    // The picture of a model drawn with the part choices (none for null); other choices for the same file
    // are another picture.
    void SetObjectArt(const std::string& path, PartOverrides* overrides);

    const std::string& GetArt() const { return art; }
    const PreviewHandle* GetHandle() const { return handle.get(); }
    // The tool tip: the file's name without its folder and extension.
    const std::string& GetTipText() const { return tipText; }

    static constexpr uint32_t OutlineColour = 0x404040;

protected:
    using HandleGetter = std::function<std::unique_ptr<PreviewHandle>(const std::string& path)>;
    // Takes the handle of a new path (none for an empty one) unless the path and the key are the current
    // ones.
    void ReplaceArt(const std::string& path, uint32_t key, const HandleGetter& get);

    bool OnEraseBackground(Platform::Canvas&) override { return true; }
    void OnPaint(Platform::Canvas& canvas) override;
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    void OnLButtonUp(const Platform::MouseEvent& e) override;
    void OnMouseMove(const Platform::MouseEvent& e) override;
    void OnRButtonDown(const Platform::MouseEvent& e) override;

private:
    void RelayToToolTip(Platform::MessageKind kind, const Platform::MouseEvent& e);
    void UpdateTip();

    std::unique_ptr<PreviewHandle> handle;
    int32_t frameImageId;
    Platform::Rect pictureRect;
    std::string art;
    uint32_t artKey = 0;
    std::unique_ptr<Platform::ToolTip> toolTip;
    std::string tipText;
};

// The thumbnail of an image file (texture rows, the sky picture, the ground material swatch).
class TexturePreviewPicture : public PreviewPicture {
public:
    explicit TexturePreviewPicture(int32_t frameStyle = SmallFrame) : PreviewPicture(frameStyle) {}
    void SetArt(const std::string& path) override;
};

// The stored preview of an art file (style rows, the wizards' style pictures).
class ImagePreviewPicture : public PreviewPicture {
public:
    explicit ImagePreviewPicture(int32_t frameStyle = SmallFrame) : PreviewPicture(frameStyle) {}
    void SetArt(const std::string& path) override;
};

// A model's picture without part choices (model rows).
class ModelPreviewPicture : public PreviewPicture {
public:
    explicit ModelPreviewPicture(int32_t frameStyle = SmallFrame) : PreviewPicture(frameStyle) {}
    void SetArt(const std::string& path) override { SetObjectArt(path, nullptr); }
};
