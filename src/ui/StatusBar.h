// The status bar along the bottom of the main window: one line of text, the instruction of the current
// tool or "Ready". Commands that reach it go on to the main window.
#pragma once

#include "platform/window/Window.h"

#include <memory>
#include <string>

class StatusBar : public Platform::Window {
public:
    StatusBar();
    ~StatusBar() override;

    // Makes the bar a visible child of the main window, with its text inside; a bar that cannot be made
    // ends the program ("Error creating status bar").
    bool Create(Platform::Window& parent);
    // The text shown; null counts as empty.
    void SetText(const char* text);
    const std::string& GetShownText() const;
    // Shows the current tool's instruction (the third part of its command's string, or everything after
    // the first line when the string has fewer parts), "Ready" without a tool; nothing without a document.
    void ShowToolPrompt();
    // Places the text inside the bar's margins and refreshes the prompt; run after every size change.
    void Layout();
    // Where the text sits in the bar's client area (empty until the bar is made).
    Platform::Rect GetTextRect() const;

protected:
    void OnSize(Platform::Size size) override;
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas&) override { return true; }
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;
    bool OnControlColour(Platform::ControlColour& request) override;

private:
    class Text;
    std::unique_ptr<Text> text;
};
