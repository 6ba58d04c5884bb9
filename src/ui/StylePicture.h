// The picture of a style file on a wizard page: the style's stored preview in the large frame, which
// opens the art browser on its variant's folder when clicked.
#pragma once

#include "ui/PreviewPicture.h"

#include <string>

class StylePicture : public ImagePreviewPicture {
public:
    enum class Variant { House, Pond, Fence };
    explicit StylePicture(Variant variant);

    // The folder the variant browses.
    static const char* GetFolder(Variant variant);
    const std::string& GetFile() const { return GetArt(); }
    void SetFile(const std::string& path) { SetArt(path); }
    // The art browser over the owner; OK there makes its choice the picture's file.
    void Browse(Platform::Window* owner);
    // Makes the picture at a placeholder control of the page (hidden and disabled afterwards).
    bool CreateAtPlaceholder(Platform::Window& page, int32_t placeholderId, int32_t id);

private:
    Variant variant;
};
