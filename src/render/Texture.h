// Textures and cube textures as shared resources. A texture loads its image file through the texture
// file reader, keeps every side a power of two between 4 and 512 texels, records whether the image has
// transparency and lets callers lock single mip levels, with nested locks counted. Textures that a part
// of the program fills itself are made with Create. A cube texture holds the environment cube map of a
// time of day. Both live in the managed pool and need nothing on a device reset.
#pragma once

#include "core/Resource.h"
#include "platform/decode/Image.h"
#include "render/PixelFormat.h"
#include "render/TextureStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Flags of a texture.
constexpr uint16_t TextureOwnImage = 0x1; // its own file was loaded, or Create made it
constexpr uint16_t TextureHasAlpha = 0x2; // has transparency; set before loading, asks for the colour key
constexpr uint16_t TextureMipAlphaFaded = 0x4;
constexpr uint16_t TextureMipContrastFaded = 0x8;

// Lock modes.
constexpr int32_t LockWrite = 0;
constexpr int32_t LockRead = 1;

// The colour that a texture asked to have alpha keys out: opaque magenta.
constexpr uint32_t ColorKeyMagenta = 0xFFFF00FF;

// Where textures come from: data paths read and decoded into images. The program installs the reader
// over its data file system and image decoders; tests install their own.
class TextureFileReader {
public:
    virtual ~TextureFileReader() = default;
    // The top level of the image (the first face of a cube map file). False when the file is missing
    // or cannot be decoded. tga is set for TGA files, the only ones whose alpha channel is kept.
    virtual bool ReadImage(const std::string& path, Platform::Image& out, bool& tga) = 0;
    // Whether the file is there, without reading or decoding it.
    virtual bool Exists(const std::string& path) = 0;
    // The six faces of a cube map (+X, -X, +Y, -Y, +Z, -Z), each with its mip levels from the largest.
    virtual bool ReadCubeImage(const std::string& path, std::array<std::vector<Platform::Image>, 6>& faces) = 0;
};

// The reader in use (borrowed; null while none is installed, when every load fails).
void SetTextureFileReader(TextureFileReader* reader);
TextureFileReader* GetTextureFileReader();

class Texture : public Resource {
public:
    static constexpr const char* DefaultFile = "data\\default\\default.jpg";
    static constexpr int32_t MinSide = 4;
    static constexpr int32_t MaxSide = 512;

    explicit Texture(const std::string& fileName);
    ~Texture() override;

    void Load() override;
    // Force-unlocks every level, frees the image and forgets the mip fades.
    void Unload() override;
    // A texture made in memory under a name of its own (CreateTexture) has no file to load it again: once
    // its holders let go, aging deletes it instead of keeping its entry for good.
    bool IsDisposable() const override { return madeInMemory; }
    void MarkMadeInMemory() { madeInMemory = true; }

    uint16_t GetWidth();
    uint16_t GetHeight();
    int32_t LevelCount();
    PixelFormat GetFormat();
    uint16_t GetFlags() const { return flags; }
    bool HasAlpha() const { return (flags & TextureHasAlpha) != 0; }
    bool IsOwnImage() const { return (flags & TextureOwnImage) != 0; }
    void SetHasAlpha(bool on);

    // Replaces the image by an empty one of that size, levels (0 for the full chain) and format, made
    // through the current device. For textures that their owners fill.
    void Create(int32_t width, int32_t height, int32_t levels, PixelFormat format);

    // Locks one level (mode LockRead for reading only) and returns its bits, null for a level that does
    // not exist. A nested lock returns the first lock's bits, whatever its mode.
    uint8_t* LockLevel(int32_t mode, uint32_t* pitch, int32_t level);
    // Returns the locks that remain on the level; 0 for a level that was not locked.
    int32_t UnlockLevel(int32_t level);

    // Converts to that size and format when either differs, copying level 0 with the point filter;
    // then, when asked, refills the mips and detects alpha.
    void Convert(int32_t width, int32_t height, PixelFormat format, bool regenerateMips, bool detectAlpha);
    // Refills every level from 1 on from level 0 (not from the level above).
    void GenerateMips(TextureFilter filter);
    // Sets the has-alpha flag when level 0 has a texel that is not opaque; returns the format.
    PixelFormat DetectAlpha();
    // Gives the alpha to every texel, or only to those whose colour (low 24 bits) matches.
    void SetAlpha(uint8_t alpha, uint32_t color, bool onlyMatching);
    // Fades the levels from transparent (level 0) to opaque (the smallest), keeping the colour.
    void FadeMipAlpha();
    // Pulls the colours of every level towards mid grey: by a fixed gain, or by a gain falling with the
    // level when byLevel is set.
    void FadeMipContrast(bool byLevel);

    // The image while resident (null otherwise); the devices sample it.
    TextureImage* GetImage() const { return image.get(); }

private:
    struct LevelLock {
        uint16_t count = 0;
        uint16_t pitch = 0;
        uint8_t readOnly = 0;
        uint8_t* bits = nullptr;
    };

    // Reads the file into a full-chain texture of the format; false when it cannot be read.
    bool LoadFile(const std::string& path, PixelFormat format, uint32_t colorKey, TextureFilter filter);
    void ForceUnlock();
    void DropLockRecords();
    // The step between the levels of a fade: 1 / (levels - 1), and 1 for a single level.
    float FadeStep() const;

    std::unique_ptr<TextureImage> image;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t flags = 0;
    bool madeInMemory = false;
    std::vector<LevelLock> levelLocks;
};

// A scoped lock on one level of a texture, holding a reference to it.
class TextureLock {
public:
    TextureLock(Texture* texture, int32_t mode, int32_t level);
    ~TextureLock();

    TextureLock(const TextureLock&) = delete;
    TextureLock& operator=(const TextureLock&) = delete;

    uint8_t* GetBits() const { return bits; }
    uint32_t GetPitch() const { return pitch; }

private:
    ResourceRef<Texture> texture;
    int32_t level;
    uint8_t* bits = nullptr;
    uint32_t pitch = 0;
};

class CubeTexture : public Resource {
public:
    static constexpr const char* DefaultFile = "data\\default\\default_cube.dds";

    explicit CubeTexture(const std::string& fileName);
    ~CubeTexture() override;

    // Reads the cube map, or the default one; without either the cube stays empty and binds nothing.
    void Load() override;
    void Unload() override;

    // Whether its own file was loaded (false while the default stands in).
    bool HasOwnImage() const { return loaded; }
    CubeTextureImage* GetImage() const { return cube.get(); }

private:
    bool LoadFile(const std::string& path);

    std::unique_ptr<CubeTextureImage> cube;
    bool loaded = false;
};
