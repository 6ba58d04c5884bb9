// The demonstration windows: everything they show is drawn here with the canvas.
#include "Demo.h"

#include "platform/window/Message.h"

using namespace Platform;

namespace WinDemo {

namespace {

// DemoTest compares pixels with the paper, sky, button face, pond and pattern colours as literal
// values, so a change to one of them here needs the same change there.
constexpr uint32_t Ink = MakeRgb(40, 40, 40);
constexpr uint32_t Paper = MakeRgb(250, 248, 240);

// A soft two-tone check of 16-pixel squares for the main window's background.
Bitmap MakeBackgroundPattern() {
    Bitmap pattern(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Dark where exactly one coordinate is in its first half: (20, 0) is dark, (0, 0) and
            // (20, 20) are light. Two squares each way make the 32-pixel tile repeat without a
            // seam.
            bool dark = (x < 16) != (y < 16);
            pattern.SetPixel(x, y, dark ? MakeRgb(150, 178, 150) : MakeRgb(170, 196, 168));
        }
    }
    return pattern;
}

// A small sprite: a flower on a magenta key colour that the transparent copy leaves out.
Bitmap MakeFlower() {
    // The fill must equal the key colour that SketchPanel::OnPaint passes to TransparentCopy, or a
    // coloured square shows round the flower.
    Bitmap sprite(24, 24, MakeRgb(255, 0, 255));
    Canvas canvas(sprite);
    canvas.SetPen(Pen::Solid(MakeRgb(200, 60, 120)));
    canvas.SetBrush(Brush::Solid(MakeRgb(240, 110, 160)));
    for (Point p : {Point{12, 2}, Point{12, 22}, Point{2, 12}, Point{22, 12}}) {
        canvas.Ellipse({p.x - 5, p.y - 5, p.x + 5, p.y + 5});
    }
    canvas.SetBrush(Brush::Solid(MakeRgb(250, 210, 60)));
    canvas.Ellipse({7, 7, 17, 17});
    return sprite;
}

} // namespace

// Only stores the text and asks for a repaint; OnPaint draws it.
void TextPanel::SetMessage(const std::string& text) {
    message = text;
    Invalidate();
}

void TextPanel::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    canvas.FillSolid(r, Paper);
    canvas.SetFont(font);
    canvas.SetBackMode(BackMode::Transparent);
    canvas.SetTextColour(Ink);
    Rect text = r.Inflate(-10, -10);
    canvas.DrawText("Pond planting notes\n\nMarginal plants go on the shelf at the edge of the pond, deep-water "
                    "plants in the middle. Keep a third of the surface open.",
                    text, TextFormat::WordBreak);
    // A strip 18 pixels high, ending 8 above the bottom edge, so the message stays at the foot of
    // the panel at any height.
    Rect status{10, r.bottom - 26, r.right - 10, r.bottom - 8};
    canvas.SetTextColour(MakeRgb(20, 90, 160));
    canvas.DrawText(message, status, TextFormat::SingleLine | TextFormat::VCenter | TextFormat::EndEllipsis);
}

void SketchPanel::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    canvas.FillSolid(r, MakeRgb(220, 236, 246));
    // A pond: an ellipse of water with a stone edge, a path of lines and a flower sprite.
    canvas.SetPen(Pen::Solid(MakeRgb(110, 110, 100)));
    canvas.SetBrush(Brush::Solid(MakeRgb(70, 140, 200)));
    canvas.Ellipse({20, 30, r.right - 20, r.bottom - 40});
    canvas.SetBrush(Brush::Solid(MakeRgb(120, 170, 90)));
    canvas.Polygon({{10, r.bottom - 10}, {60, r.bottom - 50}, {110, r.bottom - 10}});
    canvas.SetPen(Pen::Solid(MakeRgb(150, 110, 70)));
    canvas.Polyline({{r.right - 10, 10}, {r.right - 60, 40}, {r.right - 30, 80}, {r.right - 80, 120}});
    // Static, so the sprite is drawn at the first paint and reused by later ones.
    static const Bitmap flower = MakeFlower();
    // The 24-pixel sprite is copied at double size, and taking 24 from the middle of the panel
    // centres the 48-pixel result.
    canvas.TransparentCopy(Rect::FromSize({r.right / 2 - 24, r.bottom / 2 - 24}, {48, 48}), flower, flower.GetBounds(),
                           MakeRgb(255, 0, 255));
    canvas.Draw3dRect(r, MakeRgb(73, 52, 36), MakeRgb(255, 228, 187));
}

