// Picks the image reader for a file: by its signature, or by its name's extension when the bytes carry
// none (TGA).
#include "platform/decode/ImageFile.h"

#include "platform/decode/DecodeLocal.h"
#include "platform/decode/ImageDds.h"

#include <cctype>
#include <string>

namespace Platform {

// Decides which reader gets a file's bytes and hands them over. DecodeImage asks
// ImageFileTypeFromBytes first and turns to ImageFileTypeFromName only when that gives Unknown, so
// contents outrank the name: a PNG called "wall.tga" is still read as PNG. Nothing is shared
// between calls, and either lookup can be used by itself.
ImageFileType ImageFileTypeFromName(std::string_view name) {
    size_t dot = name.find_last_of('.');
    // A slash after the last dot means the dot belongs to a folder: "maps.dds/wall" has no
    // extension.
    if (dot == std::string_view::npos || name.find_first_of("/\\", dot) != std::string_view::npos) {
        return ImageFileType::Unknown;
    }
    std::string ext;
    for (char c : name.substr(dot + 1)) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // above 0x7F can be.
        ext += char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (ext == "png") {
        return ImageFileType::Png;
    }
    if (ext == "jpg" || ext == "jpeg") {
        return ImageFileType::Jpeg;
    }
    if (ext == "tga") {
        return ImageFileType::Tga;
    }
    if (ext == "bmp") {
        return ImageFileType::Bmp;
    }
    if (ext == "dds") {
        return ImageFileType::Dds;
    }
    return ImageFileType::Unknown;
}

ImageFileType ImageFileTypeFromBytes(std::span<const uint8_t> data) {
    auto startsWith = [&](std::string_view signature) {
        return data.size() >= signature.size() && std::memcmp(data.data(), signature.data(), signature.size()) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n")) {
        return ImageFileType::Png;
    }
    if (startsWith("\xff\xd8\xff")) {
        return ImageFileType::Jpeg;
    }
    if (startsWith("DDS ")) {
        return ImageFileType::Dds;
    }
    // In a TGA file these two bytes would mean colour map type 77, which DecodeTga refuses, so no
    // TGA it can read is taken for a BMP.
    if (startsWith("BM")) {
        return ImageFileType::Bmp;
    }
    // A version 2 TGA file ends with an 18-byte footer whose last part is this signature.
    constexpr std::string_view tgaFooter("TRUEVISION-XFILE.\0", 18);
    // At least 36 bytes, so the signature cannot overlap the 18-byte header and the subtraction
    // below stays inside the data.
    if (data.size() >= 18 + tgaFooter.size() &&
        std::memcmp(data.data() + data.size() - tgaFooter.size(), tgaFooter.data(), tgaFooter.size()) == 0) {
        return ImageFileType::Tga;
    }
    return ImageFileType::Unknown;
}

bool DecodeImage(std::span<const uint8_t> data, std::string_view name, Image& out) {
    out = Image();
    // The readers take a C string, and a string_view need not end in a null.
    const std::string label(name);
    ImageFileType type = ImageFileTypeFromBytes(data);
    if (type == ImageFileType::Unknown) {
        type = ImageFileTypeFromName(name);
    }
    switch (type) {
    case ImageFileType::Png:
        return DecodePng(data, out, label.c_str());
    case ImageFileType::Jpeg:
        return DecodeJpeg(data, out, label.c_str());
    case ImageFileType::Tga:
        return DecodeTga(data, out, label.c_str());
    case ImageFileType::Bmp:
        return DecodeBmp(data, out, label.c_str());
    case ImageFileType::Dds:
        return DecodeDds(data, out, label.c_str());
    case ImageFileType::Unknown:
        break;
    }
    return Refuse("DecodeImage", label.c_str(), "neither a PNG, JPEG, BMP or DDS signature nor a known extension");
}

} // namespace Platform
