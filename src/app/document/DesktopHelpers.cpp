// The desktop helpers.
#include "app/document/DesktopHelpers.h"

#include "app/document/DocumentStrings.h"
#include "platform/Input.h"

#include <algorithm>

namespace {

// The part after the given number of newlines, up to the next newline.
std::string ResourceStringPart(int id, int part) {
    // For "Name\nStatus\nHelp" and part 1, the loop moves start past the newline at 4 to 5; the
    // next newline is at 11, so the result is the 6 characters "Status".
    const std::string text = DocumentString(id);
    size_t start = 0;
    for (int i = 0; i < part; ++i) {
        const size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            return std::string();
        }
        start = newline + 1;
    }
    // Without a further newline, find gives npos and the length becomes huge; substr cuts it at
    // the end of the text, so the last part is returned whole.
    return text.substr(start, text.find('\n', start) - start);
}

} // namespace

std::string FormatResourceString(int formatId, int argumentId) {
    return FormatDocumentString(formatId, argumentId);
}

std::string ResourceStringFirstPart(int id) {
    return ResourceStringPart(id, 0);
}
std::string ResourceStringSecondPart(int id) {
    return ResourceStringPart(id, 1);
}
std::string ResourceStringThirdPart(int id) {
    return ResourceStringPart(id, 2);
}

// Lines already in the vector stay. "a\n\nb" appends "a", an empty line and "b", while "a\n"
// appends only "a", because start then equals the size.
int SplitLines(const std::string& text, std::vector<std::string>& lines) {
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t newline = text.find('\n', start);
        const size_t end = newline == std::string::npos ? text.size() : newline;
        lines.push_back(text.substr(start, end - start));
        ++count;
        start = end + 1;
    }
    return count;
}

// A point exactly on an edge counts as inside, so the edge a point is wrapped to does not wrap it
// again. With left 0 and right 100, x = 103 becomes 0 and the returned move is -103.
Platform::Point WrapCursorInView(Platform::Point point, const Platform::Rect& rect, bool wrapHorizontally,
                                 bool wrapVertically) {
    Platform::Point wrapped = point;
    if (wrapVertically) {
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
    Platform::SetCursorPos(wrapped);
    return wrapped - point;
}

uint32_t FillDwords(uint32_t* destination, uint32_t value, size_t count) {
    std::fill(destination, destination + count, value);
    return value;
}
