// The desktop helpers.
#include "document/DesktopHelpers.h"

#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "platform/Font.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cstdio>

namespace {

// The part after the given number of newlines, up to the next newline.
std::string ResourceStringPart(int id, int part) {
    const std::string text = DocumentString(id);
    size_t start = 0;
    for (int i = 0; i < part; ++i) {
        const size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            return std::string();
        }
        start = newline + 1;
    }
    // Without a further newline, find gives npos, and npos - start is still at least the length
    // left, so substr stops at the end of the text. For "a\nbc" part 1 starts at 2 and gives "bc".
    return text.substr(start, text.find('\n', start) - start);
}

} // namespace

std::string FormatResourceString(int formatId, int argumentId) { return FormatDocumentString(formatId, argumentId); }

std::string ResourceStringFirstPart(int id) { return ResourceStringPart(id, 0); }
std::string ResourceStringSecondPart(int id) { return ResourceStringPart(id, 1); }
std::string ResourceStringThirdPart(int id) { return ResourceStringPart(id, 2); }

int SplitLines(const std::string& text, std::vector<std::string>& lines) {
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t newline = text.find('\n', start);
        const size_t end = newline == std::string::npos ? text.size() : newline;
        lines.push_back(text.substr(start, end - start));
        ++count;
        // Steps over the newline. "a\n" ends with start 2, equal to the size, so no empty line is
        // added after it, while "a\n\nb" gives "a", "" and "b".
        start = end + 1;
    }
    return count;
}

Platform::Point WrapCursorInView(Platform::Point point, const Platform::Rect& rect, bool wrapHorizontally,
                                 bool wrapVertically) {
    Platform::Point wrapped = point;
    if (wrapVertically) {
        // The comparisons are strict, so a point on an edge stays. A cursor just put on the
        // opposite edge is therefore not sent straight back by the next call.
        if (point.y > rect.bottom) {
            wrapped.y = rect.top;
        } else if (point.y < rect.top) {
            wrapped.y = rect.bottom;
        }
    }
    if (wrapHorizontally) {
        if (point.x > rect.right) {
            wrapped.x = rect.left;
        } else if (point.x < rect.left) {
            wrapped.x = rect.right;
        }
    }
    if (wrapped == point) {
        return {0, 0};
    }
    // The point goes to the system unconverted, so the point and the rectangle must be in the
    // coordinates that SetCursorPos takes. With left 0 and right 100, x = 101 becomes 0 and the
    // move returned is -101.
    Platform::SetCursorPos(wrapped);
    return wrapped - point;
}

uint32_t FillDwords(uint32_t* destination, uint32_t value, size_t count) {
    std::fill(destination, destination + count, value);
    return value;
}

void LoadTextureSequence(const std::string& pattern, std::vector<ResourceRef<Texture>>& textures) {
    textures.clear();
    // The number is put in place of the marker by hand, so that a name can never act as a format.
    const size_t marker = pattern.find("%02d");
    if (marker == std::string::npos) {
        textures.emplace_back(GetTexture(pattern, false));
        return;
    }
    for (int number = 0;; ++number) {
        std::string name = pattern;
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%02d", number);
        // The 4 is the length of the marker "%02d". From 100 on the number simply takes three
        // digits, so the sequence has no upper limit here.
        name.replace(marker, 4, digits);
        Texture* texture = GetTexture(name, false);
        if (texture == nullptr) {
            break;
        }
        texture->Touch();
        // A texture object can come back without an image of its own, so a non-null pointer does
        // not prove that the frame exists. The first such number ends the sequence: with 00, 01
        // and 03 present, the list holds 00 and 01.
        if (!texture->IsOwnImage()) {
            break;
        }
        textures.emplace_back(texture);
    }
    if (textures.empty()) {
        textures.emplace_back(GetTexture("default.tga", false));
    }
}

bool RightButtonDown() {
    // The system reports the logical buttons, already swapped for left-handed users.
    return Platform::IsKeyDownAsync(Platform::Key::RightButton);
}

Platform::Size FontCharSize(Platform::Font& font) {
    const Platform::Size extent = font.MeasureText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Dividing by 26 gives twice the average width of the 52 letters, and adding 1 before halving
    // rounds to the nearest pixel. An extent of 390 gives 15, then 16 / 2 = 8.
    return {(extent.width / 26 + 1) / 2, extent.height};
}

int FontCharHeight(Platform::Font& font) {
    // Text is laid out in pixels, so logical and device units are the same.
    return font.GetMetrics().height;
}

void EnumFontNames(std::vector<std::string>& names) {
    std::vector<std::string> families = Platform::Font::GetFamilyNames();
    // Only the new families are sorted, so names already in the list stay in front in their order.
    // Families that differ only in case keep the order the system gave.
    std::stable_sort(families.begin(), families.end(),
                     [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    names.insert(names.end(), families.begin(), families.end());
}

bool MoveWindowToRect(Platform::Window& parent, Platform::Window& child, const Platform::Rect& rect) {
    // The two windows share only screen coordinates, so the child's client area goes through them
    // to be compared with the rectangle.
    const Platform::Rect client = parent.ScreenToClient(child.ClientToScreen(child.GetClientRect()));
    if (client == rect) {
        return false;
    }
    child.Move(rect);
    child.Invalidate();
    return true;
}

std::string D3DFormatName(PixelFormat format) {
    switch (format) {
    case PixelFormat::R8G8B8:
        return "R8G8B8";
    case PixelFormat::A8R8G8B8:
        return "A R8 G8 B8";
    case PixelFormat::X8R8G8B8:
        return "X R8 G8 B8";
    case PixelFormat::R5G6B5:
        return "R5 G6 B5";
    case PixelFormat::A8B8G8R8:
        return "A B8 G8 R8";
    case PixelFormat::X8B8G8R8:
        return "X B8 G8 R8";
    default:
        break;
    }
    char number[16];
    // Other formats show their numeric value, so 0x32 gives "32H". Eight digits, the "H" and the
    // terminator fit in the buffer.
    std::snprintf(number, sizeof(number), "%XH", static_cast<unsigned>(format));
    return number;
}
