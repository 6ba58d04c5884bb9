// Loading, converting, locking and fading textures; loading cube textures.
#include "render/Texture.h"

#include "core/App.h"
#include "core/TextFormat.h"
#include "geometry/ScalarMath.h"
#include "render/Device.h"

#include <algorithm>
#include <cstring>

namespace {

TextureFileReader* s_reader = nullptr;

// Each texel of the level through a function of its colour.
template <class Function> void ForEachTexel(Surface& surface, Function function) {
    for (int32_t y = 0; y < surface.height; ++y) {
        for (int32_t x = 0; x < surface.width; ++x) {
            surface.SetPixel(x, y, function(surface.GetPixel(x, y)));
        }
    }
}

} // namespace

void SetTextureFileReader(TextureFileReader* reader) { s_reader = reader; }
TextureFileReader* GetTextureFileReader() { return s_reader; }

Texture::Texture(const std::string& fileName) : Resource(fileName) {}

// The call names its class because an override in a derived class could not run from here.
Texture::~Texture() { Texture::Unload(); }

// The new image is built aside and replaces the old one only at the end, so a failure at any step
// leaves the texture as it was.
bool Texture::LoadFile(const std::string& path, PixelFormat format, uint32_t colorKey, TextureFilter filter) {
    Platform::Image file;
    bool tga = false;
    if (s_reader == nullptr || !s_reader->ReadImage(path, file, tga) || file.IsEmpty()) {
        return false;
    }
    // Only TGA files keep their alpha channel; every other image is opaque before the colour key.
    if (!tga) {
        for (uint32_t& pixel : file.pixels) {
            // ColorKeyMagenta carries alpha 0xFF itself, so a magenta pixel decoded with another
            // alpha is brought to the same form: 0x00FF00FF becomes 0xFFFF00FF.
            pixel |= 0xFF000000u;
        }
    }
    std::unique_ptr<TextureImage> loaded =
        TextureImage::Create(file.width, file.height, 0, 0, format, MemoryPool::Managed);
    if (loaded == nullptr) {
        return false;
    }
    Surface decoded = ImageToSurface(file, PixelFormat::A8R8G8B8);
    if (Failed(CopySurface(decoded, nullptr, *loaded->GetLevel(0), nullptr, filter, colorKey))) {
        return false;
    }
    // The copy above filled level 0 alone; the smaller levels are derived from it here.
    loaded->GenerateMips(TextureFilter::Linear);
    image = std::move(loaded);
    levelLocks.clear();
    return true;
}

void Texture::Load() {
    App& app = App::Get();
    // On entry the flag is a request for the colour key. It has to be read now, because
    // DetectAlpha at the end replaces it with what the texels show.
    bool keyed = (flags & TextureHasAlpha) != 0;
    PixelFormat wanted =
        keyed || FindNoCase(GetName().c_str(), ".tga") != nullptr ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
    uint32_t colorKey = keyed ? ColorKeyMagenta : 0;
    // The point filter takes texels as they are; a blend of magenta with its neighbours would no
    // longer equal the key.
    TextureFilter filter = keyed ? TextureFilter::Point : TextureFilter::Linear;
    // Cleared before the attempt, so that it stays clear when the default image stands in.
    flags &= uint16_t(~TextureOwnImage);
    if (LoadFile(GetName(), wanted, colorKey, filter)) {
        flags |= TextureOwnImage;
    } else {
        app.Log("Texture %s not found, loading default", GetName().c_str());
        if (!LoadFile(DefaultFile, wanted, colorKey, filter)) {
            app.FatalError("Default texture %s not found", DefaultFile);
            // If FatalError returns, the load ends here without MarkLoaded and with the sizes
            // untouched.
            return;
        }
    }
    width = uint16_t(image->GetWidth());
    height = uint16_t(image->GetHeight());
    // The sizes and the loaded mark are set before Convert and DetectAlpha, which both begin with
    // Touch and rely on this state.
    MarkLoaded();
    // A 1024 by 256 image becomes 512 by 256, while one whose sides are already powers of two in
    // range keeps its size.
    int32_t targetWidth = NextPowerOfTwo(width, MinSide, MaxSide);
    int32_t targetHeight = NextPowerOfTwo(height, MinSide, MaxSide);
    if (targetWidth == width && targetHeight == height) {
        if (image->GetFormat() != wanted) {
            Convert(width, height, wanted, true, false);
        }
    } else {
        app.Log("Resizing %s from %dx%d to %dx%d", GetName().c_str(), width, height, targetWidth, targetHeight);
        Convert(targetWidth, targetHeight, wanted, true, false);
    }
    DetectAlpha();
}

