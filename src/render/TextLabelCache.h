// Textures of short strings, so that labels (names, measurements) are drawn as textured quads. A string
// is drawn once, white on black, into a texture named after it, whose black texels then become
// transparent; the cache keeps 128 such entries and reuses the one used longest ago when all are taken.
#pragma once

#include "core/Resource.h"
#include "render/Texture.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

// The fonts the labels are drawn with: two 14-point "Arial" faces, chosen by index 0 or 1. The window
// layer supplies them; tests supply their own.
class LabelFonts {
public:
    virtual ~LabelFonts() = default;
    // The extent of the text in pixels; false when it cannot be measured.
    virtual bool MeasureText(int32_t fontIndex, const char* text, int32_t& width, int32_t& height) = 0;
    // Draws the text in white (0xFFFFFF) on the black surface at (0, 0), clipped to the surface.
    virtual void DrawText(int32_t fontIndex, const char* text, Surface& target) = 0;
};

class TextLabelCache {
public:
    static constexpr int32_t EntryCount = 128;
    static constexpr const char* TextureNameFormat = "__text__%s";

    // The fonts are borrowed and must outlive the cache.
    explicit TextLabelCache(LabelFonts* labelFonts);
    virtual ~TextLabelCache();

    TextLabelCache(const TextLabelCache&) = delete;
    TextLabelCache& operator=(const TextLabelCache&) = delete;

    // The label texture of the text, with outSize[0] and outSize[1] set to the text's width and height
    // in pixels; null when the text cannot be measured.
    Texture* Render(int32_t fontIndex, const char* text, int32_t* outSize);

private:
    struct Entry {
        std::string text;
        ResourceRef<Texture> texture;
        int32_t width = 0;
        int32_t height = 0;
    };
    struct CaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    // A free entry, or the one whose texture was used longest ago (its texts leave the map).
    size_t TakeEntry();

    std::array<Entry, EntryCount> entries;
    LabelFonts* fonts;
    std::map<std::string, size_t, CaseLess> entryOfText;
};

// The program's one cache (borrowed), which the render context draws labels from; null while none.
void SetTextLabelCache(TextLabelCache* cache);
TextLabelCache* GetTextLabelCache();
