// The message box window, its buttons and its modal loop.
#include "platform/MessageBox.h"

#include "platform/ButtonPress.h"
#include "platform/Canvas.h"
#include "platform/Diagnostics.h"
#include "platform/Font.h"
#include "platform/Input.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/WindowLocal.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

namespace {

// ShowMessageBox calls this once the box is on show and before its modal loop starts. While it is
// set, a headless run builds the box as well instead of returning the fallback answer.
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

// The order is that of the buttons from left to right, and the first one starts with the focus.
// Cancel has to stay last, because ShowMessageBox looks for it only at the back. The list must not
// be empty: the callers use front(), back() and a remainder by its size.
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
    // A value outside the enumeration still gets one button, so the list is never empty.
    return {{MessageBoxResult::Ok, "OK"}};
}

// One answer button, which draws itself and leaves the press and release rules to ButtonPress. It
// knows nothing of results: a click goes to the parent as a Command message with the button's
// control id, and BoxWindow::OnCommand reads the answer from that id.
class BoxButton : public Window {
public:
    explicit BoxButton(Font* font) : m_font(font) {}

    // The button that Enter chooses; the box moves it with the arrow and tab keys.
    bool focused = false;

protected:
    void OnPaint(Canvas& canvas) override {
        Rect r = GetClientRect();
        canvas.FillSolid(r, Face);
        bool down = m_press.LooksPressed();
        canvas.Draw3dRect(r, down ? MakeRgb(100, 100, 100) : MakeRgb(255, 255, 255), MakeRgb(100, 100, 100));
        if (focused) {
            canvas.Draw3dRect(r.Inflate(-2, -2), MakeRgb(0, 90, 180), MakeRgb(0, 90, 180));
        }
        canvas.SetFont(m_font);
        canvas.SetBackMode(BackMode::Transparent);
        canvas.SetTextColour(0);
        // The label moves one pixel right and down while the button looks pressed.
        Rect text = down ? r.Offset(1, 1) : r;
        canvas.DrawText(GetText(), text, TextFormat::SingleLine | TextFormat::Center | TextFormat::VCenter);
    }
    void OnLButtonDown(const MouseEvent&) override {
        if (m_press.OnDown(*this)) {
            Invalidate();
        }
    }
    void OnMouseMove(const MouseEvent& e) override {
        if (m_press.OnMove(*this, e.point)) {
            Invalidate();
        }
    }
    void OnLButtonUp(const MouseEvent& e) override {
        bool clicked = false;
        if (m_press.OnUp(*this, e.point, clicked)) {
            Invalidate();
        }
        // A release outside the button ends the press but leaves clicked false, so dragging off
        // the button cancels the choice.
        if (clicked && GetParent()) {
            GetParent()->Send(MessageKind::Command, GetControlId(), 0, GetId());
        }
    }
    void OnCaptureChanged(WindowId) override {
        if (m_press.OnCaptureLost()) {
            Invalidate();
        }
    }

private:
    // Borrowed from the BoxWindow, which must keep the font for as long as the button exists.
    Font* m_font;
    ButtonPress m_press;
};

// The box itself. The constructor settles which answers exist, Build measures the text and creates
// the windows, and the input handlers then record an answer through Finish. The box does not close
// itself: the loop in ShowMessageBox polls IsDone and destroys it.
class BoxWindow : public Window {
public:
    BoxWindow(std::string_view text, MessageBoxIcon icon, MessageBoxButtons buttons)
        : m_text(text), m_icon(icon), m_choices(ChoicesOf(buttons)) {
        // Escape and the close button need an answer that is harmless to assume: Cancel where it
        // is offered, or OK when it is the only button. A Yes/No box leaves m_escape empty, so
        // both are ignored there.
        for (const Choice& c : m_choices) {
            if (c.result == MessageBoxResult::Cancel) {
                m_escape = c.result;
            }
        }
        if (buttons == MessageBoxButtons::Ok) {
            m_escape = MessageBoxResult::Ok;
        }
        SetBackgroundColour(Face);
    }

