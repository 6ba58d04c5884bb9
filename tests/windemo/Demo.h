// The demonstration of the window layer: a main window with a patterned background, a text panel, a
// drawing panel and a button that counts its clicks.
#pragma once

#include "platform/font/Font.h"
#include "platform/window/ButtonPress.h"
#include "platform/window/Canvas.h"
#include "platform/window/Window.h"

#include <memory>
#include <string>

namespace WinDemo {

constexpr int32_t ButtonId = 100;

class TextPanel : public Platform::Window {
public:
    explicit TextPanel(Platform::Font* labelFont) : font(labelFont) {}
    void SetMessage(const std::string& text);

protected:
    void OnPaint(Platform::Canvas& canvas) override;

private:
    Platform::Font* font;
    std::string message;
};

class SketchPanel : public Platform::Window {
protected:
    void OnPaint(Platform::Canvas& canvas) override;
};

// A push button: pressed while the left button is held over it, a click when it is released over it.
class DemoButton : public Platform::Window {
public:
    explicit DemoButton(Platform::Font* labelFont) : font(labelFont) {}
    bool IsPressed() const { return press.LooksPressed(); }

protected:
    void OnPaint(Platform::Canvas& canvas) override;
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    void OnMouseMove(const Platform::MouseEvent& e) override;
    void OnLButtonUp(const Platform::MouseEvent& e) override;
    void OnCaptureChanged(Platform::WindowId holder) override;

private:
    Platform::Font* font;
    Platform::ButtonPress press;
};

class DemoWindow : public Platform::Window {
public:
    DemoWindow();
    bool Create(const Platform::Rect& screenRect);
    int GetClicks() const { return clicks; }
    DemoButton& GetButton() { return button; }
    TextPanel& GetTextPanel() { return text; }
    SketchPanel& GetSketchPanel() { return sketch; }

protected:
    bool OnEraseBackground(Platform::Canvas& canvas) override;
    void OnSize(Platform::Size size) override;
    bool OnCommand(int32_t id, int32_t notification, Platform::WindowId source) override;
    void OnClose() override;

private:
    std::unique_ptr<Platform::Font> font;
    Platform::Brush background;
    TextPanel text;
    SketchPanel sketch;
    DemoButton button;
    int clicks = 0;
};

} // namespace WinDemo
