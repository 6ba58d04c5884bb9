// Fonts for the user interface and for text drawn on canvases: a family name, a size in points and a
// weight, resolved through the system's font configuration to an installed font file and rasterised with
// anti-aliased glyphs. Family names that documents and dialogs name but that Linux does not ship map to
// installed fonts of similar metrics. A character that the font lacks (Chinese or Japanese text in a Latin
// interface font) is drawn from the installed font that the system's font configuration offers for it.
#pragma once

#include "platform/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Platform {

enum class FontWeight { Normal = 400, Bold = 700 };

// Metrics in pixels. The height is ascent plus descent; the line height adds the font's recommended gap.
struct TextMetrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;
    int internalLeading = 0; // the part of the height above the em square (room for accents)
    int externalLeading = 0; // the gap the font asks for between lines
    int averageCharWidth = 0;
    int maxCharWidth = 0;
    int lineHeight = 0;
};

// One rasterised glyph: coverage bytes (0 to 255), placed relative to the pen position on the baseline.
struct Glyph {
    int width = 0;
    int height = 0;
    int left = 0;    // from the pen position to the first column
    int top = 0;     // from the baseline up to the first row
    int advance = 0; // pen movement to the next glyph
    std::vector<uint8_t> coverage;
};

// One point of a glyph outline, in ems: x to the right of the pen position, y up from the baseline.
struct OutlinePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A glyph's outline for drawing it as geometry: closed contours of straight segments (the last point
// joins the first), outer contours and holes alike, and the pen advance, all in ems.
struct GlyphOutline {
    std::vector<std::vector<OutlinePoint>> contours;
    float advance = 0.0f;
};

class Font {
public:
    // Resolves the family (see MapFamily) and opens the best matching installed font. Null when no font
    // can be opened at all, which is logged.
    static std::unique_ptr<Font> Create(std::string_view family, int pointSize, FontWeight weight = FontWeight::Normal,
                                        bool italic = false);
    // Opens a font file at an em size in pixels: for tests and for fonts shipped with the data.
    static std::unique_ptr<Font> CreateFromFile(const std::string& path, int pixelSize);

    // The family that fontconfig is asked for: the Linux stand-in for well-known family names of other
    // systems ("MS Shell Dlg", "Arial" and the like), else the name itself.
    static std::string MapFamily(std::string_view family);
    // The path of the installed font file that a family, weight and slant resolve to; empty when none.
    static std::string FindFontFile(std::string_view family, FontWeight weight = FontWeight::Normal,
                                    bool italic = false);
    // The installed families of scalable (outline) fonts, sorted and without repeats.
    static std::vector<std::string> GetFamilyNames();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const TextMetrics& GetMetrics() const { return metrics; }
    const std::string& GetFilePath() const { return path; }
    int GetPixelSize() const { return pixelSize; }

    // The glyph of a code point, from this font or, when it lacks the character, from the fallback font
    // that has it; the font's missing-glyph box when no installed font has it. Cached.
    const Glyph& GetGlyph(uint32_t codePoint);
    // Width of a UTF-8 text on one line and the font's height.
    Size MeasureText(std::string_view text);
    // The outline of a code point's glyph (from a fallback font as for GetGlyph, the missing-glyph box
    // when no installed font has it), its curves
    // flattened so that no point of a curve lies farther than the deviation (in ems) from its segments. A
    // glyph without contours, such as a space, gives its advance alone. False for a font whose glyphs are
    // not outlines.
    bool GetGlyphOutline(uint32_t codePoint, float deviation, GlyphOutline& out);

private:
    struct Face;
    Font(std::unique_ptr<Face> face, std::string path, int pixelSize);
    void ReadMetrics();
    // The face that draws a code point and the glyph's index in it: this font's own, else a fallback face
    // that has the character, else this font's missing-glyph box (index 0).
    Face& FaceOf(uint32_t codePoint, unsigned& glyphIndex);

    std::unique_ptr<Face> face;
    // Faces opened for characters this font lacks, in the order they were first needed; one that could
    // not be opened stays listed without a face, so that it is not tried again.
    std::vector<std::unique_ptr<Face>> fallbacks;
    std::string path;
    int pixelSize = 0;
    TextMetrics metrics;
    std::unordered_map<uint32_t, Glyph> glyphs;
};

// The average character width and the height of a font's text: the width is half of one more than the
// extent of the 52 letters A to Z and a to z divided by 26.
Size FontCharSize(Font& font);
// The height of the font's text in pixels (text is laid out in pixels, so logical and device units agree).
int FontCharHeight(Font& font);
// Appends the installed font families, sorted without regard to case.
void EnumFontNames(std::vector<std::string>& names);

} // namespace Platform
