/*
 * Fetches a texture's bytes through the current data file system and hands them to the platform's
 * decoders. Without a file system every read fails and no file exists. Plain images and cube maps
 * take separate paths after the shared read.
 */
#include "render/DataTextureReader.h"

#include "core/DataFileSystem.h"
#include "platform/decode/ImageDds.h"
#include "platform/decode/ImageFile.h"

#include <cstdint>
#include <vector>

namespace {

// The whole file, or false when the data file system has no such file.
bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    DataFileSystem* files = DataFileSystem::Current();
    return files != nullptr && files->ReadBytes(path, bytes);
}

} // namespace

bool DataTextureReader::ReadImage(const std::string& path, Platform::Image& out, bool& tga) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(path, bytes)) {
        return false;
    }
    // The content decides the type; the name counts only when the bytes are not recognised.
    Platform::ImageFileType type = Platform::ImageFileTypeFromBytes(bytes);
    if (type == Platform::ImageFileType::Unknown) {
        type = Platform::ImageFileTypeFromName(path);
    }
    // Set before decoding, so it is valid even when decoding fails, but stays untouched when the
    // file cannot be read.
    tga = type == Platform::ImageFileType::Tga;
    return Platform::DecodeImage(bytes, path, out);
}

bool DataTextureReader::Exists(const std::string& path) {
    DataFileSystem* files = DataFileSystem::Current();
    return files != nullptr && files->Exists(path);
}

bool DataTextureReader::ReadCubeImage(const std::string& path, std::array<std::vector<Platform::Image>, 6>& faces) {
    std::vector<uint8_t> bytes;
    Platform::DdsImage dds;
    if (!ReadBytes(path, bytes) || !Platform::ReadDds(bytes, dds, path.c_str()) || !dds.IsCube()) {
        return false;
    }
    for (int face = 0; face < dds.faceCount; ++face) {
        std::vector<Platform::Image>& levels = faces[size_t(face)];
        levels.clear();
        for (int level = 0; level < dds.levelCount; ++level) {
            levels.emplace_back();
            // A failure here leaves earlier faces and levels filled, so the caller must not use
            // the faces after false.
            if (!dds.Decompress(face, level, levels.back())) {
                return false;
            }
        }
    }
    return true;
}
