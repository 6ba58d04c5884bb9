// What the object fuzz targets share for textures: every texture a document or a style names reads as a
// small white square, so that the objects build without the bundled pictures.
#pragma once

#include "platform/decode/Image.h"
#include "render/Texture.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

class WhiteTextures : public TextureFileReader {
public:
    bool ReadImage(const std::string&, Platform::Image& out, bool& tga) override {
        out = Platform::Image(2, 2);
        for (uint32_t& p : out.pixels) {
            p = 0xFFFFFFFFu;
        }
        tga = false;
        return true;
    }
    bool Exists(const std::string&) override { return true; }
    bool ReadCubeImage(const std::string&, std::array<std::vector<Platform::Image>, 6>&) override { return false; }
};

} // namespace fuzz
