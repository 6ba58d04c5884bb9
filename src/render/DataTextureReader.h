// The program's texture file reader: data paths opened through the data file system and decoded by
// the platform's image readers (PNG, JPEG, TGA, BMP, DDS; cube maps from DDS files).
#pragma once

#include "render/Texture.h"

class DataTextureReader : public TextureFileReader {
public:
    bool ReadImage(const std::string& path, Platform::Image& out, bool& tga) override;
    bool Exists(const std::string& path) override;
    bool ReadCubeImage(const std::string& path, std::array<std::vector<Platform::Image>, 6>& faces) override;
};
