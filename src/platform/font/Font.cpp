// Fonts over fontconfig (finding the file of a family) and FreeType (metrics and glyphs).
#include "platform/font/Font.h"

#include "platform/system/Diagnostics.h"
#include "platform/system/TextCase.h"
#include "platform/system/Utf8.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace Platform {

namespace {

FT_Library s_freeType = nullptr;

FT_Library FreeType() {
    if (!s_freeType && FT_Init_FreeType(&s_freeType) != 0) {
        Logf("FreeType: the library could not be initialised");
        s_freeType = nullptr;
    }
    return s_freeType;
}

bool FontConfig() {
    static bool ready = [] {
        if (FcInit() != FcTrue) {
            Logf("FontConfig: the library could not be initialised");
            return false;
        }
        // Fontconfig keeps its configuration and caches until told to let go of them.
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

// Well-known interface and document families of other desktops and the installed families that match
// their metrics: Liberation Sans is metric-compatible with the common sans faces, Liberation Mono with the
// common typewriter face, and DejaVu Sans is close to the humanist sans of the old web fonts.
struct FamilyAlias {
    const char* name;
    const char* standIn;
};
constexpr FamilyAlias s_aliases[] = {
    {"ms shell dlg", "Liberation Sans"}, {"ms shell dlg 2", "Liberation Sans"},   {"ms sans serif", "Liberation Sans"},
    {"arial", "Liberation Sans"},        {"helvetica", "Liberation Sans"},        {"tahoma", "DejaVu Sans"},
    {"verdana", "DejaVu Sans"},          {"trebuchet ms", "DejaVu Sans"},         {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},      {"times new roman", "Liberation Serif"},
};

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return out;
}

int Round26(FT_Pos value) { return int((value + 32) >> 6); }

// The installed font that the font configuration matches to a family, weight and slant, preferring
// outline fonts; with a character, one that has it comes first, since the character set outranks the
// family in the match (whether the face really has it is for the caller to see). Null when none matches;
// the caller destroys the match.
FcPattern* MatchFont(const char* family, bool bold, bool italic, const uint32_t* character) {
    if (!FontConfig()) {
        return nullptr;
    }
    FcPattern* pattern = FcPatternCreate();
    if (family != nullptr) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (character != nullptr) {
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, *character);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcCharSetDestroy(wanted);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

// The outline font offered for a character that a font of the family, weight and slant lacks: its file
// and the face's index in that file.
bool FindFontFor(uint32_t codePoint, const char* family, bool bold, bool italic, std::string& file, int& index) {
    FcPattern* match = MatchFont(family, bold, italic, &codePoint);
    FcChar8* path = nullptr;
    FcBool scalable = FcFalse;
    const bool found = match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
                       FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
    if (found) {
        file = reinterpret_cast<const char*>(path);
        index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
    }
    if (match) {
        FcPatternDestroy(match);
    }
    return found;
}

} // namespace

struct Font::Face {
    FT_Face face = nullptr;
    // Where a fallback face comes from: its file and the face's index in it.
    std::string file;
    int index = 0;
    ~Face() {
        if (face) {
            FT_Done_Face(face);
        }
    }
};

std::string Font::MapFamily(std::string_view family) {
    std::string key = Lower(family);
    for (const FamilyAlias& alias : s_aliases) {
        if (key == alias.name) {
            return alias.standIn;
        }
    }
    return std::string(family);
}

std::string Font::FindFontFile(std::string_view family, FontWeight weight, bool italic) {
    const std::string mapped = MapFamily(family);
    FcPattern* match = MatchFont(mapped.c_str(), weight == FontWeight::Bold, italic, nullptr);
    std::string path;
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        path = reinterpret_cast<const char*>(file);
    }
    if (match) {
        FcPatternDestroy(match);
    }
    return path;
}

std::vector<std::string> Font::GetFamilyNames() {
    std::vector<std::string> names;
    if (!FontConfig()) {
        return names;
    }
    FcPattern* pattern = FcPatternCreate();
    // Only outline fonts: bitmap fonts can neither scale nor give the outlines of 3D text.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::set<std::string> unique;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        // The first family name of a font is its primary one; the others are localised or style variants.
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
            unique.insert(reinterpret_cast<const char*>(family));
        }
    }
    if (fonts) {
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    names.assign(unique.begin(), unique.end());
    return names;
}

std::unique_ptr<Font> Font::Create(std::string_view family, int pointSize, FontWeight weight, bool italic) {
    std::string path = FindFontFile(family, weight, italic);
    if (path.empty()) {
        Logf("Font::Create: no installed font for \"%.*s\"", int(family.size()), family.data());
        return nullptr;
    }
    // Sizes in points are for a 96-dpi screen: an 8-point font has an 11-pixel em.
    int pixels = std::max(1, int(std::lround(std::abs(pointSize) * 96.0 / 72.0)));
    return CreateFromFile(path, pixels);
}

