// Shared measures and pictures of the property panel.
#include "ui/UIPanelLocal.h"

#include "core/TextFormat.h"
#include "platform/font/Font.h"
#include "platform/ResourceIds.h"
#include "ui/InterfaceText.h"
#include "ui/SkinBitmap.h"

#include <algorithm>
#include <memory>

namespace UIPanelLocal {

// Measures the interface font and hands out the title font and two image strips. Each of these
// three is built on the first call to its getter and kept in a static, so callers borrow the
// pointers.
int CharWidth() {
    Platform::Font* font = GetInterfaceFont();
    return font != nullptr ? Platform::FontCharSize(*font).width : 0;
}

int CharHeight() {
    Platform::Font* font = GetInterfaceFont();
    return font != nullptr ? Platform::FontCharSize(*font).height : 0;
}

Platform::Font* TitleFont() {
    static std::unique_ptr<Platform::Font> s_font = Platform::Font::Create("MS Shell Dlg", 14);
    return s_font.get();
}

SkinBitmap* ToolImages() {
    static std::unique_ptr<SkinBitmap> s_strip =
        std::make_unique<SkinBitmap>(SkinBitmapId::ToolIcons, std::string(), 0);
    return s_strip.get();
}

SkinBitmap* ToolImageMask() {
    static std::unique_ptr<SkinBitmap> s_mask =
        std::make_unique<SkinBitmap>(SkinBitmapId::ToolIconsMask, std::string(), 0);
    return s_mask.get();
}

int ControlLeft(const std::string& label, int limit) {
    constexpr int Column = 86;
    constexpr int Space = 4;
    Platform::Font* font = GetInterfaceFont();
    if (font == nullptr || label.empty()) {
        return Column;
    }
    // A label 100 wide with limit 200 gives 104, and one 50 wide gives 86. Raising the limit to at
    // least Column keeps the bounds in order, as std::clamp is undefined when the low bound
    // exceeds the high one.
    return std::clamp(font->MeasureText(label).width + Space, Column, std::max(Column, limit));
}

std::string FloatText(double value) { return FormatFloat(float(value)); }

} // namespace UIPanelLocal
