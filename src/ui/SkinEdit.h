// Skinned edits and texts: the edit field and the sunken value label with the skin's two-colour frame,
// and the plain static text of panels and dialogs, which paints its parent's background (the skin,
// by the control-colour answer) under its text.
#pragma once

#include "platform/widgets/Edit.h"
#include "platform/widgets/Static.h"

#include <cstdint>
#include <string_view>

class SkinEdit : public Platform::Edit {
public:
    ~SkinEdit() override;
    // A visible single-line edit with automatic horizontal scrolling and the interface font.
    bool Create(Platform::Window& parent, const Platform::Rect& rect, int32_t id, std::string_view text);

protected:
    bool OnCreate() override;
    void OnPaint(Platform::Canvas& canvas) override;
};

// A read-only text on the skin background, left-aligned on one line; sunken (or bordered) labels get
// the two-colour frame.
class SkinLabel : public Platform::Static {
public:
    ~SkinLabel() override;
    // A visible sunken label with the interface font.
    bool Create(Platform::Window& parent, const Platform::Rect& rect, int32_t id, std::string_view text);

    static constexpr size_t TextCapacity = 299;

protected:
    bool OnCreate() override;
    void OnPaint(Platform::Canvas& canvas) override;
};

// A plain static text (or picture): the parent's control-colour answer fills its background (the skin
// when the parent gives none) and the text goes over it, wrapped at spaces, or on one vertically centred
// line; a picture is centred.
class SkinStatic : public Platform::Static {
public:
    enum class Layout { Wrapped, CentredLine };
    explicit SkinStatic(Layout textLayout = Layout::Wrapped) : layout(textLayout) {}
    ~SkinStatic() override;
    bool Create(Platform::Window& parent, const Platform::Rect& rect, int32_t id, std::string_view text);

protected:
    void OnPaint(Platform::Canvas& canvas) override;

private:
    Layout layout;
};
