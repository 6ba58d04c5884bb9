// The shade: a popup over the main window's client area that shows the main window's image as it was
// when the shade was made, dimmed by a one-pixel black checkerboard, while a modal screen (the welcome
// screen) is shown above it. It never takes the activation: a click on it leaves the modal screen active
// and in front of it.
#pragma once

#include "platform/window/Bitmap.h"
#include "platform/window/Window.h"

class ShadeWin : public Platform::Window {
public:
    ShadeWin() = default;
    ~ShadeWin() override;

    // Covers the main window's client area with its dimmed image and shows it without activating it.
    // A shade that cannot be made ends the program ("Error creating ShadeWin").
    bool Create(Platform::Window& mainWindow);
    const Platform::Bitmap& GetSnapshot() const { return snapshot; }

    // Every pixel whose x + y is even turns black; the others keep the picture.
    static void Dither(Platform::Bitmap& picture);

protected:
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas&) override { return true; }

private:
    Platform::Bitmap snapshot;
};
