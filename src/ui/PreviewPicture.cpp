// The art file picture: frame, thumbnail, outline, tool tip and the click passed on to the parent.
#include "ui/PreviewPicture.h"

#include "core/App.h"
#include "core/Paths.h"
#include "core/TextFormat.h"
#include "platform/resource/ControlStyle.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/ToolTip.h"
#include "platform/window/Canvas.h"
#include "ui/UISkin.h"

namespace {

// Shows an art file's thumbnail inside a skin frame and keeps the tool tip in step with it. The
// subclasses differ only in the getter they pass to ReplaceArt, which swaps the cache handle,
// renews the tip and asks for a repaint. Painting reads the handle's name and bitmap each time and
// composes the whole picture off screen before stretching it to the window. Mouse events are
// relayed to the tool tip, and a left press is also sent on to the parent.
struct FrameStyle {
    int32_t imageId;
    Platform::Rect picture;
};

// Any style other than LargeFrame gets the small frame. The picture rectangle lies 5 pixels inside
// the frame on each side: 5 to 133 is 128 pixels, and 133 + 5 gives the large frame's 138.
FrameStyle StyleOf(int32_t frameStyle) {
    if (frameStyle == PreviewPicture::LargeFrame) {
        return {SkinBitmapId::LargePictureFrame, {5, 5, 133, 133}};
    }
    return {SkinBitmapId::SmallPictureFrame, {5, 5, 81, 81}};
}

constexpr uint32_t TipId = 1;

} // namespace

PreviewPicture::PreviewPicture(int32_t frameStyle) {
    const FrameStyle style = StyleOf(frameStyle);
    frameImageId = style.imageId;
    pictureRect = style.picture;
}

PreviewPicture::~PreviewPicture() {
    // The tool tip was created on this window, so it goes while the window still exists.
    toolTip.reset();
    Destroy();
}

bool PreviewPicture::Create(Platform::Window& parent, const Platform::Rect& rect, int32_t id) {
    using namespace Platform;
    if (!CreateChild(parent, rect, id, WindowStyle::Visible | ControlStyle::Notify | ControlStyle::OwnerDraw)) {
        return false;
    }
    toolTip = std::make_unique<ToolTip>();
    if (!toolTip->Create(*this)) {
        App::Get().Log("Error creating tooltip.");
        // With the pointer cleared, UpdateTip and RelayToToolTip skip the tip, and the picture is
        // still created.
        toolTip.reset();
    }
    // The art may have been set before the window existed; its tip text was kept then and is
    // handed to the tool tip now.
    UpdateTip();
    return true;
}

bool PreviewPicture::CreateAt(Platform::Window& parent, const Platform::Rect& rect, int32_t id) {
    // The margin at the left equals the one at the right, so left + right is the full frame width:
    // 5 + 81 = 86 for the small frame. The right and bottom of the given rectangle are not used.
    const int width = pictureRect.left + pictureRect.right;
    const int height = pictureRect.top + pictureRect.bottom;
    return Create(parent, {rect.left, rect.top, rect.left + width, rect.top + height}, id);
}

Platform::Size PreviewPicture::GetFrameSize() const {
    const UISkin* skin = UISkin::Get();
    const SkinImage* frame = skin != nullptr ? skin->FindBitmap(frameImageId) : nullptr;
    if (frame == nullptr || frame->IsEmpty()) {
        // Without the skin the frame is as large as the picture needs.
        return {pictureRect.left + pictureRect.right, pictureRect.top + pictureRect.bottom};
    }
    return {frame->Width(), frame->Height()};
}

void PreviewPicture::ReplaceArt(const std::string& path, uint32_t key, const HandleGetter& get) {
    // The key counts too, since the same model with other part choices needs another picture. When
    // both match, the held handle stays as it is.
    if (EqualNoCase(path, art) && key == artKey) {
        return;
    }
    art = path;
    artKey = key;
    // The old entry is let go first, so that a purge may free it once nobody else shows it.
    handle.reset();
    if (!art.empty()) {
        handle = get(art);
    }
    UpdateTip();
    Invalidate();
}

void PreviewPicture::SetObjectArt(const std::string& path, PartOverrides* overrides) {
    // The getter runs inside this call, so the captured pointer to the choices is not kept
    // afterwards; only their hash is.
    ReplaceArt(path, overrides != nullptr ? overrides->Hash() : 0,
               [overrides](const std::string& file) { return App::Get().GetObjectPreview(file, overrides); });
}

