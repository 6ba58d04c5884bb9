// The message box window, its buttons and its modal loop.
#include "platform/window/MessageBox.h"

#include "platform/font/Font.h"
#include "platform/system/Diagnostics.h"
#include "platform/window/ButtonPress.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/TextFit.h"
#include "platform/window/Window.h"
#include "platform/window/WindowLocal.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

namespace {

// Builds a small modal window, runs a nested message loop until a button is chosen, and hands the
// choice back as a MessageBoxResult. A mouse click travels from BoxButton to BoxWindow as a
// Command message whose id is the result value, while keys go to BoxWindow itself; both paths end
// in Finish, which only sets a flag. The loop in ShowMessageBox tests that flag after each
// dispatched message and tears the window down. Build must succeed before the box is shown,
// because it creates the window and its buttons.
std::function<void(Window&)> s_observer;

constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int ButtonGap = 6;
constexpr int MaxTextWidth = 360;
constexpr uint32_t Face = MakeRgb(240, 240, 240);

struct Choice {
    MessageBoxResult result;
    const char* label;
};

// Order carries meaning: the first choice has the focus at the start, and Cancel, where offered,
// comes last, which the fallback in ShowMessageBox relies on. The list is never empty, so front()
// and back() may be used unchecked.
std::vector<Choice> ChoicesOf(MessageBoxButtons buttons) {
    switch (buttons) {
    case MessageBoxButtons::Ok:
        return {{MessageBoxResult::Ok, "OK"}};
    case MessageBoxButtons::OkCancel:
        return {{MessageBoxResult::Ok, "OK"}, {MessageBoxResult::Cancel, "Cancel"}};
    case MessageBoxButtons::YesNo:
        return {{MessageBoxResult::Yes, "Yes"}, {MessageBoxResult::No, "No"}};
    case MessageBoxButtons::YesNoCancel:
        return {{MessageBoxResult::Yes, "Yes"}, {MessageBoxResult::No, "No"}, {MessageBoxResult::Cancel, "Cancel"}};
    }
    // A value outside the enumeration still gets one button, so the box can be answered.
    return {{MessageBoxResult::Ok, "OK"}};
}

// A push button that draws itself and reports a click to its parent. The font is borrowed from the
// box, and the focused flag affects the drawing only: the box handles the keys and keeps its own
// index of the focused button.
class BoxButton : public Window {
public:
    explicit BoxButton(Font* labelFont) : font(labelFont) {}

    // The button that Enter chooses; the box moves it with the arrow and tab keys.
    bool focused = false;

protected:
    void OnPaint(Canvas& canvas) override {
        Rect r = GetClientRect();
        canvas.FillSolid(r, Face);
        // One pressed state drives both cues: the top left edge turns from white to grey, and the
        // label moves one pixel right and down.
        bool down = press.LooksPressed();
        canvas.Draw3dRect(r, down ? MakeRgb(100, 100, 100) : MakeRgb(255, 255, 255), MakeRgb(100, 100, 100));
        if (focused) {
            canvas.Draw3dRect(r.Inflate(-2, -2), MakeRgb(0, 90, 180), MakeRgb(0, 90, 180));
        }
        canvas.SetFont(font);
        canvas.SetBackMode(BackMode::Transparent);
        canvas.SetTextColour(0);
        Rect text = down ? r.Offset(1, 1) : r;
        canvas.DrawText(GetText(), text, TextFormat::SingleLine | TextFormat::Center | TextFormat::VCenter);
    }
    void OnLButtonDown(const MouseEvent&) override {
        if (press.OnDown(*this)) {
            Invalidate();
        }
    }
    void OnMouseMove(const MouseEvent& e) override {
        if (press.OnMove(*this, e.point)) {
            Invalidate();
        }
    }
    void OnLButtonUp(const MouseEvent& e) override {
        // OnUp reports two things: its return value asks for a repaint, and clicked tells whether
        // the press counts as a click.
        bool clicked = false;
        if (press.OnUp(*this, e.point, clicked)) {
            Invalidate();
        }
        if (clicked && GetParent()) {
            // The command is delivered before Send returns. The box only records the answer in its
            // handler, so this button still exists when the call comes back.
            GetParent()->Send(MessageKind::Command, GetControlId(), 0, GetId());
        }
    }
    void OnCaptureChanged(WindowId) override {
        if (press.OnCaptureLost()) {
            Invalidate();
        }
    }

private:
    Font* font;
    ButtonPress press;
};

// The box window: it measures its text, lays out the buttons, and records the answer without
// closing itself.
class BoxWindow : public Window {
public:
    BoxWindow(std::string_view bodyText, MessageBoxIcon iconKind, MessageBoxButtons buttonSet)
        : text(bodyText), icon(iconKind), choices(ChoicesOf(buttonSet)) {
        for (const Choice& c : choices) {
            if (c.result == MessageBoxResult::Cancel) {
                escape = c.result;
            }
        }
        // A box with only OK has no Cancel, so OK serves for Escape and the close button. A Yes/No
        // box matches neither case and leaves escape empty.
        if (buttonSet == MessageBoxButtons::Ok) {
            escape = MessageBoxResult::Ok;
        }
        SetBackgroundColour(Face);
    }

