// The group windows that give the property panel its shape: the title at the top, the sections that
// hold and stack the rows, and the simple rows: a read-only label, a push button and a toggle button.
//
// Every row group is a UIControl owned by the panel; the panel is the owner of the title and the
// sections, a section the owner (and the parent window) of the rows below it. The label column of a
// row is LabelWidth pixels wide.
#pragma once

#include "platform/Forward.h"
#include "platform/window/Window.h"
#include "ui/SkinBitmap.h"
#include "ui/SkinButton.h"
#include "ui/SkinEdit.h"
#include "ui/UIControl.h"
#include "ui/UIRowWindow.h"

#include <cstdint>
#include <memory>
#include <string>

// The width of every row's label column.
constexpr int32_t LabelWidth = 86;

// The panel's title: the object class's picture (when it has one in the tool-image strip and the
// caption leaves room for it) and the caption in a large font, over a thin bar.
class UITitleGroup : public Platform::Window, public UIControl {
public:
    UITitleGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& caption, int32_t classId);
    ~UITitleGroup() override;

    Platform::Window* GetWnd() override { return this; }
    void Enable(bool) override {}
    bool IsEnabled() override { return true; }
    const std::string& GetCaption() const { return caption; }
    // Whether the last paint showed the class's picture, and where the caption started.
    bool ShowsIcon() const { return iconShown; }
    int32_t GetTextLeft() const { return textLeft; }

    static constexpr int IconWidth = 39;
    static constexpr int IconHeight = 36;
    static constexpr int TextIndent = 43;
    static constexpr uint32_t CaptionColour = 0x400000; // RGB(64, 0, 0)

protected:
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas&) override { return true; }

private:
    void MakeIcon();

    std::string caption;
    int32_t classId;
    std::unique_ptr<SkinBitmap> icon;
    bool iconMade = false;
    bool iconShown = false;
    int32_t textLeft = 0;
};

// A section: the rows below it, stacked with 5-pixel gaps. A collapsible section shows a framed
// outline with a header; a click on the header hides or shows its rows, and the panel moves the
// sections below.
class UIGroup : public UIRowWindow, public UIControl {
public:
    UIGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& caption, bool collapsible);
    ~UIGroup() override;

    // The window of the section's owner (the panel's window).
    virtual Platform::Window* GetOwnerWnd();

    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override { Platform::Window::Enable(enable); }
    bool IsEnabled() override { return Platform::Window::IsEnabled(); }
    void OnButton(int32_t buttonId) override;
    bool IsSection() const override { return true; }
    void Layout() override;

    bool IsExpanded() const { return expanded; }
    bool IsCollapsible() const { return collapsible; }
    int32_t GetHeaderHeight() const { return headerHeight; }
    // Shows or hides the rows as a click on the header does.
    void SetExpanded(bool expand);

    static constexpr int RowGap = 5;

protected:
    void OnPaint(Platform::Canvas& canvas) override;
    void OnLButtonDown(const Platform::MouseEvent& e) override;

private:
    std::string caption;
    bool expanded = true;
    std::unique_ptr<SkinBitmap> collapsedHeader;
    std::unique_ptr<SkinBitmap> expandedHeader;
    bool collapsible;
    int32_t headerHeight = 0;
};

// A read-only text beside its label.
class UIStaticGroup : public UIRowWindow, public UIControl {
public:
    UIStaticGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& value,
                  const std::string& label);
    ~UIStaticGroup() override;

    Platform::Window* GetWnd() override { return this; }
    void SetValue(const std::string& text, bool final, bool notify) override;
    void Enable(bool enable) override;
    bool IsEnabled() override { return Platform::Window::IsEnabled(); }
    const std::string& GetShownValue() const { return value.GetText(); }

private:
    SkinStatic label{SkinStatic::Layout::CentredLine};
    SkinLabel value;
};

// A push button in the left-hand or the right-hand column; a right-hand button sits beside the
// left-hand one above it. A click tells the owner OnButton(id); the button has no value.
class UIButtonGroup : public SkinButton, public UIControl {
public:
    UIButtonGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& caption, bool rightHand);
    ~UIButtonGroup() override;

    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override { Platform::Window::Enable(enable); }
    bool IsEnabled() override { return Platform::Window::IsEnabled(); }
    int32_t GetLayoutOffset() const override { return layoutOffset; }
    bool OnReflectedCommand(int32_t code) override;

    static constexpr int32_t RightHandOffset = -27;

private:
    int32_t layoutOffset = 0;
};

// A toggle button whose pressed state the panel sets: -1 disabled, 0 up, 1 down.
class UIToggleGroup : public SkinToggle, public UIControl {
public:
    UIToggleGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, int32_t state, const std::string& caption);
    ~UIToggleGroup() override;

    // 0 enables the button and shows it up, 1 enables it and shows it down, -1 disables it; any other
    // value is only stored.
    void SetState(int32_t state);
    int32_t GetState() const { return state; }

    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override { Platform::Window::Enable(enable); }
    bool IsEnabled() override { return Platform::Window::IsEnabled(); }
    bool OnReflectedCommand(int32_t code) override;

private:
    int32_t state = 0;
};