void Texture::ForceUnlock() {
    if (image == nullptr) {
        return;
    }
    for (size_t level = 0; level < levelLocks.size(); ++level) {
        if (levelLocks[level].count > 0) {
            // One unlock per level is enough whatever the count, since nested locks share a single
            // lock on the image.
            image->UnlockLevel(int32_t(level));
        }
    }
}

void Texture::DropLockRecords() {
    ForceUnlock();
    // With the records gone, an UnlockLevel from a caller that still believes it holds a lock
    // finds no record and returns 0.
    levelLocks.clear();
}

void Texture::Unload() {
    // Must come before the image is freed, because ForceUnlock works on the image.
    DropLockRecords();
    image.reset();
    // TextureHasAlpha stays, so a later Load reads it again as the request for the colour key. The
    // fades must be forgotten, or they would be skipped on the reloaded image.
    flags &= uint16_t(~(TextureMipAlphaFaded | TextureMipContrastFaded));
    MarkUnloaded();
}

uint16_t Texture::GetWidth() {
    // Asking for the size counts as a use of the texture, which is why this getter is not const.
    Touch();
    return width;
}

uint16_t Texture::GetHeight() {
    Touch();
    return height;
}

int32_t Texture::LevelCount() {
    Touch();
    return image != nullptr ? image->GetLevelCount() : 0;
}

PixelFormat Texture::GetFormat() {
    Touch();
    return image != nullptr ? image->GetFormat() : PixelFormat::Unknown;
}

void Texture::SetHasAlpha(bool on) {
    if (on) {
        flags |= TextureHasAlpha;
    } else {
        flags &= uint16_t(~TextureHasAlpha);
    }
}

void Texture::Create(int32_t newWidth, int32_t newHeight, int32_t levels, PixelFormat format) {
    // Pointers from earlier locks end here, since the image they point into is freed next.
    DropLockRecords();
    image.reset();
    flags &= uint16_t(~TextureHasAlpha);
    width = uint16_t(newWidth);
    height = uint16_t(newHeight);
    std::unique_ptr<TextureImage> created;
    DeviceResult result = ResultOk;
    if (Device* device = Device::GetCurrent()) {
        // A negative level count becomes 0, the full chain; converted directly to uint32_t, -1
        // would turn into 4294967295.
        result = device->CreateTexture(uint32_t(newWidth), uint32_t(newHeight), uint32_t(std::max(0, levels)), 0,
                                       format, MemoryPool::Managed, created);
    } else {
        // Without a device the managed pool is processor memory all the same.
        created = TextureImage::Create(newWidth, newHeight, std::max(0, levels), 0, format, MemoryPool::Managed);
    }
    // A call that reports success but delivers no image is turned into an error, so that the check
    // below sees it.
    if (Succeeded(result) && created == nullptr) {
        result = ResultInvalidCall;
    }
    CheckDeviceResult(result);
    image = std::move(created);
    flags |= TextureOwnImage;
    MarkLoaded();
}