    // Works from the inside out: fonts, text size, box size, position, then the window and its
    // buttons. Returns false when the text font or the window cannot be made.
    bool Build(Window* owner, std::string_view caption) {
        font = Font::Create("MS Shell Dlg", 8);
        iconFont = Font::Create("Arial", 16, FontWeight::Bold);
        if (!font) {
            return false;
        }
        // The size of the window depends on the text, so the text is measured on a throwaway
        // canvas before any window exists.
        Bitmap scratch(1, 1);
        Canvas measure(scratch);
        measure.SetFont(font.get());
        // The whole box, its frame included, stays on the screen.
        const Rect screen = GetScreenRect();
        // The room left for text is the screen height less the frame, three margins and the button
        // row, the same parts that make up the height below. The fitted text replaces the
        // original, so GetMessage returns what is really shown.
        text = FitTextToBox(measure, text, MaxTextWidth, screen.Height() - BoxFrameRoom - 3 * Margin - ButtonHeight);
        textRect = {0, 0, MaxTextWidth, 0};
        // CalcRect measures instead of drawing and writes the size needed into textRect, which
        // starts at the full line width.
        measure.DrawText(text, textRect, TextFormat::WordBreak | TextFormat::CalcRect);
        int iconRoom = icon == MessageBoxIcon::None ? 0 : IconSize + Margin;
        int buttonsWidth = int(choices.size()) * ButtonWidth + int(choices.size() - 1) * ButtonGap;
        // The widest of three needs wins. With Yes, No and Cancel the buttons take 3 * 75 + 2 * 6
        // = 237, so the box is at least 261 wide; an icon beside text 100 wide needs only 44 + 100
        // + 24 = 168.
        int width = std::max({200, iconRoom + textRect.Width() + 2 * Margin, buttonsWidth + 2 * Margin});
        int bodyHeight = std::max(textRect.Height(), icon == MessageBoxIcon::None ? 0 : IconSize);
        int height = Margin + bodyHeight + Margin + ButtonHeight + Margin;
        // Centres a short text beside the icon: a text 13 high next to the icon of 32 starts at 12
        // + 19 / 2 = 21. A text taller than the icon sets the body height itself and starts at the
        // margin.
        textRect = textRect.Offset(Margin + iconRoom, Margin + (bodyHeight - textRect.Height()) / 2);
        Window* ownerTop = owner ? owner->GetTopLevel() : nullptr;
        Rect around = ownerTop ? ownerTop->GetWindowRect() : screen;
        const Point at = PlaceBoxOnScreen(around, {width, height});
        Rect place = Rect::FromSize(at, {width, height});
        if (!CreateTopLevel(ownerTop, place, WindowStyle::Caption | WindowStyle::Dialog, caption)) {
            return false;
        }
        // The row is aligned to the right margin. In a box 261 wide with three buttons it starts
        // at 12, and the buttons stand at 12, 93 and 174.
        int x = width - Margin - buttonsWidth;
        buttons.clear();
        for (size_t i = 0; i < choices.size(); ++i) {
            buttons.push_back(std::make_unique<BoxButton>(font.get()));
            buttons.back()->focused = i == focused;
            Rect r = Rect::FromSize({x, height - Margin - ButtonHeight}, {ButtonWidth, ButtonHeight});
            // The result value doubles as the control id, which OnCommand casts back.
            buttons.back()->CreateChild(*this, r, int32_t(choices[i].result),
                                        WindowStyle::Visible | WindowStyle::TabStop, choices[i].label);
            x += ButtonWidth + ButtonGap;
        }
        return true;
    }

