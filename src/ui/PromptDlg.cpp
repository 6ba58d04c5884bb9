// The prompt dialog and the prompter behind App::ShowPrompt.
#include "ui/PromptDlg.h"

#include "core/App.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "platform/font/Font.h"
#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "platform/window/TextFit.h"
#include "ui/UIHost.h"
#include "ui/UIStrings.h"

#include <algorithm>
#include <span>

namespace {

// The button sets: (template id, result) from the left.
struct PromptButton {
    int32_t id;
    int result;
};

// The tables list the buttons from the left, and the code leans on that order: the default-button
// number counts from the first entry, and UnseenAnswer finds Cancel just where it stands last.
constexpr PromptButton OkButtons[] = {{Platform::DialogResult::Ok, PromptResult::Ok}};
constexpr PromptButton OkCancelButtons[] = {{ControlId::OkCancelOk, PromptResult::Ok},
                                            {ControlId::OkCancelCancel, PromptResult::Cancel}};
constexpr PromptButton YesNoCancelButtons[] = {{ControlId::YesNoCancelYes, PromptResult::Yes},
                                               {ControlId::YesNoCancelNo, PromptResult::No},
                                               {ControlId::YesNoCancelCancel, PromptResult::Cancel}};
constexpr PromptButton YesNoButtons[] = {{ControlId::YesNoYes, PromptResult::Yes},
                                         {ControlId::YesNoNo, PromptResult::No}};
// Every id of the four sets has to be here: OnInitDialog shows or hides, and FitMessage moves
// down, the buttons of this list alone. An id left out would keep its template state and place.
constexpr int32_t AllButtonIds[] = {Platform::DialogResult::Ok, ControlId::YesNoCancelCancel, ControlId::OkCancelCancel,
                                    ControlId::YesNoYes,        ControlId::YesNoNo,           ControlId::YesNoCancelYes,
                                    ControlId::YesNoCancelNo,   ControlId::OkCancelOk};

// The spans view the static tables above, so they stay valid after the return. A set is never
// empty: unknown button bits fall to the lone OK button, so callers use the first and last entries
// without a check.
std::span<const PromptButton> SetOf(unsigned flags) {
    switch (flags & PromptFlags::ButtonMask) {
    case PromptFlags::OkCancel:
        return OkCancelButtons;
    case PromptFlags::YesNoCancel:
        return YesNoCancelButtons;
    case PromptFlags::YesNo:
        return YesNoButtons;
    default:
        return OkButtons;
    }
}

// Looks through all the sets, not just the one shown, so it needs no flags. 0 means that the id is
// no prompt button, which works because no result is 0.
int ResultOf(int32_t id) {
    for (const auto set :
         {std::span<const PromptButton>(OkButtons), std::span<const PromptButton>(OkCancelButtons),
          std::span<const PromptButton>(YesNoCancelButtons), std::span<const PromptButton>(YesNoButtons)}) {
        for (const PromptButton& button : set) {
            if (button.id == id) {
                return button.result;
            }
        }
    }
    return 0;
}

} // namespace

PromptDlg::PromptDlg(Platform::Window* owner, int stringId, const char* argument, unsigned promptFlags)
    : PromptDlg(owner, FormatPromptText(LoadString(stringId), argument), promptFlags) {}

PromptDlg::PromptDlg(Platform::Window* owner, std::string text, unsigned promptFlags)
    : SkinDialog(DialogId::Prompt, 0), parent(owner), message(std::move(text)), flags(promptFlags),
      messageFont(Platform::Font::Create("MS Shell Dlg", 10)) {
    Attach(MessageId, messageText);
    Attach(ControlId::PromptIcon, icon);
    Attach(ControlId::Frame, frame);
}

// The window goes here, while the attached controls and the message font still exist; C++ destroys
// the members after this body.
PromptDlg::~PromptDlg() { Destroy(); }

std::vector<int32_t> PromptDlg::ButtonsOf(unsigned promptFlags) {
    std::vector<int32_t> ids;
    for (const PromptButton& button : SetOf(promptFlags)) {
        ids.push_back(button.id);
    }
    return ids;
}

int32_t PromptDlg::IconOf(unsigned promptFlags) {
    switch (promptFlags & PromptFlags::IconMask) {
    case PromptFlags::IconError:
        return IconId::PromptError;
    case PromptFlags::IconQuestion:
        return IconId::PromptQuestion;
    case PromptFlags::IconInformation:
        return IconId::PromptInformation;
    default:
        return IconId::PromptWarning;
    }
}

