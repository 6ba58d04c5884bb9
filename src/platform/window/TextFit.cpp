// Texts fitted to the box that shows them, and boxes placed within the screen.
#include "platform/window/TextFit.h"

#include "platform/system/Utf8.h"
#include "platform/window/Canvas.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Platform {

namespace {

constexpr std::string_view Dots = "...";

// A word too wide for a line with its middle cut out, so that its start and its end show on one line.
std::string CutInTheMiddle(Canvas& measure, std::string_view word, int width) {
    std::vector<size_t> starts; // where each code point starts
    for (size_t at = 0; at < word.size(); at = Utf8::NextBoundary(word, at)) {
        starts.push_back(at);
    }
    const auto keep = [&](size_t count) {
        const size_t head = starts[(count + 1) / 2];
        const size_t tail = count / 2 == 0 ? word.size() : starts[starts.size() - count / 2];
        return std::string(word.substr(0, head)) + std::string(Dots) + std::string(word.substr(tail));
    };
    // The most code points whose cut form fits the line.
    size_t low = 0;
    size_t high = starts.size() - 1;
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (measure.GetTextExtent(keep(middle)).width <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return keep(low);
}

} // namespace

int WrappedTextHeight(Canvas& measure, std::string_view text, int width) {
    Rect r{0, 0, width, 0};
    measure.DrawText(text, r, TextFormat::WordBreak | TextFormat::CalcRect);
    return r.Height();
}

std::string FitTextToBox(Canvas& measure, std::string_view text, int width, int maxHeight) {
    width = std::max(width, 1);
    // The text on one line, wrapped, needs at least as many lines as its width holds line widths; wrapping
    // a very long word line by line takes long, and is not done when it cannot fit anyway.
    const int lineHeight = measure.GetTextMetrics().height;
    const bool tooLong = int64_t(measure.GetTextExtent(text).width) / width * lineHeight > maxHeight;
    if (!tooLong && WrappedTextHeight(measure, text, width) <= maxHeight) {
        return std::string(text);
    }
    std::string fitted;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        fitted += measure.GetTextExtent(word).width > width ? CutInTheMiddle(measure, word, width) : std::string(word);
        if (end < text.size()) {
            fitted += text[end];
        }
        at = end + 1;
    }
    if (WrappedTextHeight(measure, fitted, width) <= maxHeight) {
        return fitted;
    }
    // The longest start of the text that still fits with the dots after it.
    size_t low = 0;
    size_t high = fitted.size();
    while (low < high) {
        const size_t middle = Utf8::CutLength(fitted, (low + high + 1) / 2);
        if (middle <= low) {
            break;
        }
        if (WrappedTextHeight(measure, fitted.substr(0, middle) + std::string(Dots), width) <= maxHeight) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return fitted.substr(0, low) + std::string(Dots);
}

Point PlaceBoxOnScreen(const Rect& around, Size box) {
    const Rect screen = GetScreenRect();
    Point at{around.left + (around.Width() - box.width) / 2, around.top + (around.Height() - box.height) / 2};
    // The frame's room is shared above (the title bar) and below; where the box cannot lie whole on the
    // screen, its top (with the title and the means to move it) stays on it.
    at.x = std::max(std::min(at.x, screen.right - box.width), screen.left);
    at.y = std::max(std::min(at.y, screen.bottom - box.height - BoxFrameRoom / 2), screen.top + BoxFrameRoom / 2);
    return at;
}

} // namespace Platform