    const std::string& GetMessage() const { return text; }
    bool IsDone() const { return done; }
    MessageBoxResult GetResult() const { return result; }
    MessageBoxResult GetEscapeResult() const { return escape.value_or(choices.front().result); }

protected:
    void OnPaint(Canvas& canvas) override {
        DrawIcon(canvas);
        canvas.SetFont(font.get());
        canvas.SetBackMode(BackMode::Transparent);
        canvas.SetTextColour(0);
        // DrawText can write to the rectangle it is given, as it does in Build, so it gets a copy
        // and the layout survives repaints.
        Rect box = textRect;
        canvas.DrawText(text, box, TextFormat::WordBreak);
    }
    bool OnCommand(int32_t id, int32_t, WindowId) override {
        Finish(MessageBoxResult(id));
        return true;
    }
    void OnKeyDown(const KeyEvent& e) override {
        size_t current = focused;
        if (e.key == Key::Enter || e.key == Key::Space) {
            Finish(choices[current].result);
        } else if (e.key == Key::Escape) {
            if (escape) {
                Finish(*escape);
            }
        } else if (e.key == Key::Left || e.key == Key::Right || e.key == Key::Tab) {
            // Left and Shift+Tab go back, Right and Tab go forward.
            bool back = e.key == Key::Left || (e.key == Key::Tab && IsKeyDown(Key::Shift));
            // Going back adds size - 1 instead of subtracting 1, which would wrap below zero in an
            // unsigned index. With three buttons, back from 0 gives (0 + 2) % 3 = 2.
            size_t next = (current + (back ? choices.size() - 1 : 1)) % choices.size();
            // Clear before set: with a single button current and next are the same, and the other
            // order would leave it without its focus mark.
            buttons[current]->focused = false;
            buttons[next]->focused = true;
            focused = next;
            buttons[current]->Invalidate();
            buttons[next]->Invalidate();
        }
    }
    void OnClose() override {
        // Without an escape answer the request is ignored, and the box stays until a button is
        // chosen.
        if (escape) {
            Finish(*escape);
        }
    }

private:
    // Leaves the window alone; ShowMessageBox sees the flag after the dispatch and destroys the
    // box. A second call before that replaces the first choice.
    void Finish(MessageBoxResult chosen) {
        result = chosen;
        done = true;
    }

    void DrawIcon(Canvas& canvas) {
        if (icon == MessageBoxIcon::None) {
            return;
        }
        struct Look {
            uint32_t colour;
            const char* mark;
        };
        Look look = icon == MessageBoxIcon::Warning    ? Look{MakeRgb(230, 170, 0), "!"}
                    : icon == MessageBoxIcon::Error    ? Look{MakeRgb(200, 40, 40), "x"}
                    : icon == MessageBoxIcon::Question ? Look{MakeRgb(40, 100, 200), "?"}
                                                       : Look{MakeRgb(40, 100, 200), "i"};
        Rect r = Rect::FromSize({Margin, Margin}, {IconSize, IconSize});
        canvas.SetPen(Pen::Solid(look.colour));
        canvas.SetBrush(Brush::Solid(look.colour));
        canvas.Ellipse(r);
        canvas.SetFont(iconFont.get());
        canvas.SetBackMode(BackMode::Transparent);
        canvas.SetTextColour(MakeRgb(255, 255, 255));
        canvas.DrawText(look.mark, r, TextFormat::SingleLine | TextFormat::Center | TextFormat::VCenter);
    }

    std::string text;
    MessageBoxIcon icon;
    std::vector<Choice> choices;
    // Index into both choices and buttons, which Build fills in the same order.
    size_t focused = 0;
    std::optional<MessageBoxResult> escape;
    // Declared before the buttons, which borrow it: members are destroyed in reverse order, so the
    // font outlives them.
    std::unique_ptr<Font> font;
    std::unique_ptr<Font> iconFont;
    std::vector<std::unique_ptr<BoxButton>> buttons;
    Rect textRect;
    bool done = false;
    MessageBoxResult result = MessageBoxResult::Cancel;
};

} // namespace