// The look depends on the press state alone, so the mouse handlers below must invalidate whenever
// that state changes.
void DemoButton::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    bool down = IsPressed();
    canvas.FillSolid(r, down ? MakeRgb(200, 214, 200) : MakeRgb(236, 240, 232));
    canvas.Draw3dRect(r, down ? MakeRgb(90, 100, 90) : MakeRgb(255, 255, 255), MakeRgb(90, 100, 90));
    canvas.SetFont(font);
    canvas.SetBackMode(BackMode::Transparent);
    canvas.SetTextColour(Ink);
    // The label moves one pixel right and down with the press.
    Rect text = down ? r.Offset(1, 1) : r;
    canvas.DrawText(GetText(), text, TextFormat::SingleLine | TextFormat::Center | TextFormat::VCenter);
}

// The press object keeps the state; a true answer from it is the sign to repaint, here and in the
// other handlers.
void DemoButton::OnLButtonDown(const MouseEvent&) {
    if (press.OnDown(*this)) {
        Invalidate();
    }
}

void DemoButton::OnMouseMove(const MouseEvent& e) {
    if (press.OnMove(*this, e.point)) {
        Invalidate();
    }
}

void DemoButton::OnLButtonUp(const MouseEvent& e) {
    // Kept apart from the return value: one tells whether to repaint, the other whether the
    // release counts as a click.
    bool clicked = false;
    if (press.OnUp(*this, e.point, clicked)) {
        Invalidate();
    }
    // The click is posted, so the parent handles it after the button has finished with the release.
    if (clicked && GetParent()) {
        PostMessage(GetParent()->GetId(), MessageKind::Command, GetControlId(), 0, GetId());
    }
}

void DemoButton::OnCaptureChanged(WindowId) {
    if (press.OnCaptureLost()) {
        Invalidate();
    }
}

// Both text and button are given font.get(), so font must stay declared before them in the class.
// Members are built in that order and destroyed in reverse, so the font also outlives the panels
// that point to it.
DemoWindow::DemoWindow()
    : font(Font::Create("MS Shell Dlg", 10)), background(Brush::Pattern(MakeBackgroundPattern())), text(font.get()),
      button(font.get()) {}

bool DemoWindow::Create(const Rect& screenRect) {
    if (!CreateTopLevel(nullptr, screenRect, WindowStyle::Caption | WindowStyle::Resizable, "Quillmere window demo")) {
        return false;
    }
    // The children start with empty rectangles and get their places from OnSize. The chain stops
    // at the first failure, and the button comes last.
    bool ok = text.CreateChild(*this, {}, 1, WindowStyle::Visible | WindowStyle::Border) &&
              sketch.CreateChild(*this, {}, 2, WindowStyle::Visible) &&
              button.CreateChild(*this, {}, ButtonId, WindowStyle::Visible, "Count a click");
    text.SetMessage("No clicks yet");
    Rect client = GetClientRect();
    // Called by hand because OnSize ignores any size that arrives before the button exists.
    OnSize(client.GetSize());
    Show(ShowMode::Show);
    return ok;
}

void DemoWindow::OnSize(Size size) {
    // The button is the last child made, so once it exists the two panels do too.
    if (!button.IsCreated()) {
        return;
    }
    // For a client of 720 by 460, half is 360: the text panel spans x 16 to 352 and the sketch 368
    // to 704, both down to 396, with the button from 412 to 444.
    int half = size.width / 2;
    text.Move({16, 16, half - 8, size.height - 64});
    sketch.Move({half + 8, 16, size.width - 16, size.height - 64});
    button.Move({16, size.height - 48, 156, size.height - 16});
    Invalidate();
}

bool DemoWindow::OnEraseBackground(Canvas& canvas) {
    // Fills just the clip box, the part that needs painting.
    canvas.FillRect(canvas.GetClipBox(), background);
    return true;
}

// Receives the command DemoButton posts on a click, and returns false for ids it does not handle.
bool DemoWindow::OnCommand(int32_t id, int32_t, WindowId) {
    if (id != ButtonId) {
        return false;
    }
    ++clicks;
    text.SetMessage("Clicked " + std::to_string(clicks) + (clicks == 1 ? " time" : " times"));
    return true;
}

void DemoWindow::OnClose() {
    // Posting the quit is what lets the program's message loop end, with 0 as its exit code.
    Destroy();
    PostQuit(0);
}

} // namespace WinDemo
