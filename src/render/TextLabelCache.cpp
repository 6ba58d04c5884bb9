/*
 * Keeps labels as ready-made textures, so that a text is measured and drawn once and later
 * requests get the same texture back. Render looks the text up in a map to slot indices; on a miss
 * TakeEntry provides a slot, the fonts measure and draw the text, and the black texels are made
 * transparent. The map gains the text last, so an attempt that fails on the way leaves no mapping
 * behind.
 */
#include "render/TextLabelCache.h"

#include "core/TextFormat.h"
#include "geometry/ScalarMath.h"
#include "render/TextureLibrary.h"

#include <cstdio>

namespace {

TextLabelCache* s_cache = nullptr;

} // namespace

void SetTextLabelCache(TextLabelCache* cache) { s_cache = cache; }
TextLabelCache* GetTextLabelCache() { return s_cache; }

bool TextLabelCache::CaseLess::operator()(const std::string& a, const std::string& b) const {
    return CompareNoCase(a, b) < 0;
}

TextLabelCache::TextLabelCache(LabelFonts* labelFonts) : fonts(labelFonts) {}

TextLabelCache::~TextLabelCache() {
    entryOfText.clear();
    for (Entry& entry : entries) {
        entry.texture.Release();
    }
}

size_t TextLabelCache::TakeEntry() {
    size_t oldest = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].texture) {
            return i;
        }
        // Slots up to this one were all found to hold a texture, so both sides can be
        // dereferenced. On a tie the lower index stays.
        if (entries[i].texture->GetLastUse() < entries[oldest].texture->GetLastUse()) {
            oldest = i;
        }
    }
    // The map is ordered without regard to case, so every key equal to the text is this one.
    entryOfText.erase(entries[oldest].text);
    return oldest;
}

Texture* TextLabelCache::Render(int32_t fontIndex, const char* text, int32_t* outSize) {
    if (text == nullptr || fonts == nullptr) {
        return nullptr;
    }
    auto found = entryOfText.find(text);
    if (found != entryOfText.end()) {
        const Entry& entry = entries[found->second];
        if (outSize != nullptr) {
            outSize[0] = entry.width;
            outSize[1] = entry.height;
        }
        return entry.texture.Get();
    }
    size_t index = TakeEntry();
    int32_t width = 0;
    int32_t height = 0;
    if (!fonts->MeasureText(fontIndex, text, width, height)) {
        return nullptr;
    }
    int32_t textureWidth = NextPowerOfTwo(width, Texture::MinSide, Texture::MaxSide);
    int32_t textureHeight = NextPowerOfTwo(height, Texture::MinSide, Texture::MaxSide);
    Entry& entry = entries[index];
    // TakeEntry needs this text later to erase the map key when the slot is reused.
    entry.text = text;
    entry.width = width;
    entry.height = height;

    char prefix[16];
    std::snprintf(prefix, sizeof prefix, TextureNameFormat, "");
    // The text is appended as a std::string, so a long label is not cut to the 16-byte buffer.
    std::string name = prefix + entry.text;
    Texture* texture = FindTexture(name);
    if (texture != nullptr) {
        texture->Create(textureWidth, textureHeight, 1, PixelFormat::X8R8G8B8);
    } else {
        texture = CreateTexture(name, textureWidth, textureHeight, 1, PixelFormat::X8R8G8B8);
    }
    // A null texture leaves the slot free for the next TakeEntry.
    entry.texture = texture;
    if (texture == nullptr) {
        return nullptr;
    }
    texture->Touch();
    if (TextureImage* image = texture->GetImage()) {
        Surface* surface = image->GetLevel(0);
        // DrawText expects a black surface and adds only the white glyphs.
        std::fill(surface->bytes.begin(), surface->bytes.end(), uint8_t(0));
        fonts->DrawText(fontIndex, text, *surface);
    }
    texture->Convert(textureWidth, textureHeight, PixelFormat::X8R8G8B8, false, false);
    // Only pure black is background: grey edge texels of smoothed glyphs stay opaque.
    texture->SetAlpha(0, 0x000000, true);
    texture->SetAlpha(255, 0xFFFFFF, true);
    entryOfText[entry.text] = index;
    if (outSize != nullptr) {
        outSize[0] = width;
        outSize[1] = height;
    }
    return texture;
}
