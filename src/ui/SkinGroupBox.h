// A skinned group box: a frame of the skin around a group of controls. Its window region holds only
// the frame, so the controls inside take their own clicks and paint themselves. The large box uses the
// panel frame; the small one the small frame and carries its title on the top edge.
#pragma once

#include "platform/widgets/Button.h"

#include <string_view>

class SkinGroupBox : public Platform::Button {
public:
    explicit SkinGroupBox(bool largeFrame = false) : large(largeFrame) {}
    ~SkinGroupBox() override;

    bool IsLarge() const { return large; }
    // Changes the title (the window text) and the part of the window that belongs to it.
    void SetTitle(std::string_view title);
    // The width of the frame that belongs to the box on each side.
    int GetFrameWidth() const { return large ? 8 : 3; }

    static constexpr size_t TitleCapacity = 299;

protected:
    bool OnCreate() override;
    void OnSize(Platform::Size size) override;
    void OnPaint(Platform::Canvas& canvas) override;
    void OnEnable(bool) override { Invalidate(); }
    void OnSetFont(Platform::Font* font, bool redraw) override;
    void OnLButtonDown(const Platform::MouseEvent&) override {}
    void OnLButtonUp(const Platform::MouseEvent&) override {}

private:
    void UpdateRegion();
    Platform::Rect GetFrameRect() const;
    Platform::Rect GetTitleRect() const;
    int TitleLineHeight() const;

    bool large;
};