void TexturePreviewPicture::SetArt(const std::string& path) {
    ReplaceArt(path, 0, [](const std::string& file) { return App::Get().GetPreview(file); });
}

void ImagePreviewPicture::SetArt(const std::string& path) {
    ReplaceArt(path, 0, [](const std::string& file) { return App::Get().GetImagePreview(file); });
}

void PreviewPicture::UpdateTip() {
    tipText = art.empty() ? std::string() : SplitPath(ToProgramPath(art)).name;
    // Before Create there is no tool to change, but the text is already up to date for GetTipText.
    if (toolTip == nullptr || !IsCreated()) {
        return;
    }
    // The old tool is removed first, so that an empty path leaves no tip behind and a new path
    // does not add a second tool.
    toolTip->RemoveTools(*this);
    if (!tipText.empty()) {
        // The whole client area is the tool.
        toolTip->AddTool(*this, {}, tipText, TipId);
    }
}

void PreviewPicture::OnPaint(Platform::Canvas& target) {
    const Platform::Rect client = GetClientRect();
    const Platform::Size size = GetFrameSize();
    if (client.IsEmpty() || size.width <= 0 || size.height <= 0) {
        return;
    }
    // Composed at the frame's own size, so pictureRect holds whatever the window's size; the last
    // copy scales the result. As OnEraseBackground draws nothing, this copy has to cover the whole
    // client area.
    Platform::Bitmap composed(size.width, size.height, 0xFF000000);
    Platform::Canvas canvas(composed);
    // The skin is given the window's place on the screen along with each draw.
    const Platform::Point origin = ClientToScreen(Platform::Point{});
    if (const UISkin* skin = UISkin::Get()) {
        if (const SkinImage* frame = skin->FindBitmap(frameImageId)) {
            skin->DrawImage(canvas, *frame, {0, 0}, origin);
        } else {
            skin->FillBackground(canvas, composed.GetBounds(), origin);
        }
    }
    // An entry with a name but no bitmap still gets its outline, which sets a file without a
    // thumbnail apart from an empty path.
    if (handle != nullptr && !handle->GetName().empty()) {
        if (const Platform::Bitmap* bitmap = handle->GetBitmap()) {
            canvas.StretchCopy(pictureRect, *bitmap, bitmap->GetBounds());
        }
        canvas.SetPen(Platform::Pen::Solid(OutlineColour));
        canvas.SetBrush(Platform::Brush());
        canvas.Draw3dRect(pictureRect, OutlineColour, OutlineColour);
    }
    target.StretchCopy(client, composed, composed.GetBounds());
}

void PreviewPicture::RelayToToolTip(Platform::MessageKind kind, const Platform::MouseEvent& e) {
    if (toolTip == nullptr) {
        return;
    }
    // The tool tip gets a message rebuilt from the event, with the point still in this window's
    // client coordinates.
    Platform::Message message(GetId(), kind, 0, e.keys);
    message.point = e.point;
    toolTip->RelayEvent(message);
}

void PreviewPicture::OnLButtonDown(const Platform::MouseEvent& e) {
    // The tool tip gets the real point of the press, before the parent is told of the centre.
    RelayToToolTip(Platform::MessageKind::LButtonDown, e);
    Platform::Window* parent = GetParent();
    if (parent == nullptr) {
        return;
    }
    // The parent sees a press at the centre of the picture, in its own client coordinates.
    const Platform::Point centre = GetClientRect().Center();
    Platform::Message press(parent->GetId(), Platform::MessageKind::LButtonDown, 0, Platform::MouseKeys::Left);
    // The point goes through screen coordinates to change windows. For an 86 x 86 picture whose
    // client area starts at (10, 20) in the parent, the centre (43, 43) arrives as (53, 63).
    press.point = parent->ScreenToClient(ClientToScreen(centre));
    Platform::SendMessage(press);
}

void PreviewPicture::OnLButtonUp(const Platform::MouseEvent& e) { RelayToToolTip(Platform::MessageKind::LButtonUp, e); }

void PreviewPicture::OnMouseMove(const Platform::MouseEvent& e) { RelayToToolTip(Platform::MessageKind::MouseMove, e); }

void PreviewPicture::OnRButtonDown(const Platform::MouseEvent& e) {
    RelayToToolTip(Platform::MessageKind::RButtonDown, e);
}