std::unique_ptr<Font> Font::CreateFromFile(const std::string& path, int pixelSize) {
    FT_Library library = FreeType();
    if (!library || pixelSize <= 0) {
        Logf("Font::CreateFromFile: cannot open %s at %d pixels", path.c_str(), pixelSize);
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    if (FT_New_Face(library, path.c_str(), 0, &face->face) != 0) {
        face->face = nullptr;
        Logf("Font::CreateFromFile: cannot read %s", path.c_str());
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face->face, 0, FT_UInt(pixelSize)) != 0) {
        Logf("Font::CreateFromFile: %s has no size %d", path.c_str(), pixelSize);
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font(std::move(face), path, pixelSize));
    font->ReadMetrics();
    return font;
}

Font::Font(std::unique_ptr<Face> loaded, std::string file, int pixels)
    : face(std::move(loaded)), path(std::move(file)), pixelSize(pixels) {}

Font::~Font() = default;

void Font::ReadMetrics() {
    FT_Face ft = face->face;
    double scale = double(pixelSize) / std::max<int>(ft->units_per_EM, 1);
    TextMetrics& m = metrics;
    // The OS/2 table holds the ascent and descent that interface text is laid out with; fonts without it
    // fall back to the horizontal header.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    double ascentUnits = os2 && os2->usWinAscent ? os2->usWinAscent : ft->ascender;
    double descentUnits = os2 && os2->usWinDescent ? os2->usWinDescent : -ft->descender;
    m.ascent = int(std::lround(ascentUnits * scale));
    m.descent = int(std::lround(descentUnits * scale));
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - pixelSize);
    if (hhea) {
        double gap = hhea->Line_Gap - ((ascentUnits + descentUnits) - (hhea->Ascender - hhea->Descender));
        m.externalLeading = std::max(0, int(std::lround(gap * scale)));
    }
    m.lineHeight = m.height + m.externalLeading;
    if (os2 && os2->xAvgCharWidth > 0) {
        m.averageCharWidth = int(std::lround(os2->xAvgCharWidth * scale));
    } else {
        m.averageCharWidth = GetGlyph('x').advance;
    }
    m.maxCharWidth = int(std::lround(double(ft->max_advance_width) * scale));
}