void SetMessageBoxObserver(std::function<void(Window& box)> observer) { s_observer = std::move(observer); }

std::string GetMessageBoxText(const Window& box) {
    const auto* shown = dynamic_cast<const BoxWindow*>(&box);
    return shown ? shown->GetMessage() : std::string();
}

MessageBoxResult ShowMessageBox(Window* owner, std::string_view text, std::string_view caption, MessageBoxIcon icon,
                                MessageBoxButtons buttons, std::optional<MessageBoxResult> unseenAnswer) {
    // Nobody to ask: the caller's safe answer, else the answer that changes nothing (Cancel) where the
    // box has one.
    std::vector<Choice> choices = ChoicesOf(buttons);
    // A Yes/No box has no Cancel, so its fallback is Yes unless the caller names No as the unseen
    // answer.
    MessageBoxResult fallback =
        choices.back().result == MessageBoxResult::Cancel ? MessageBoxResult::Cancel : choices.front().result;
    if (unseenAnswer) {
        bool offered =
            std::any_of(choices.begin(), choices.end(), [&](const Choice& c) { return c.result == *unseenAnswer; });
        if (offered) {
            fallback = *unseenAnswer;
        } else {
            Logf("ShowMessageBox: the unseen answer %d is not one of the box's buttons", int(*unseenAnswer));
        }
    }
    bool display = IsWindowingReady() || InitWindowing();
    // An observer stands in for a user, so a headless box is still built and run when one is set.
    if (!display || (IsHeadless() && !s_observer)) {
        // The views need not end in a null character, hence the explicit lengths.
        Logf("%.*s: %.*s", int(caption.size()), caption.data(), int(text.size()), text.data());
        return fallback;
    }
    BoxWindow box(text, icon, buttons);
    if (!box.Build(owner, caption)) {
        Logf("ShowMessageBox: the box cannot be shown. %.*s: %.*s", int(caption.size()), caption.data(),
             int(text.size()), text.data());
        return fallback;
    }
    // A modal box ends every drag and keeps its owner from taking input until it is answered.
    Window::ReleaseCapture();
    // Windows are remembered by id, not by pointer, because handlers run by the loop may destroy
    // them; they are looked up again afterwards.
    WindowId previousFocus = Window::GetFocus() ? Window::GetFocus()->GetId() : 0;
    Window* ownerTop = owner ? owner->GetTopLevel() : nullptr;
    WindowId ownerId = ownerTop ? ownerTop->GetId() : 0;
    // Only an owner that this call disabled is enabled again. One already disabled, for example by
    // an outer modal box, stays so.
    bool ownerWasEnabled = ownerTop && ownerTop->IsEnabled();
    if (ownerWasEnabled) {
        ownerTop->Enable(false);
    }
    box.SetDesktopState(Window::DesktopState::Modal);
    box.Show(ShowMode::Show);
    box.SetFocus();
    PumpPendingMessages();
    // The observer runs before the loop. If it gets the box answered within the call, the loop
    // body is never entered.
    if (s_observer) {
        s_observer(box);
    }
    // Stands when the loop ends without a choice, through a quit message or because the box window
    // was destroyed.
    MessageBoxResult result = box.GetEscapeResult();
    while (!box.IsDone()) {
        if (!PumpMessage()) {
            PostQuit(GetQuitCode()); // the loop outside must see the quit request too
            break;
        }
        if (!box.IsCreated()) {
            break;
        }
    }
    if (box.IsDone()) {
        result = box.GetResult();
    }
    ownerTop = Window::FromId(ownerId);
    if (ownerTop && ownerWasEnabled) {
        // Done before the box is destroyed, so the owner can take input again by the time it
        // becomes active.
        ownerTop->Enable(true);
    }
    box.Destroy();
    if (ownerTop && ownerTop->IsVisible()) {
        WindowInternals::SetActiveTopLevel(ownerTop);
    }
    // The keys go back to the control that had them before the box asked.
    if (Window* previous = Window::FromId(previousFocus)) {
        previous->SetFocus();
    }
    return result;
}

} // namespace Platform