uint8_t* Texture::LockLevel(int32_t mode, uint32_t* pitch, int32_t level) {
    Touch();
    if (image == nullptr || level < 0 || level >= image->GetLevelCount()) {
        App::Get().Log("Texture::LockLevel: %s has no level %d", GetName().c_str(), level);
        return nullptr;
    }
    // The records are made on the first lock and follow the length of the image's own chain.
    if (levelLocks.size() != size_t(image->GetLevelCount())) {
        levelLocks.resize(size_t(image->GetLevelCount()));
    }
    LevelLock& lock = levelLocks[size_t(level)];
    // A writer sharing a lock taken for reading still changes the texels.
    if (mode != LockRead) {
        image->PrepareToChange();
    }
    // Only the first lock reaches the image. A read lock followed by a write lock gives a count of
    // 2 and the same bits twice, and readOnly keeps the value of the first.
    if (lock.count == 0) {
        uint8_t* bits = nullptr;
        uint32_t rowPitch = 0;
        CheckDeviceResult(image->LockLevel(level, mode == LockRead, &bits, &rowPitch));
        lock.bits = bits;
        lock.pitch = uint16_t(rowPitch);
        lock.readOnly = mode == LockRead ? 1 : 0;
    }
    if (pitch != nullptr) {
        *pitch = lock.pitch;
    }
    // The count rises even when the bits came back null, so each call that passed the level test
    // needs its own UnlockLevel.
    ++lock.count;
    return lock.bits;
}

int32_t Texture::UnlockLevel(int32_t level) {
    if (level < 0 || size_t(level) >= levelLocks.size() || levelLocks[size_t(level)].count == 0) {
        return 0;
    }
    LevelLock& lock = levelLocks[size_t(level)];
    if (--lock.count == 0) {
        // The image needs no null test: wherever it is freed or replaced the lock records are
        // dropped too, so a count above zero implies an image.
        image->UnlockLevel(level);
        lock = LevelLock{};
    }
    return lock.count;
}

void Texture::Convert(int32_t newWidth, int32_t newHeight, PixelFormat format, bool regenerateMips, bool detectAlpha) {
    Touch();
    // When size and format already match, the requests for mips and alpha detection are ignored as
    // well, and existing locks stay valid. Callers that need new mips in any case call
    // GenerateMips themselves.
    if (image == nullptr ||
        (image->GetFormat() == format && image->GetWidth() == newWidth && image->GetHeight() == newHeight)) {
        return;
    }
    std::unique_ptr<TextureImage> converted =
        TextureImage::Create(newWidth, newHeight, 0, 0, format, MemoryPool::Managed);
    if (converted == nullptr) {
        CheckDeviceResult(ResultInvalidCall);
        return;
    }
    CheckDeviceResult(
        CopySurface(*image->GetLevel(0), nullptr, *converted->GetLevel(0), nullptr, TextureFilter::Point));
    // Until this point a failed creation leaves the old image and its locks in place; from here
    // on, earlier bits are invalid.
    DropLockRecords();
    image = std::move(converted);
    width = uint16_t(newWidth);
    height = uint16_t(newHeight);
    // Only level 0 was copied, so a caller that passes false has to fill the other levels itself,
    // as SetAlpha does after its edit.
    if (regenerateMips) {
        GenerateMips(TextureFilter::Linear);
    }
    if (detectAlpha) {
        DetectAlpha();
    }
}

void Texture::GenerateMips(TextureFilter filter) {
    Touch();
    if (image == nullptr) {
        return;
    }
    // Ends every lock on the texture, including one on level 0, before the levels are rewritten.
    DropLockRecords();
    image->GenerateMips(filter);
}

