// Skin bitmaps read from the data folder, one BMP file per resource number, through the data file
// system (so that they may also come from a data archive).
#include "ui/SkinResources.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "platform/decode/ImageFile.h"

#include <cstdio>
#include <vector>

std::string SkinResourcePath(int resourceId) {
    char path[64];
    std::snprintf(path, sizeof(path), "data\\ui\\skin\\%d.bmp", resourceId);
    return path;
}

bool LoadSkinResource(int resourceId, Platform::Bitmap& out) {
    out = Platform::Bitmap();
    std::string path = SkinResourcePath(resourceId);
    DataFileSystem* files = DataFileSystem::Current();
    ScopedDataStream stream = files ? files->Open(path, true) : nullptr;
    if (!stream) {
        App::Get().Log("Warning: Error reading %s", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes(stream->Size());
    if (stream->Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) {
        App::Get().Log("Warning: Error reading %s", path.c_str());
        return false;
    }
    Platform::Image image;
    if (!Platform::DecodeBmp(bytes, image, path.c_str())) {
        App::Get().Log("Warning: Error reading %s", path.c_str());
        return false;
    }
    out = Platform::Bitmap(std::move(image));
    return true;
}
