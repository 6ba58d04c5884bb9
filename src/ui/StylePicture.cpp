// The picture of a style file.
#include "ui/StylePicture.h"

#include "core/Paths.h"
#include "platform/widgets/Dialog.h"
#include "ui/ArtBrowser.h"

// Shows the picture of a style file and lets the user pick another in the art browser, which opens
// on the folder of the picture's variant. On a page it takes the rectangle of a placeholder
// control.
StylePicture::StylePicture(Variant kind) : ImagePreviewPicture(LargeFrame), variant(kind) {}

const char* StylePicture::GetFolder(Variant kind) {
    switch (kind) {
    case Variant::House:
        return "data\\building\\style\\";
    case Variant::Pond:
        return "data\\pond\\";
    case Variant::Fence:
        return "data\\deck_fence\\fence_style\\";
    }
    return "data\\";
}

void StylePicture::Browse(Platform::Window* owner) {
    ArtBrowser browser(owner, FileKind::Style, GetFile(), GetFolder(variant));
    // Cancelling, or an OK with nothing selected, keeps the current file.
    if (browser.RunModal() == Platform::DialogResult::Ok && !browser.GetSelection().empty()) {
        SetFile(browser.GetSelection());
    }
}

bool StylePicture::CreateAtPlaceholder(Platform::Window& page, int32_t placeholderId, int32_t id) {
    // Only a dialog can look up the placeholder; for another kind of window, or an unknown id,
    // nothing is changed.
    auto* dialog = dynamic_cast<Platform::Dialog*>(&page);
    Platform::Window* placeholder = dialog != nullptr ? dialog->GetItem(placeholderId) : nullptr;
    if (placeholder == nullptr) {
        return false;
    }
    const Platform::Rect rect = placeholder->GetRectInParent();
    placeholder->Show(Platform::ShowMode::Hide);
    placeholder->Enable(false);
    return CreateAt(page, rect, id);
}