    // Must succeed before the box is shown. It returns false when the text font or the top-level
    // window cannot be made.
    bool Build(Window* owner, std::string_view caption) {
        m_font = Font::Create("MS Shell Dlg", 8);
        m_iconFont = Font::Create("Arial", 16, FontWeight::Bold);
        if (!m_font) {
            return false;
        }
        // The one-pixel bitmap only provides a canvas to measure with, since the window cannot be
        // created before its size is known. CalcRect fits m_textRect to the text wrapped at
        // MaxTextWidth.
        Bitmap scratch(1, 1);
        Canvas measure(scratch);
        measure.SetFont(m_font.get());
        m_textRect = {0, 0, MaxTextWidth, 0};
        measure.DrawText(m_text, m_textRect, TextFormat::WordBreak | TextFormat::CalcRect);
        int iconRoom = m_icon == MessageBoxIcon::None ? 0 : IconSize + Margin;
        int buttonsWidth = int(m_choices.size()) * ButtonWidth + int(m_choices.size() - 1) * ButtonGap;
        // With an icon, OK and Cancel, and a text of 100 x 13, iconRoom is 44 and buttonsWidth
        // 156. The width is the largest of 200, 168 and 180, so 200; the height is 12 + 32 + 12 +
        // 23 + 12 = 91.
        int width = std::max({200, iconRoom + m_textRect.Width() + 2 * Margin, buttonsWidth + 2 * Margin});
        int bodyHeight = std::max(m_textRect.Height(), m_icon == MessageBoxIcon::None ? 0 : IconSize);
        int height = Margin + bodyHeight + Margin + ButtonHeight + Margin;
        // From here on the rectangle is in client coordinates, with the text centred vertically
        // against the icon. In the same example it moves to x = 56 and y = 12 + 19 / 2 = 21.
        m_textRect = m_textRect.Offset(Margin + iconRoom, Margin + (bodyHeight - m_textRect.Height()) / 2);
        Window* ownerTop = owner ? owner->GetTopLevel() : nullptr;
        Rect around = ownerTop ? ownerTop->GetWindowRect() : GetScreenRect();
        Rect place = Rect::FromSize(
            {around.left + (around.Width() - width) / 2, around.top + (around.Height() - height) / 2}, {width, height});
        if (!CreateTopLevel(ownerTop, place, WindowStyle::Caption, caption)) {
            return false;
        }
        // The row of buttons ends at the right margin: in the example the first starts at 200 - 12
        // - 156 = 32 and the second at 113.
        int x = width - Margin - buttonsWidth;
        m_buttons.clear();
        for (size_t i = 0; i < m_choices.size(); ++i) {
            m_buttons.push_back(std::make_unique<BoxButton>(m_font.get()));
            m_buttons.back()->focused = i == m_focused;
            Rect r = Rect::FromSize({x, height - Margin - ButtonHeight}, {ButtonWidth, ButtonHeight});
            // The control id is the result's own number, which OnCommand casts back.
            m_buttons.back()->CreateChild(*this, r, int32_t(m_choices[i].result),
                                          WindowStyle::Visible | WindowStyle::TabStop, m_choices[i].label);
            x += ButtonWidth + ButtonGap;
        }
        return true;
    }

    const std::string& GetMessage() const { return m_text; }
    bool IsDone() const { return m_done; }
    MessageBoxResult GetResult() const { return m_result; }
    // The answer assumed when the loop ends with none given. Without an escape answer it is the
    // first choice, which is Yes for a Yes/No box.
    MessageBoxResult GetEscapeResult() const { return m_escape.value_or(m_choices.front().result); }

protected:
    void OnPaint(Canvas& canvas) override {
        DrawIcon(canvas);
        canvas.SetFont(m_font.get());
        canvas.SetBackMode(BackMode::Transparent);
        canvas.SetTextColour(0);
        // DrawText gets a copy because it can change the rectangle it is given, as it does when
        // Build measures, and the layout has to last for the next paint.
        Rect text = m_textRect;
        canvas.DrawText(m_text, text, TextFormat::WordBreak);
    }
    bool OnCommand(int32_t id, int32_t, WindowId) override {
        Finish(MessageBoxResult(id));
        return true;
    }
    // The box holds the real keyboard focus and handles the keys for its buttons; m_focused and
    // the buttons' focused flags only mark the current choice.
    void OnKeyDown(const KeyEvent& e) override {
        size_t focused = m_focused;
        if (e.key == Key::Enter || e.key == Key::Space) {
            Finish(m_choices[focused].result);
        } else if (e.key == Key::Escape) {
            if (m_escape) {
                Finish(*m_escape);
            }
        } else if (e.key == Key::Left || e.key == Key::Right || e.key == Key::Tab) {
            bool back = e.key == Key::Left || (e.key == Key::Tab && IsKeyDown(Key::Shift));
            // Adding size - 1 steps back without going below zero. With three buttons, back from 0
            // gives 2 and forward from 2 gives 0.
            size_t next = (focused + (back ? m_choices.size() - 1 : 1)) % m_choices.size();
            // Clearing comes before setting, because with a single button both indexes are the
            // same and the mark must remain.
            m_buttons[focused]->focused = false;
            m_buttons[next]->focused = true;
            m_focused = next;
            m_buttons[focused]->Invalidate();
            m_buttons[next]->Invalidate();
        }
    }
    // Only records the answer; the window stays until ShowMessageBox destroys it.
    void OnClose() override {
        if (m_escape) {
            Finish(*m_escape);
        }
    }

private:
    // Ends the modal loop at its next check of IsDone. A second call before that check replaces
    // the first answer.
    void Finish(MessageBoxResult result) {
        m_result = result;
        m_done = true;
    }