// Fills the controls, then shows the one set of buttons the flags name. The font goes in before
// FitMessage, which measures with the font the text control has.
bool PromptDlg::OnInitDialog() {
    SetText(UIString(StringId::ProgramName));
    if (messageFont != nullptr) {
        Platform::Theme::SetWindowFont(messageText, messageFont.get(), false);
    }
    messageText.SetText(message);
    FitMessage();
    if (const Platform::Bitmap* picture = Platform::GetResources().GetIcon(IconOf(flags))) {
        icon.SetImage(*picture);
    }
    const std::vector<int32_t> shown = ButtonsOf(flags);
    for (int32_t id : AllButtonIds) {
        if (Platform::Window* button = GetItem(id)) {
            const bool visible = std::find(shown.begin(), shown.end(), id) != shown.end();
            button->Show(visible ? Platform::ShowMode::ShowNoActivate : Platform::ShowMode::Hide);
        }
    }
    // Enter presses the first button of the set (or the one the flags name).
    const unsigned which = (flags & PromptFlags::DefaultButtonMask) >> 8;
    // The number counts from 0, so 1 picks the second button. One past the end falls to the last:
    // 3 with Yes and No gives min(3, 1) = 1, the No button.
    const int32_t chosen = shown[std::min<size_t>(which, shown.size() - 1)];
    if (auto* button = dynamic_cast<Platform::Button*>(GetItem(chosen))) {
        button->SetDefault(true);
        FocusControl(*button);
        return false;
    }
    return true;
}

void PromptDlg::FitMessage() {
    // The template leaves room for about five lines; a longer message makes the box taller, so that the
    // whole of it shows above the buttons, as far as the screen has room: a message too long for it (a
    // long path) shows cut to what fits.
    Platform::Font* textFont = Platform::Theme::FontOf(messageText);
    if (textFont == nullptr) {
        return;
    }
    Platform::Bitmap scratch(1, 1);
    Platform::Canvas measure(scratch);
    measure.SetFont(textFont);
    const Platform::Rect area = messageText.GetRectInParent();
    const Platform::Rect box = GetWindowRect();
    // The tallest message area the screen allows: its height less the frame allowance and the rest
    // of the box. A screen of 1000, a box of 200 and an area of 80 leave 880 less BoxFrameRoom.
    const int room = Platform::GetScreenRect().Height() - Platform::BoxFrameRoom - (box.Height() - area.Height());
    const std::string shown = Platform::FitTextToBox(measure, message, area.Width(), std::max(room, area.Height()));
    if (shown != message) {
        // Just the control gets the cut text; message keeps the whole, which GetMessage returns.
        messageText.SetText(shown);
    }
    // Never negative, so a short message leaves the template height: 140 of text in an area of 80
    // grows the box by 60, 50 of text by 0.
    const int grow = std::max(Platform::WrappedTextHeight(measure, shown, area.Width()) - area.Height(), 0);
    // The bottom moves by grow in either case. A shift of 0 keeps the top and so stretches the
    // window; a shift of grow moves it down whole: with grow 60, a button at 100 to 123 goes to
    // 160 to 183.
    auto lower = [grow](Platform::Window& window, int topShift) {
        const Platform::Rect r = window.GetRectInParent();
        window.Move({r.left, r.top + topShift, r.right, r.bottom + grow});
    };
    if (grow > 0) {
        lower(messageText, 0);
        lower(frame, 0);
        for (int32_t id : AllButtonIds) {
            if (Platform::Window* button = GetItem(id)) {
                lower(*button, grow);
            }
        }
    }
    // The box grows about its middle, within the screen.
    const Platform::Size size{box.Width(), box.Height() + grow};
    const Platform::Point at = Platform::PlaceBoxOnScreen(box, size);
    Move(Platform::Rect::FromSize(at, size));
}

bool PromptDlg::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    if (code == Platform::Notify::Clicked) {
        if (const int answer = ResultOf(id); answer != 0) {
            EndDialog(answer);
            return true;
        }
    }
    return SkinDialog::OnCommand(id, code, source);
}

// A default number of 0 counts as no default named, since it is also the first button's number.
// Then the sets with Cancel answer Cancel, Yes/No answers Yes and a lone OK answers OK.
int PromptDlgPrompter::UnseenAnswer(unsigned flags) {
    if ((flags & PromptFlags::DefaultButtonMask) != 0) {
        return DefaultPromptButton(flags);
    }
    const std::span<const PromptButton> set = SetOf(flags);
    return set.back().result == PromptResult::Cancel ? PromptResult::Cancel : set.front().result;
}

int PromptDlgPrompter::Show(const std::string& text, unsigned flags) {
    if (!Platform::IsWindowingReady() || (Platform::IsHeadless() && !Platform::HasDialogObserver())) {
        const int answer = UnseenAnswer(flags);
        App::Get().Log("Prompt: %s (answered %d)", text.c_str(), answer);
        return answer;
    }
    // A prompt asked while a modal dialog runs (a wizard asking whether to cancel) belongs to that dialog,
    // which waits for the answer and takes no input meanwhile; otherwise to the main window.
    Platform::Window* owner = Platform::Dialog::GetModalInFront();
    PromptDlg dialog(owner != nullptr ? owner : GetUIHost().GetMainWindow(), text, flags);
    const int answer = dialog.RunModal();
    // A result that is not positive belongs to no button and counts as Cancel, even where the set
    // has no Cancel button, so a caller asking Yes or No must expect it too.
    return answer > 0 ? answer : PromptResult::Cancel;
}