PixelFormat Texture::DetectAlpha() {
    Touch();
    // The scan below stops as soon as HasAlpha is true, so a flag left from before would keep it
    // from looking at any texel.
    flags &= uint16_t(~TextureHasAlpha);
    if (image == nullptr) {
        return PixelFormat::Unknown;
    }
    PixelFormat format = image->GetFormat();
    if (format == PixelFormat::A8R8G8B8) {
        uint32_t pitch = 0;
        const uint8_t* bits = LockLevel(LockRead, &pitch, 0);
        for (int32_t y = 0; bits != nullptr && y < height && !HasAlpha(); ++y) {
            const uint8_t* row = bits + size_t(y) * pitch;
            for (int32_t x = 0; x < width; ++x) {
                // Alpha is the highest byte of the 32-bit texel and so the last of its four in
                // memory: for x = 2 it is byte 11 of the row.
                if (row[size_t(x) * 4 + 3] < 0xFF) {
                    flags |= TextureHasAlpha;
                    break;
                }
            }
        }
        UnlockLevel(0);
    } else if (format == PixelFormat::A4R4G4B4) {
        // This format counts as transparent without a look at its texels.
        flags |= TextureHasAlpha;
    }
    return format;
}

void Texture::SetAlpha(uint8_t alpha, uint32_t color, bool onlyMatching) {
    Touch();
    // The mips are not refilled here because they would be stale after the edit below.
    Convert(width, height, PixelFormat::A8R8G8B8, false, false);
    if (image == nullptr) {
        return;
    }
    uint32_t key = color & 0xFFFFFF;
    ForEachTexel(*image->GetLevel(0), [&](uint32_t c) {
        // With alpha 0 and colour 0x000000 matched, 0xFF000000 becomes 0x00000000 while 0xFF808080
        // stays as it is. The top byte of the colour argument plays no part.
        return !onlyMatching || (c & 0xFFFFFF) == key ? (c & 0xFFFFFF) | (uint32_t(alpha) << 24) : c;
    });
    GenerateMips(TextureFilter::Linear);
    // The flag follows the alpha of this call without a scan of the texels, so after several calls
    // the last one decides.
    SetHasAlpha(alpha != 255);
}

float Texture::FadeStep() const {
    int32_t levels = image != nullptr ? image->GetLevelCount() : 0;
    // A single level has no step between levels; it fades as the first level of a chain would.
    return levels > 1 ? 1.0f / float(levels - 1) : 1.0f;
}

void Texture::FadeMipAlpha() {
    if (flags & TextureMipAlphaFaded) {
        return;
    }
    Touch();
    // The mips have to be complete before the loop, which edits each level in place. A
    // GenerateMips after the fade would overwrite the smaller levels with copies of the
    // transparent level 0.
    Convert(width, height, PixelFormat::A8R8G8B8, true, false);
    if (image == nullptr) {
        return;
    }
    float step = FadeStep();
    for (int32_t level = 0; level < image->GetLevelCount(); ++level) {
        // The single-precision step is widened before the products, so the smallest level stays just
        // short of opaque.
        double rest = 1.0 - double(level) * double(step);
        // The curve rises quickly and then flattens. With five levels the step is 0.25 and the
        // first four levels get alpha 0, 111, 191 and 239.
        uint32_t alpha = uint32_t(255.0 * (1.0 - rest * rest));
        ForEachTexel(*image->GetLevel(level), [&](uint32_t c) { return (c & 0xFFFFFF) | (alpha << 24); });
    }
    flags &= uint16_t(~TextureMipContrastFaded);
    flags |= TextureHasAlpha | TextureMipAlphaFaded;
}

