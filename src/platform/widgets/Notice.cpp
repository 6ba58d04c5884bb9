// The notice dialog, laid out from its text: the text wrapped to at most 220 dialog units, the buttons
// centred below it.
#include "platform/widgets/Notice.h"

#include "platform/Canvas.h"
#include "platform/ControlStyle.h"
#include "platform/Font.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/Theme.h"

#include <algorithm>

namespace Platform {

namespace {

// Shows a notice or question sized to its own text. ShowNotice measures the wrapped text in
// pixels, converts the size to dialog units, builds a template with the text and one or two
// buttons, and runs it through NoticeDialog. NoticeDialog ends the dialog itself for Yes and No
// and hands other commands to Dialog. Cancelling turns into No for a question and Ok for a notice,
// so callers need not handle Cancel.
class NoticeDialog : public Dialog {
public:
    NoticeDialog(DialogTemplate t, bool question) : Dialog(std::move(t)), m_question(question) {}

protected:
    bool OnCommand(int32_t id, int32_t code, WindowId source) override {
        if (code == 0 && (id == DialogResult::Yes || id == DialogResult::No)) {
            EndDialog(id);
            return true;
        }
        return Dialog::OnCommand(id, code, source);
    }
    void OnCancel() override { EndDialog(m_question ? DialogResult::No : DialogResult::Ok); }

private:
    bool m_question;
};

} // namespace

int ShowNotice(Window* owner, std::string_view text, std::string_view caption, NoticeButtons buttons) {
    Font* font = Theme::GetDialogFont();
    DialogUnits units = DialogUnits::FromFont(font);
    // Measure the wrapped text in pixels, then turn it back into dialog units.
    int maxWidth = units.ToPixelsX(220);
    // These values stand when there is no font to measure with: no width, which gives the minimum
    // dialog width below, and the height of one line.
    int textWidth = 0, textHeight = units.baseY;
    if (font) {
        Bitmap scratch(1, 1);
        Canvas canvas(scratch);
        canvas.SetFont(font);
        Rect measure{0, 0, maxWidth, 0};
        canvas.DrawText(text, measure, TextFormat::WordBreak | TextFormat::CalcRect);
        textWidth = measure.Width();
        textHeight = measure.Height();
    }
    // The 24 units are the 12-unit margins left and right of the text. With baseX 8, a text 300
    // pixels wide gives 300 * 4 / 8 + 24 = 174 units.
    int widthDu = std::max(130, textWidth * 4 / units.baseX + 24);
    // Rounded up so that the last line is not cut: with baseY 16, 33 pixels are 16.5 units and
    // become 17.
    int textHeightDu = std::max(8, (textHeight * 8 + units.baseY - 1) / units.baseY);
    DialogTemplate t;
    t.caption = std::string(caption);
    t.rect = {0, 0, widthDu, textHeightDu + 44};
    t.controls.push_back({"static", -1, std::string(text), 0, {12, 12, widthDu - 12, 12 + textHeightDu}});
    int buttonsTop = textHeightDu + 22;
    if (buttons == NoticeButtons::YesNo) {
        // The row is 106 units wide, two buttons of 50 with a gap of 6, so half of it is 53. At a
        // width of 174 it runs from 34 to 140, leaving 34 on both sides.
        int left = widthDu / 2 - 53;
        t.controls.push_back({"button",
                              DialogResult::Yes,
                              "&Yes",
                              ControlStyle::DefaultButton | WindowStyle::TabStop | WindowStyle::Group,
                              {left, buttonsTop, left + 50, buttonsTop + 14}});
        t.controls.push_back({"button",
                              DialogResult::No,
                              "&No",
                              WindowStyle::TabStop,
                              {left + 56, buttonsTop, left + 106, buttonsTop + 14}});
    } else {
        int left = widthDu / 2 - 25;
        t.controls.push_back({"button",
                              DialogResult::Ok,
                              "OK",
                              ControlStyle::DefaultButton | WindowStyle::TabStop | WindowStyle::Group,
                              {left, buttonsTop, left + 50, buttonsTop + 14}});
    }
    NoticeDialog dialog(std::move(t), buttons == NoticeButtons::YesNo);
    int result = dialog.DoModal(owner);
    // Both -1 and Cancel get the same answer as OnCancel gives.
    if (result == -1 || (result == DialogResult::Cancel)) {
        return buttons == NoticeButtons::YesNo ? DialogResult::No : DialogResult::Ok;
    }
    return result;
}

} // namespace Platform