    void DrawIcon(Canvas& canvas) {
        if (m_icon == MessageBoxIcon::None) {
            return;
        }
        struct Look {
            uint32_t colour;
            const char* mark;
        };
        // An icon other than Warning, Error or Question is drawn as the blue "i".
        Look look = m_icon == MessageBoxIcon::Warning    ? Look{MakeRgb(230, 170, 0), "!"}
                    : m_icon == MessageBoxIcon::Error    ? Look{MakeRgb(200, 40, 40), "x"}
                    : m_icon == MessageBoxIcon::Question ? Look{MakeRgb(40, 100, 200), "?"}
                                                         : Look{MakeRgb(40, 100, 200), "i"};
        Rect r = Rect::FromSize({Margin, Margin}, {IconSize, IconSize});
        canvas.SetPen(Pen::Solid(look.colour));
        canvas.SetBrush(Brush::Solid(look.colour));
        canvas.Ellipse(r);
        canvas.SetFont(m_iconFont.get());
        canvas.SetBackMode(BackMode::Transparent);
        canvas.SetTextColour(MakeRgb(255, 255, 255));
        canvas.DrawText(look.mark, r, TextFormat::SingleLine | TextFormat::Center | TextFormat::VCenter);
    }

    std::string m_text;
    MessageBoxIcon m_icon;
    std::vector<Choice> m_choices;
    size_t m_focused = 0;
    // Empty when the box can be answered only by choosing a button.
    std::optional<MessageBoxResult> m_escape;
    std::unique_ptr<Font> m_font;
    std::unique_ptr<Font> m_iconFont;
    // Declared after the fonts, so the buttons are destroyed before the font they point to.
    std::vector<std::unique_ptr<BoxButton>> m_buttons;
    Rect m_textRect;
    bool m_done = false;
    // Counts only once m_done is set; until then GetEscapeResult supplies the answer.
    MessageBoxResult m_result = MessageBoxResult::Cancel;
};

} // namespace

void SetMessageBoxObserver(std::function<void(Window& box)> observer) { s_observer = std::move(observer); }

// A window that is not one of these boxes gives an empty string.
std::string GetMessageBoxText(const Window& box) {
    const auto* shown = dynamic_cast<const BoxWindow*>(&box);
    return shown ? shown->GetMessage() : std::string();
}

// Works out a fallback answer first, then tries to show the box and runs its own message loop
// until there is an answer, a quit request or no window left. Focus, capture and the owner's
// enabled state are changed only after Build has succeeded, so the early returns have nothing to
// undo.
MessageBoxResult ShowMessageBox(Window* owner, std::string_view text, std::string_view caption, MessageBoxIcon icon,
                                MessageBoxButtons buttons, std::optional<MessageBoxResult> unseenAnswer) {
    // Nobody to ask: the caller's safe answer, else the answer that changes nothing (Cancel) where the
    // box has one.
    std::vector<Choice> choices = ChoicesOf(buttons);
    MessageBoxResult fallback =
        choices.back().result == MessageBoxResult::Cancel ? MessageBoxResult::Cancel : choices.front().result;
    // An answer the box does not offer is logged and ignored: Yes for an OK/Cancel box still falls
    // back to Cancel.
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
    if (!display || (IsHeadless() && !s_observer)) {
        // The lengths are passed along because a string_view need not end in a null character.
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
    // Windows are remembered by id, not by pointer, since handlers run by the loop may destroy
    // them before the box is answered.
    WindowId previousFocus = Window::GetFocus() ? Window::GetFocus()->GetId() : 0;
    Window* ownerTop = owner ? owner->GetTopLevel() : nullptr;
    WindowId ownerId = ownerTop ? ownerTop->GetId() : 0;
    // An owner that was already disabled, for instance by another box, is neither disabled here
    // nor enabled afterwards.
    bool ownerWasEnabled = ownerTop && ownerTop->IsEnabled();
    if (ownerWasEnabled) {
        ownerTop->Enable(false);
    }
    box.Show(ShowMode::Show);
    box.SetFocus();
    // Messages already waiting are handled before the observer sees the box. The observer may
    // answer it at once, and then the loop below never runs.
    PumpPendingMessages();
    if (s_observer) {
        s_observer(box);
    }
    MessageBoxResult result = box.GetEscapeResult();
    while (!box.IsDone()) {
        if (!PumpMessage()) {
            PostQuit(GetQuitCode()); // the loop outside must see the quit request too
            break;
        }
        // The box may have been destroyed without an answer; waiting on would then never end.
        if (!box.IsCreated()) {
            break;
        }
    }
    if (box.IsDone()) {
        result = box.GetResult();
    }
    // Looked up again because the owner may have gone during the loop.
    ownerTop = Window::FromId(ownerId);
    // The owner is enabled before the box is destroyed, so that it can take input again by the
    // time it is made active.
    if (ownerTop && ownerWasEnabled) {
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
