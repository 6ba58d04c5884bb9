// The shade over the main window.
#include "ui/ShadeWin.h"

#include "core/App.h"
#include "platform/window/Canvas.h"

#include <algorithm>

ShadeWin::~ShadeWin() { Destroy(); }

void ShadeWin::Dither(Platform::Bitmap& picture) {
    for (int y = 0; y < picture.Height(); ++y) {
        uint32_t* row = picture.Row(y);
        for (int x = (y & 1); x < picture.Width(); x += 2) {
            row[x] = 0xFF000000u;
        }
    }
}

bool ShadeWin::Create(Platform::Window& mainWindow) {
    const Platform::Rect client = mainWindow.ClientToScreen(mainWindow.GetClientRect());
    // The picture is taken before the popup covers it, and only the popup shows it dimmed: the main
    // window itself is left as it is and repaints normally once the shade goes. Its bars and panels are
    // painted first: at start-up the welcome comes before the loop has painted them.
    mainWindow.UpdateTree();
    snapshot = mainWindow.ReadPixels();
    if (snapshot.GetSize() != client.GetSize()) {
        snapshot.Resize(std::max(client.Width(), 1), std::max(client.Height(), 1));
    }
    Dither(snapshot);
    // A window that takes no activation: what would activate it (a click) activates the modal screen
    // over it, and the main window's other windows stand above it.
    if (!CreateTopLevel(&mainWindow, client, Platform::WindowStyle::Popup | Platform::WindowStyle::NoActivate)) {
        App::Get().FatalError("Error creating ShadeWin");
        return false;
    }
    Show(Platform::ShowMode::ShowNoActivate);
    return true;
}

void ShadeWin::OnPaint(Platform::Canvas& canvas) { canvas.Copy({0, 0}, snapshot, snapshot.GetBounds()); }