void Texture::FadeMipContrast(bool byLevel) {
    // The fade works on the current colours, so a second pass would pull them still closer to
    // grey.
    if (flags & TextureMipContrastFaded) {
        return;
    }
    Touch();
    Convert(width, height, PixelFormat::X8R8G8B8, true, false);
    if (image == nullptr) {
        return;
    }
    float step = FadeStep();
    for (int32_t level = 0; level < image->GetLevelCount(); ++level) {
        // With five levels the falling gain runs 255, 191, 127, 63, 0, and at 0 every channel ends
        // at 128.
        int32_t gain = byLevel ? int32_t(255.0 * (1.0 - double(level) * double(step))) : 89;
        ForEachTexel(*image->GetLevel(level), [&](uint32_t c) {
            uint32_t result = c & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                int32_t channel = int32_t((c >> shift) & 0xFF);
                // The distance from 128 is scaled by gain / 256 and rounded down. At gain 89 a
                // channel of 255 gives 128 + 44 = 172 and a channel of 0 gives 128 - 45 = 83.
                // Gains from 0 to 255 keep the result within a byte.
                uint32_t faded = uint32_t(128 + ((gain * (channel - 128)) >> 8)) & 0xFF;
                result |= faded << shift;
            }
            return result;
        });
    }
    flags &= uint16_t(~(TextureHasAlpha | TextureMipAlphaFaded));
    flags |= TextureMipContrastFaded;
}

TextureLock::TextureLock(Texture* locked, int32_t mode, int32_t lockedLevel) : texture(locked), level(lockedLevel) {
    if (locked != nullptr) {
        // For a null texture or a level that does not exist the bits stay null, so users have to
        // test GetBits.
        bits = locked->LockLevel(mode, &pitch, level);
    }
}

TextureLock::~TextureLock() {
    if (texture) {
        // The reference is released after this body, so the texture is still alive here. If no
        // lock was obtained for a missing level, the call finds no record and does nothing.
        texture->UnlockLevel(level);
    }
}

CubeTexture::CubeTexture(const std::string& fileName) : Resource(fileName) {}

CubeTexture::~CubeTexture() { CubeTexture::Unload(); }

bool CubeTexture::LoadFile(const std::string& path) {
    std::array<std::vector<Platform::Image>, 6> faces;
    if (s_reader == nullptr || !s_reader->ReadCubeImage(path, faces)) {
        return false;
    }
    // Six square faces of one size with the same number of levels, each level half the one above.
    const std::vector<Platform::Image>& first = faces[0];
    // The first face sets the size and level count that the other five are held to.
    if (first.empty() || first[0].IsEmpty() || first[0].width != first[0].height) {
        return false;
    }
    int32_t size = first[0].width;
    int32_t levels = int32_t(first.size());
    std::unique_ptr<CubeTextureImage> loadedCube = CubeTextureImage::Create(size, levels, PixelFormat::A8R8G8B8);
    // The image must have exactly as many levels as the file, since the loop below fills one from
    // the other by index.
    if (loadedCube == nullptr || loadedCube->GetLevelCount() != levels) {
        return false;
    }
    for (int32_t face = 0; face < CubeTextureImage::FaceCount; ++face) {
        // Checked before the levels are indexed, as a face with fewer levels would be read past
        // its end.
        if (faces[size_t(face)].size() != first.size()) {
            return false;
        }
        for (int32_t level = 0; level < levels; ++level) {
            const Platform::Image& levelImage = faces[size_t(face)][size_t(level)];
            Surface* target = loadedCube->GetFace(face, level);
            if (levelImage.width != target->width || levelImage.height != target->height) {
                return false;
            }
            *target = ImageToSurface(levelImage, PixelFormat::A8R8G8B8);
        }
    }
    // The member changes only once all six faces have passed, so a bad face never leaves a
    // half-filled cube.
    cube = std::move(loadedCube);
    return true;
}

void CubeTexture::Load() {
    loaded = false;
    if (LoadFile(GetName())) {
        loaded = true;
    } else {
        App& app = App::Get();
        app.Log("Cube texture %s not found, loading default", GetName().c_str());
        if (!LoadFile(DefaultFile)) {
            // A missing default is only logged here, whereas Texture::Load treats it as fatal. The
            // cube is marked loaded either way, so users of GetImage must accept null.
            app.Log("Default cube texture %s not found", DefaultFile);
        }
    }
    MarkLoaded();
}

void CubeTexture::Unload() {
    cube.reset();
    MarkUnloaded();
}
