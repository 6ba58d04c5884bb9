// The remaining value rows of the property panel: one-line text, multi-line text, check box, a
// radio-style button, choice list, colour and the read-only camera view. Each reports the user's
// changes upwards as final changes, OnControl(row id, text, true).
#pragma once

#include "platform/widgets/Button.h"
#include "platform/widgets/ListBox.h"
#include "ui/CameraViewPicture.h"
#include "ui/ColorSwatch.h"
#include "ui/SkinButton.h"
#include "ui/SkinCheckbox.h"
#include "ui/SkinEdit.h"
#include "ui/UIControl.h"
#include "ui/UIRowWindow.h"

#include <cstdint>
#include <string>
#include <vector>

// The most a text row takes, in bytes of UTF-8 (a line break counts one): what a document stores.
constexpr size_t TextRowLimit = 3994;

// The edit of a one-line text row. It reports its text when it is committed (Enter, Tab or leaving
// the edit) and differs from what the row shows; an empty text is never reported.
class UIStringEdit : public SkinEdit, public UIControl {
public:
    UIStringEdit(UIControl* owner, int32_t id, Platform::Window& parent, const Platform::Rect& rect,
                 const std::string& value);
    ~UIStringEdit() override;

    void SetValue(const std::string& text, bool final, bool notify) override;
    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override { Platform::Window::Enable(enable); }
    bool IsEnabled() override { return Platform::Window::IsEnabled(); }
    void Commit();
    const std::string& GetShownText() const { return shownText; }

protected:
    void OnChar(uint32_t codePoint) override;
    void OnKillFocus(Platform::WindowId other) override;
    int32_t OnGetDialogCode() override;

private:
    // The text last shown by SetValue: a commit of the same text reports nothing.
    std::string shownText;
};

class UIStringGroup : public UIRowWindow, public UIControl {
public:
    UIStringGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& value,
                  const std::string& label);
    ~UIStringGroup() override;

    void SetValue(const std::string& text, bool final, bool notify) override;
    void OnControl(int32_t childId, const std::string& text, bool final) override;
    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override;
    bool IsEnabled() override { return Platform::Window::IsEnabled(); }
    UIStringEdit& GetEdit() { return *edit; }

    static constexpr int32_t EditId = 100;

private:
    SkinStatic label{SkinStatic::Layout::CentredLine};
    std::unique_ptr<UIStringEdit> edit;
};

// A multi-line text: its first line in a label and a "..." button that opens the text editor.
class UITextGroup : public UIRowWindow, public UIControl {
public:
    UITextGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& value);
    ~UITextGroup() override;

    void SetValue(const std::string& text, bool final, bool notify) override;
    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override;
    bool IsEnabled() override { return label.IsEnabled(); }
    const std::string& GetFullText() const { return text; }
    const std::string& GetShownText() const { return label.GetText(); }
    // Opens the text editor over the main window; OK reports its text.
    void EditText();

    // The text the label shows for a value: at most 299 bytes, and only its first line followed by
    // "..." when it has more.
    static std::string ShownText(const std::string& value);
    static constexpr int32_t ButtonId = 100;
    static constexpr int32_t LabelId = 101;

protected:
    bool OnChildCommand(int32_t id, int32_t code) override;

private:
    std::string text;
    SkinLabel label;
    SkinButton button;
};

// A check box row: on, off or mixed (the empty value of a selection that disagrees).
class UICheckbox : public UIRowWindow, public UIControl {
public:
    UICheckbox(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& value,
               const std::string& label);
    ~UICheckbox() override;

    void SetValue(const std::string& text, bool final, bool notify) override;
    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override;
    bool IsEnabled() override { return box.Platform::Window::IsEnabled(); }
    int32_t GetCheckState() const { return box.GetCheckState(); }
    SkinCheckbox& GetBox() { return box; }

    static constexpr int32_t BoxId = 1000;

protected:
    bool OnChildCommand(int32_t id, int32_t code) override;

private:
    SkinCheckbox box;
};

// A single button that flips between on and off (and shows a mixed selection as indeterminate); it
// clears no other row.
class UIRadioGroup : public SkinCheckControl, public UIControl {
public:
    UIRadioGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& value,
                 const std::string& caption);
    ~UIRadioGroup() override;

    void SetValue(const std::string& text, bool final, bool notify) override;
    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override { Platform::Window::Enable(enable); }
    bool IsEnabled() override { return Platform::Window::IsEnabled(); }
    bool OnReflectedCommand(int32_t code) override;

protected:
    // The release only tells the parent; the row decides the new state.
    void OnRelease() override {}
};

class UIListboxGroup : public UIRowWindow, public UIControl {
public:
    UIListboxGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& value,
                   const std::string& label, const std::vector<std::string>& options);
    ~UIListboxGroup() override;

    // Replaces the options; the current index is kept where the new list still has it, else it
    // becomes the last option.
    void SetOptions(const std::vector<std::string>& options);
    void SetValue(const std::string& text, bool final, bool notify) override;
    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override { Platform::Window::Enable(enable); }
    bool IsEnabled() override { return Platform::Window::IsEnabled(); }
    int32_t GetCurrentIndex() const { return current; }
    Platform::ComboBox& GetList() { return list; }

    static constexpr int32_t ListId = 1;

protected:
    bool OnChildCommand(int32_t id, int32_t code) override;

private:
    SkinStatic label{SkinStatic::Layout::CentredLine};
    Platform::ComboBox list;
    int32_t current = 0;
};

class UIColorGroup : public UIRowWindow, public UIControl {
public:
    UIColorGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, uint32_t colour, const std::string& label);
    ~UIColorGroup() override;

    void SetValue(const std::string& text, bool final, bool notify) override;
    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override { Platform::Window::Enable(enable); }
    bool IsEnabled() override { return Platform::Window::IsEnabled(); }
    ColorSwatch& GetSwatch() { return swatch; }
    // Opens the colour chooser over the main window; OK reports the colour chosen.
    void ChooseColour();

    static constexpr int32_t SwatchId = 1;

protected:
    bool OnChildCommand(int32_t id, int32_t code) override;

private:
    SkinStatic label{SkinStatic::Layout::CentredLine};
    ColorSwatch swatch;
};

class UICameraGroup : public UIRowWindow, public UIControl {
public:
    UICameraGroup(UIControl* owner, int32_t id, const Platform::Rect& rect);
    ~UICameraGroup() override;

    // Five numbers "x,y,z,yaw,pitch" show the view from that viewpoint; anything else clears it.
    void SetValue(const std::string& text, bool final, bool notify) override;
    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override;
    bool IsEnabled() override { return view.Platform::Window::IsEnabled(); }
    CameraViewPicture& GetView() { return view; }

private:
    SkinStatic label{SkinStatic::Layout::CentredLine};
    CameraViewPicture view;
};

// The check state a value text gives (1 on for a number above 0, 0 off for any other text, the empty
// text mixed), and the text a state reports.
int32_t CheckStateOfText(const std::string& text);
std::string TextOfCheckState(int32_t state);
