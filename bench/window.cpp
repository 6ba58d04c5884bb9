// Speed of the window layer for a 60 Hz interface: composing and presenting a whole 1280 x 1024 window
// (a patterned background, a grid of child panels with frames and captions), and drawing text.
#include "platform/window/Window.h"
#include "platform/font/Font.h"
#include "platform/window/Canvas.h"
#include "platform/window/Message.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Each channel cycles in its own range: red 120 to 179, green 140 to 189, blue 110 to 149. Pixel
// (10, 4) gives red 120 + 82 % 60 = 142, green 140 + 14 = 154 and blue 110 + 20 = 130.
Bitmap MakePattern() {
    Bitmap pattern(480, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 480; ++x) {
            pattern.SetPixel(x, y, MakeRgb(120 + (x * 7 + y * 3) % 60, 140 + (x ^ y) % 50, 110 + (y * 5) % 40));
        }
    }
    return pattern;
}

// The font is borrowed, so it must outlive the panel. Both benchmarks that make panels declare
// them after the Desk that owns the font, and so destroy them before it.
class Panel : public Window {
public:
    explicit Panel(Font* labelFont) : font(labelFont) {}

protected:
    void OnPaint(Canvas& canvas) override {
        Rect r = GetClientRect();
        canvas.FillSolid(r, MakeRgb(236, 232, 220));
        canvas.Draw3dRect(r, MakeRgb(73, 52, 36), MakeRgb(255, 228, 187));
        canvas.SetFont(font);
        canvas.SetBackMode(BackMode::Transparent);
        canvas.DrawText("Water Features", r, TextFormat::SingleLine | TextFormat::Center | TextFormat::VCenter);
    }

private:
    Font* font;
};

class Frame : public Window {
public:
    Frame() : brush(Brush::Pattern(MakePattern())) {}

protected:
    bool OnEraseBackground(Canvas& canvas) override {
        // The brush is built once in the constructor, which keeps the cost of making the pattern
        // out of the timed loop.
        canvas.FillRect(canvas.GetClipBox(), brush);
        return true;
    }

private:
    Brush brush;
};

// Depth first, a window before its children. Each child is invalidated explicitly, so a full
// repaint does not depend on whether invalidating a parent reaches its children.
void InvalidateTree(Window& window) {
    window.Invalidate();
    for (Window* child = window.GetFirstChild(); child; child = child->GetNextSibling()) {
        InvalidateTree(*child);
    }
}

// A 1280 x 1024 frame window (on the headless display unless another is chosen) and the interface font.
struct Desk {
    // Declared before the frame so that it is destroyed after it.
    std::unique_ptr<Font> font;
    Frame frame;

    bool Open(benchmark::State& state) {
        // The final 0 keeps a driver already set in the environment. This has to precede
        // InitWindowing, because SDL reads the variable when its video part starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        font = Font::Create("MS Shell Dlg", 8);
        if (!InitWindowing() || !font ||
            !frame.CreateTopLevel(nullptr, {0, 0, 1280, 1024}, WindowStyle::Popup | WindowStyle::Visible)) {
            state.SkipWithError("no display or no font");
            return false;
        }
        return true;
    }
};

void ComposeAndPresent(benchmark::State& state) {
    Desk desk;
    if (!desk.Open(state)) {
        return;
    }
    Frame& frame = desk.frame;
    Font* font = desk.font.get();
    std::vector<std::unique_ptr<Panel>> panels;
    // 48 panels with gaps of 16: the last column ends at 16 + 5 * 208 + 192 = 1248 and the last
    // row at 16 + 7 * 124 + 108 = 992, both inside the window.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            panels.push_back(std::make_unique<Panel>(font));
            Rect r = Rect::FromSize({16 + column * 208, 16 + row * 124}, {192, 108});
            panels.back()->CreateChild(frame, r, 1, WindowStyle::Visible);
        }
    }
    // Handles what creating the windows queued, so the first timed pass does not pay for it.
    PumpPendingMessages();
    for (auto _ : state) {
        InvalidateTree(frame);
        PumpPendingMessages(); // paints every window, then presents the surface
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ComposeAndPresent)->Unit(benchmark::kMillisecond);

// A property panel's worth of controls laid out again: every move repaints what it uncovers.
void LayoutManyControls(benchmark::State& state) {
    Desk desk;
    if (!desk.Open(state)) {
        return;
    }
    Window panel;
    panel.CreateChild(desk.frame, {1020, 100, 1260, 1000}, 1, WindowStyle::Visible);
    std::vector<std::unique_ptr<Panel>> rows;
    // With 40 rows the last one ends at 4 + 39 * 22 + 20 = 882, within the panel's height of 900.
    for (int i = 0; i < int(state.range(0)); ++i) {
        rows.push_back(std::make_unique<Panel>(desk.font.get()));
        rows.back()->CreateChild(panel, Rect::FromSize({4, 4 + i * 22}, {230, 20}), i + 1, WindowStyle::Visible);
    }
    PumpPendingMessages();
    int shift = 0;
    for (auto _ : state) {
        // Alternates 1, 0, 1, so every pass really moves each row by a pixel instead of setting
        // the rectangle it already has.
        shift = 1 - shift;
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i]->Move(Rect::FromSize({4 + shift, 4 + int(i) * 22}, {230, 20}));
        }
        PumpPendingMessages();
    }
}
BENCHMARK(LayoutManyControls)->Arg(40)->Unit(benchmark::kMillisecond);

void TextGlyphs(benchmark::State& state) {
    std::unique_ptr<Font> font = Font::Create("MS Shell Dlg", 8);
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    Bitmap target(1280, 1024, 0xFFFFFFFF);
    Canvas canvas(target);
    canvas.SetFont(font.get());
    canvas.SetBackMode(BackMode::Transparent);
    const std::string line = "Marginal plants go on the shelf at the edge of the pond, 0123456789.";
    int64_t glyphs = 0;
    int y = 0;
    for (auto _ : state) {
        Rect r{0, y, 1280, y + 14};
        canvas.DrawText(line, r, TextFormat::SingleLine);
        // Counts characters, spaces included; the line is plain ASCII, so bytes and characters
        // agree.
        glyphs += int64_t(line.size());
        // Steps down a line at a time and wraps: after 994 comes 1008 % 1000 = 8. As y stays below
        // 1000, a line ends at 1013 at the lowest, inside the bitmap's 1024 rows.
        y = (y + 14) % 1000;
    }
    state.counters["glyphs/s"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(TextGlyphs);

} // namespace