Font::Face& Font::FaceOf(uint32_t codePoint, unsigned& glyphIndex) {
    glyphIndex = FT_Get_Char_Index(face->face, codePoint);
    if (glyphIndex != 0 || codePoint < 0x20) {
        return *face;
    }
    for (const std::unique_ptr<Face>& fallback : fallbacks) {
        if (fallback->face && (glyphIndex = FT_Get_Char_Index(fallback->face, codePoint)) != 0) {
            return *fallback;
        }
    }
    const FT_Face own = face->face;
    std::string file;
    int index = 0;
    const bool known = !FindFontFor(codePoint, own->family_name, (own->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                                    (own->style_flags & FT_STYLE_FLAG_ITALIC) != 0, file, index) ||
                       (file == path && index == 0) ||
                       std::any_of(fallbacks.begin(), fallbacks.end(), [&](const std::unique_ptr<Face>& fallback) {
                           return fallback->file == file && fallback->index == index;
                       });
    glyphIndex = 0;
    if (known) {
        return *face; // no installed font has it, or the one offered was tried above
    }
    auto opened = std::make_unique<Face>();
    opened->file = file;
    opened->index = index;
    FT_Library library = FreeType();
    if (!library || FT_New_Face(library, file.c_str(), index, &opened->face) != 0) {
        opened->face = nullptr;
        Logf("Font::FaceOf: cannot read the fallback font %s", file.c_str());
    } else if (FT_Set_Pixel_Sizes(opened->face, 0, FT_UInt(pixelSize)) != 0) {
        // A font of fixed bitmap sizes only (colour emoji) cannot be drawn at this size.
        FT_Done_Face(opened->face);
        opened->face = nullptr;
    }
    fallbacks.push_back(std::move(opened));
    Face& added = *fallbacks.back();
    if (added.face && (glyphIndex = FT_Get_Char_Index(added.face, codePoint)) != 0) {
        return added;
    }
    glyphIndex = 0;
    return *face;
}

const Glyph& Font::GetGlyph(uint32_t codePoint) {
    auto found = glyphs.find(codePoint);
    if (found != glyphs.end()) {
        return found->second;
    }
    Glyph& glyph = glyphs[codePoint];
    FT_UInt index = 0;
    FT_Face ft = FaceOf(codePoint, index).face;
    if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0 ||
        FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return glyph; // an empty glyph that takes no room
    }
    const FT_GlyphSlot slot = ft->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.width = int(bitmap.width);
    glyph.height = int(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = Round26(slot->advance.x);
    glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
    for (int y = 0; y < glyph.height; ++y) {
        const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        std::memcpy(glyph.coverage.data() + size_t(y) * size_t(glyph.width), row, size_t(glyph.width));
    }
    return glyph;
}

namespace {

// Flattens an outline as FreeType walks it: straight segments go through as they are, curves are cut into
// as many pieces as keep the chord within the deviation (in font units). A contour's closing segment back
// to its first point is left implicit.
struct OutlineWalk {
    std::vector<std::vector<OutlinePoint>> contours;
    OutlinePoint pen;
    double scale = 1.0;
    double deviation = 1.0;

    void Add(double x, double y) {
        OutlinePoint p{float(x * scale), float(y * scale)};
        std::vector<OutlinePoint>& contour = contours.back();
        if (contour.empty() || contour.back().x != p.x || contour.back().y != p.y) {
            contour.push_back(p);
        }
    }
    // Pieces for a curve whose second differences reach the given size: the chord of a piece of parameter
    // length h lies within h^2 / 8 of the largest second derivative.
    int Pieces(double secondDifference, double factor) const {
        const double n = std::ceil(std::sqrt(factor * secondDifference / (8.0 * deviation)));
        return int(std::clamp(n, 1.0, 64.0));
    }
};

OutlineWalk& WalkOf(void* user) { return *static_cast<OutlineWalk*>(user); }

int MoveTo(const FT_Vector* to, void* user) {
    OutlineWalk& walk = WalkOf(user);
    walk.contours.emplace_back();
    walk.pen = {float(to->x), float(to->y)};
    walk.Add(to->x, to->y);
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    OutlineWalk& walk = WalkOf(user);
    walk.Add(to->x, to->y);
    walk.pen = {float(to->x), float(to->y)};
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    OutlineWalk& walk = WalkOf(user);
    const double x0 = walk.pen.x, y0 = walk.pen.y;
    const double x1 = control->x, y1 = control->y;
    const double x2 = to->x, y2 = to->y;
    const int n = walk.Pieces(std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2), 2.0);
    for (int k = 1; k <= n; ++k) {
        const double t = double(k) / n;
        const double a = (1 - t) * (1 - t);
        const double b = 2 * t * (1 - t);
        const double c = t * t;
        walk.Add(a * x0 + b * x1 + c * x2, a * y0 + b * y1 + c * y2);
    }
    walk.pen = {float(x2), float(y2)};
    return 0;
}

int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
    OutlineWalk& walk = WalkOf(user);
    const double x0 = walk.pen.x, y0 = walk.pen.y;
    const double x1 = control1->x, y1 = control1->y;
    const double x2 = control2->x, y2 = control2->y;
    const double x3 = to->x, y3 = to->y;
    const double second =
        std::max(std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2), std::hypot(x1 - 2 * x2 + x3, y1 - 2 * y2 + y3));
    const int n = walk.Pieces(second, 6.0);
    for (int k = 1; k <= n; ++k) {
        const double t = double(k) / n;
        const double u = 1 - t;
        const double a = u * u * u;
        const double b = 3 * u * u * t;
        const double c = 3 * u * t * t;
        const double d = t * t * t;
        walk.Add(a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
    }
    walk.pen = {float(x3), float(y3)};
    return 0;
}

} // namespace

bool Font::GetGlyphOutline(uint32_t codePoint, float deviation, GlyphOutline& out) {
    out = GlyphOutline();
    FT_UInt index = 0;
    FT_Face ft = FaceOf(codePoint, index).face;
    const double unitsPerEm = std::max<double>(ft->units_per_EM, 1);
    // Unscaled and unhinted: the outline as the font's designer drew it, in font units.
    if (FT_Load_Glyph(ft, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    out.advance = float(double(ft->glyph->advance.x) / unitsPerEm);
    OutlineWalk walk;
    walk.scale = 1.0 / unitsPerEm;
    walk.deviation = std::max(double(deviation), 1e-5) * unitsPerEm;
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    if (FT_Outline_Decompose(&ft->glyph->outline, &funcs, &walk) != 0) {
        return false;
    }
    for (std::vector<OutlinePoint>& contour : walk.contours) {
        // The walk comes back to the first point; the closing segment is implicit.
        if (contour.size() > 1 && contour.front().x == contour.back().x && contour.front().y == contour.back().y) {
            contour.pop_back();
        }
        if (contour.size() >= 3) {
            out.contours.push_back(std::move(contour));
        }
    }
    return true;
}

Size Font::MeasureText(std::string_view text) {
    int width = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = Utf8::NextCodePoint(text, i);
        if (cp >= 0x20) { // control characters take no room
            width += GetGlyph(cp).advance;
        }
    }
    return {width, metrics.height};
}

Size FontCharSize(Font& font) {
    const Size extent = font.MeasureText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return {(extent.width / 26 + 1) / 2, extent.height};
}

int FontCharHeight(Font& font) { return font.GetMetrics().height; }

void EnumFontNames(std::vector<std::string>& names) {
    std::vector<std::string> families = Font::GetFamilyNames();
    std::stable_sort(families.begin(), families.end(),
                     [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    names.insert(names.end(), families.begin(), families.end());
}

} // namespace Platform
