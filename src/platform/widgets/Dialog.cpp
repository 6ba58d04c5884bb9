// Dialogs: creation from templates, the modal loop and keyboard navigation.
#include "platform/widgets/Dialog.h"

#include "platform/font/Font.h"
#include "platform/resource/ControlStyle.h"
#include "platform/system/Diagnostics.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/Static.h"
#include "platform/widgets/Theme.h"
#include "platform/widgets/Widget.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"
#include "platform/window/TextFit.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace Platform {

// The standard classes (ControlClasses.cpp).
void RegisterStandardControls(std::map<std::string, ControlFactory, std::less<>>& classes);

namespace {

// The map is filled on the first call, so it is ready however early a control is asked for. The
// transparent comparison lets a string_view be looked up without making a string of it.
std::map<std::string, ControlFactory, std::less<>>& Classes() {
    static std::map<std::string, ControlFactory, std::less<>> s_classes = [] {
        std::map<std::string, ControlFactory, std::less<>> classes;
        RegisterStandardControls(classes);
        return classes;
    }();
    return s_classes;
}

std::function<void(Dialog&)>& Observer() {
    static std::function<void(Dialog&)> s_observer;
    return s_observer;
}

bool IsTabCandidate(Window& w) { return w.IsVisible() && w.IsEnabled(); }

// The modal dialogs whose loops run, the innermost last.
std::vector<Dialog*>& RunningModals() {
    static std::vector<Dialog*> s_running;
    return s_running;
}

} // namespace

void SetDialogObserver(std::function<void(Dialog& dialog)> observer) { Observer() = std::move(observer); }

bool HasDialogObserver() { return bool(Observer()); }

// An unknown name gives null, which BuildControls answers with a static in its place.
std::unique_ptr<Window> CreateControlOfClass(std::string_view name) {
    auto it = Classes().find(name);
    return it == Classes().end() ? nullptr : it->second();
}

DialogUnits DialogUnits::FromFont(Font* font) {
    DialogUnits units;
    if (!font) {
        return units;
    }
    // With a width of 338 for the 52 letters, 338 / 26 is 13, plus 1 is 14, halved is 7: the
    // average of 6.5 rounded up. Both bases are kept at 1 or more, so no layout collapses to
    // nothing. Without a font the defaults of 6 and 13 stay.
    int width = font->MeasureText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").width;
    units.baseX = std::max(1, (width / 26 + 1) / 2);
    units.baseY = std::max(1, font->GetMetrics().height);
    return units;
}

Rect DialogUnits::ToPixels(const Rect& r) const {
    // Edges are converted, not sizes, so controls that share an edge in dialog units share it in
    // pixels. With a baseX of 6, left 7 and right 10 become 10 and 15: 5 pixels wide, where 3
    // units converted alone would give 4.
    return {ToPixelsX(r.left), ToPixelsY(r.top), ToPixelsX(r.right), ToPixelsY(r.bottom)};
}

Dialog::Dialog(int32_t templateId) {
    if (const DialogTemplate* found = GetResources().GetDialog(templateId)) {
        dialogTemplate = *found;
    } else {
        Logf("Dialog::Dialog: no dialog template %d", templateId);
        // The object can still be used, but Begin and CreateAsChild then refuse, and DoModal
        // returns -1.
        hasTemplate = false;
    }
}

Dialog::Dialog(DialogTemplate layout) : dialogTemplate(std::move(layout)) {}

Dialog::~Dialog() {
    // The controls are children of the window: the window goes first, while they still exist.
    Destroy();
}

void Dialog::AttachControl(int32_t id, Window& control) { attached.emplace_back(id, &control); }

// Does what modal and modeless dialogs share. The font and the units must be set before the window
// is made, because OnCreate lays out the controls with them.
bool Dialog::Begin(Window* owner) {
    if (!hasTemplate) {
        return false;
    }
    if (dialogTemplate.fontFamily == "MS Shell Dlg" && dialogTemplate.fontPoints == 8) {
        // This family at 8 points stands for the theme's own dialog font. Another font is made and
        // owned by the dialog, with the theme's font as the fallback when it cannot be made.
        font = Theme::GetDialogFont();
    } else {
        ownFont = Font::Create(dialogTemplate.fontFamily, dialogTemplate.fontPoints);
        font = ownFont ? ownFont.get() : Theme::GetDialogFont();
    }
    units = DialogUnits::FromFont(font);
    dialogOwner = owner;
    // State left from an earlier showing is cleared, or a second DoModal would skip its loop at
    // once.
    ended = false;
    result = DialogResult::Cancel;
    // Only the size of the template's rectangle counts; its position gives way to the placement
    // below.
    Rect client = units.ToPixels(dialogTemplate.rect);
    Size size = client.GetSize();
    // Centred over the owner, or on the screen, and within the screen with the desktop's frame.
    const Point at = PlaceBoxOnScreen(owner ? owner->GetWindowRect() : GetScreenRect(), size);
    // A dialog has the desktop's frame and title unless its template asks for a bare popup.
    uint32_t style = (dialogTemplate.style & ~WindowStyle::Visible) | WindowStyle::Dialog;
    if (!(style & WindowStyle::Popup)) {
        style |= WindowStyle::Caption;
    }
    // Visible has been masked out of the style, so the callers decide with Show when the dialog
    // appears.
    return CreateTopLevel(owner, Rect::FromSize(at, size), style, dialogTemplate.caption);
}

bool Dialog::OnCreate() {
    SetBackgroundColour(Theme::Face);
    if (font) {
        Window::OnSetFont(font, false);
    }
    return BuildControls();
}

// Makes the controls in template order, each from an attached object of the same id or else from
// its class. One control that cannot be created makes the whole build fail.
bool Dialog::BuildControls() {
    for (const DialogControlTemplate& item : dialogTemplate.controls) {
        Window* control = nullptr;
        for (auto& [attachedId, candidate] : attached) {
            if (attachedId == item.id) {
                // The search does not stop at a match, so of several objects attached under one id
                // the last is used.
                control = candidate;
            }
        }
        if (!control) {
            std::unique_ptr<Window> made = CreateControlOfClass(item.className);
            if (!made) {
                Logf("Dialog::BuildControls: unknown control class \"%s\" (control %d); a static stands in",
                     item.className.c_str(), item.id);
                made = CreateControlOfClass("static");
            }
            control = made.get();
            // Only controls made here are owned by the dialog; attached ones stay with whoever
            // attached them.
            controls.push_back(std::move(made));
        }
        std::string text = item.text;
        const Bitmap* image = nullptr;
        // A text such as "#120" on an image control names a resource: bitmap 120, or icon 120 when
        // there is no such bitmap. The text is cleared even when neither is found, so the number
        // does not show as a caption.
        if ((item.style & ControlStyle::Image) && text.size() > 1 && text[0] == '#') {
            image = GetResources().GetBitmap(std::atoi(text.c_str() + 1));
            if (!image) {
                image = GetResources().GetIcon(std::atoi(text.c_str() + 1));
            }
            text.clear();
        }
        // Every control starts visible whatever its template says; one that should start hidden
        // has to be hidden later, in OnInitDialog for example.
        uint32_t style = item.style | WindowStyle::Visible;
        if (!control->CreateChild(*this, units.ToPixels(item.rect), item.id, style, text)) {
            Logf("Dialog::BuildControls: control %d of \"%s\" cannot be created", item.id,
                 dialogTemplate.caption.c_str());
            return false;
        }
        Theme::SetWindowFont(*control, font, false);
        if (image) {
            if (auto* picture = dynamic_cast<Static*>(control)) {
                picture->SetImage(*image);
            }
        }
    }
    // Group boxes go below every other control, so that the controls they frame draw over them.
    std::vector<Window*> frames;
    for (Window* w = GetFirstChild(); w; w = w->GetNextSibling()) {
        // A group box is told by being a Button that answers with exactly the Static code. The
        // boxes are gathered first and moved afterwards, so the list of siblings is not reordered
        // during the walk.
        if (w->Send(MessageKind::GetDialogCode) == DialogCode::Static && dynamic_cast<Button*>(w)) {
            frames.push_back(w);
        }
    }
    for (Window* frame : frames) {
        frame->SetZOrder(ZOrder::Bottom);
    }
    return true;
}

// Closes the window and, for a modal dialog, puts back what DoModal changed. The owner is enabled
// before the window goes, so that it can take the activation, and it stays disabled if it was so
// before.
void Dialog::Finish() {
    if (dialogOwner && modal) {
        dialogOwner->Enable(ownerWasEnabled);
    }
    Destroy();
    if (modal) {
        // The focus was remembered by id, not by pointer, because that window may have been
        // destroyed while the dialog ran.
        if (Window* previous = Window::FromId(previousFocus)) {
            previous->SetFocus();
        } else if (dialogOwner && dialogOwner->IsCreated()) {
            dialogOwner->SetFocus();
        }
    }
    // Released only after Destroy, since the controls are children of the window.
    controls.clear();
}

int Dialog::DoModal(Window* owner) {
    modal = true;
    // Read before Begin, as making and showing the dialog moves the focus.
    previousFocus = GetFocus() ? GetFocus()->GetId() : 0;
    if (owner) {
        ownerWasEnabled = owner->IsEnabled();
    }
    // The owner is still enabled here, so a failed creation leaves nothing to undo.
    if (!Begin(owner)) {
        modal = false;
        return -1;
    }
    if (owner) {
        owner->Enable(false);
    }
    RunningModals().push_back(this);
    SetDesktopState(DesktopState::Modal);
    // Shown before the initialisation, so that the focus the dialog gives there is not taken away by
    // the activation.
    Show(ShowMode::Show);
    UpdateData(Direction::LoadIntoControls);
    bool defaultFocus = OnInitDialog();
    // OnInitDialog may already have ended the dialog; then no focus is set and the loop below does
    // not run.
    if (defaultFocus && !ended) {
        if (Window* first = NextTabStop(nullptr, false)) {
            FocusControl(*first);
        } else {
            SetFocus();
        }
    }
    // Runs before the loop, so an observer can end the dialog outright or leave input for the loop
    // to handle. Where nobody can answer, the Cancel keeps the loop from waiting for ever.
    if (Observer()) {
        Observer()(*this);
    } else if (IsHeadless()) {
        Logf("Dialog::DoModal: \"%s\" shown where nobody sees it; it ends with Cancel", dialogTemplate.caption.c_str());
        EndDialog(DialogResult::Cancel);
    }
    while (!ended) {
        if (!PumpMessage()) {
            // The pump has taken the quit request, so it is posted again with its code; otherwise
            // the outer loop would run on.
            int code = GetQuitCode();
            result = DialogResult::Cancel;
            ended = true;
            PostQuit(code);
        }
    }
    // Taken off the list before Finish, so GetModalInFront no longer offers a dialog that is being
    // torn down. The modal flag is cleared only after Finish, which needs it to restore the owner
    // and the focus.
    std::erase(RunningModals(), this);
    int answer = result;
    Finish();
    modal = false;
    return answer;
}

Dialog* Dialog::GetModalInFront() {
    // Searches from the innermost outwards and passes over dialogs whose window is gone or hidden.
    for (auto it = RunningModals().rbegin(); it != RunningModals().rend(); ++it) {
        if ((*it)->IsCreated() && (*it)->IsVisible()) {
            return *it;
        }
    }
    return nullptr;
}

// Returns with the dialog open. When it ends, EndDialog hides it and posts a close message, and
// OnClose then calls Finish; the Dialog object itself is not deleted by this.
bool Dialog::CreateModeless(Window* owner) {
    modal = false;
    if (!Begin(owner)) {
        return false;
    }
    Show(ShowMode::Show);
    UpdateData(Direction::LoadIntoControls);
    bool defaultFocus = OnInitDialog();
    if (defaultFocus) {
        if (Window* first = NextTabStop(nullptr, false)) {
            FocusControl(*first);
        }
    }
    if (Observer()) {
        Observer()(*this);
    }
    return true;
}

bool Dialog::CreateAsChild(Window& parent, Point topLeft, int32_t childId) {
    if (!hasTemplate) {
        return false;
    }
    Dialog* outer = nullptr;
    // The nearest dialog around the page lends its font, so both are laid out in the same units;
    // the font named in the page's own template is not used.
    for (Window* w = &parent; w && !outer; w = w->GetParent()) {
        outer = dynamic_cast<Dialog*>(w);
    }
    font = outer && outer->font ? outer->font : Theme::GetDialogFont();
    units = DialogUnits::FromFont(font);
    ended = false;
    Rect rect = Rect::FromSize(topLeft, units.ToPixels(dialogTemplate.rect).GetSize());
    if (!CreateChild(parent, rect, childId, WindowStyle::Visible)) {
        return false;
    }
    UpdateData(Direction::LoadIntoControls);
    // The answer about the default focus is dropped: a page does not take the focus from the
    // dialog around it by being made.
    OnInitDialog();
    return true;
}

// Records the answer and destroys nothing itself. A modal dialog leaves its loop once the current
// message is done, and a child page only keeps the flag and the result.
void Dialog::EndDialog(int answer) {
    result = answer;
    ended = true;
    if (!modal && IsTopLevel()) {
        // A modeless dialog hides at once and is destroyed by a close message, outside the handler that
        // ended it.
        Show(ShowMode::Hide);
        Post(MessageKind::Close);
    }
}

// A refused value leaves the dialog open, with UpdateData having told the user why.
void Dialog::OnOK() {
    if (UpdateData(Direction::SaveFromControls)) {
        EndDialog(DialogResult::Ok);
    }
}

void Dialog::OnCancel() { EndDialog(DialogResult::Cancel); }

void Dialog::OnClose() {
    // A modeless dialog comes here twice when the user closes it: the first time OnCancel ends it
    // and posts another close, the second time ended is set and the window is destroyed.
    if (ended && !modal) {
        Finish();
    } else {
        OnCancel();
    }
}

// Handles clicks with the ids of OK and Cancel and returns false for the rest. An override has to
// pass these two on if it wants the usual behaviour.
bool Dialog::OnCommand(int32_t id, int32_t code, WindowId) {
    if (code != Notify::Clicked) {
        return false;
    }
    if (id == DialogResult::Ok) {
        OnOK();
        return true;
    }
    if (id == DialogResult::Cancel) {
        OnCancel();
        return true;
    }
    return false;
}

void Dialog::OnPaint(Canvas& canvas) { canvas.FillSolid(GetClientRect(), Theme::Face); }

void Dialog::OnActivate(bool active, WindowId) {
    // Coming back to the dialog gives the focus back to the control that had it.
    if (active && (!GetFocus() || !GetFocus()->IsDescendantOf(*this))) {
        if (Window* first = NextTabStop(nullptr, false)) {
            first->SetFocus();
        }
    }
}

void Dialog::OnSetFocus(WindowId) {
    if (Window* first = NextTabStop(nullptr, false)) {
        FocusControl(*first);
    }
}

Window* Dialog::GetItem(int32_t id) const {
    for (Window* w = GetFirstChild(); w; w = w->GetNextSibling()) {
        // Id 0 marks a control without an id and is not found. The first match in tree order wins,
        // so an id used again in a later child dialog is hidden by the earlier one.
        if (w->GetControlId() == id && id != 0) {
            return w;
        }
        if (auto* child = dynamic_cast<Dialog*>(w)) {
            if (Window* found = child->GetItem(id)) {
                return found;
            }
        }
    }
    return nullptr;
}

std::string Dialog::GetItemText(int32_t id) const {
    Window* item = GetItem(id);
    return item ? item->GetText() : std::string();
}

void Dialog::SetItemText(int32_t id, std::string_view text) {
    Window* item = GetItem(id);
    if (!item) {
        return;
    }
    if (auto* edit = dynamic_cast<Edit*>(item)) {
        edit->SetEditText(text);
    } else {
        // A label shows its new text at once.
        item->SetText(text);
        item->Invalidate();
    }
}

// Goes up through all parents and keeps the last dialog met, so other windows between a page and
// its dialog do not end the search.
Dialog* Dialog::GetOutermost() {
    Dialog* outer = this;
    for (Window* w = GetParent(); w; w = w->GetParent()) {
        if (auto* dialog = dynamic_cast<Dialog*>(w)) {
            outer = dialog;
        }
    }
    return outer;
}

void Dialog::CollectTabOrder(std::vector<Window*>& order) {
    // Every control in tree order, child dialogs' controls in their place; tab stops are picked later.
    for (Window* w = GetFirstChild(); w; w = w->GetNextSibling()) {
        if (auto* child = dynamic_cast<Dialog*>(w)) {
            if (child->IsVisible()) {
                child->CollectTabOrder(order);
            }
        } else {
            order.push_back(w);
        }
    }
}

// Finds the window that should get the focus without moving it; the callers do that. The search
// covers the outermost dialog with its visible pages, and null as the start means before the
// first, or after the last when going backwards.
Window* Dialog::NextTabStop(Window* from, bool backwards) {
    std::vector<Window*> all;
    GetOutermost()->CollectTabOrder(all);
    auto isStop = [](Window* w) { return (w->GetStyle() & WindowStyle::TabStop) && IsTabCandidate(*w); };
    if (std::none_of(all.begin(), all.end(), isStop)) {
        return nullptr;
    }
    // The place of the starting point (a control, or a window inside one), whether or not it is a tab
    // stop itself: a radio button without one still tabs on from its own place.
    auto it = all.end();
    for (Window* w = from; w && it == all.end(); w = w->GetParent()) {
        it = std::find(all.begin(), all.end(), w);
    }
    size_t count = all.size();
    // Without a starting place the walk begins one step outside: forwards from the last index, so
    // the first step lands on 0, and backwards from 0, so it lands on the last.
    size_t start = it == all.end() ? (backwards ? 0 : count - 1) : size_t(it - all.begin());
    // Tab leaves a group of radio buttons as a whole: the walk passes over the other buttons of the group
    // it starts in, whichever of them a template marks as tab stops.
    std::vector<Window*> passOver;
    if (it != all.end() && ((*it)->Send(MessageKind::GetDialogCode) & DialogCode::RadioButton)) {
        passOver = GetRadioGroup(**it);
    }
    Window* next = nullptr;
    for (size_t step = 1; step <= count && !next; ++step) {
        // Adding count before subtracting keeps the unsigned index from wrapping. With 5 controls,
        // going backwards from 1 visits 0, 4, 3, 2 and then 1 itself, so a lone tab stop finds
        // itself again.
        size_t i = backwards ? (start + count - step % count) % count : (start + step) % count;
        if (isStop(all[i]) && std::find(passOver.begin(), passOver.end(), all[i]) == passOver.end()) {
            next = all[i];
        }
    }
    // Some tab stop exists, as checked above, so an empty result means all of them were passed
    // over. That needs a starting place in a radio group, which is why the iterator is valid here.
    if (!next) {
        // The group is all the dialog has to tab to: the focus stays in it.
        next = *it;
    }
    // Entering a group of radio buttons lands on its checked button.
    if (next->Send(MessageKind::GetDialogCode) & DialogCode::RadioButton) {
        for (Window* radio : GetRadioGroup(*next)) {
            if (radio->Send(MessageKind::GetCheck) == Checked && IsTabCandidate(*radio)) {
                next = radio;
                break;
            }
        }
    }
    return next;
}

void Dialog::FocusControl(Window& control) {
    control.SetFocus();
    if (auto* edit = dynamic_cast<Edit*>(&control)) {
        // A multi-line text is not selected, as the next key typed would replace all of it.
        if (!edit->IsMultiLine()) {
            edit->SelectAll();
        }
    }
}

Window* Dialog::GetDefaultButton() const {
    for (Window* w = GetFirstChild(); w; w = w->GetNextSibling()) {
        if (w->Send(MessageKind::GetDialogCode) & DialogCode::DefaultPushButton) {
            return w;
        }
        if (auto* child = dynamic_cast<Dialog*>(w)) {
            if (Window* found = child->GetDefaultButton()) {
                return found;
            }
        }
    }
    return nullptr;
}

bool Dialog::MoveInGroup(Window& from, bool backwards) {
    std::vector<Window*> group = GetGroupMembers(from);
    // Disabled, hidden and static members are skipped, but the starting control is kept whatever
    // its state, because its place is needed to find the neighbours.
    std::erase_if(group, [&](Window* w) {
        return w != &from && (!IsTabCandidate(*w) || (w->Send(MessageKind::GetDialogCode) & DialogCode::Static));
    });
    auto it = std::find(group.begin(), group.end(), &from);
    if (group.size() < 2 || it == group.end()) {
        return false;
    }
    Window* next;
    if (backwards) {
        // The ends join up: in a group of three, going back from the first gives the last, and
        // going on from the last gives the first.
        next = it == group.begin() ? group.back() : *(it - 1);
    } else {
        next = it + 1 == group.end() ? group.front() : *(it + 1);
    }
    next->SetFocus();
    if (auto* radio = dynamic_cast<Button*>(next)) {
        // For radio buttons the choice follows the focus, so the button reached is clicked as
        // well; other controls only get the focus.
        if (radio->GetKind() == ControlStyle::RadioButton) {
            radio->Click(Button::Delivery::Send);
        }
    }
    return true;
}

// The first usable child with the mnemonic decides, in sibling order; a later one with the same
// letter is not reached.
bool Dialog::HandleMnemonic(int32_t key) {
    std::vector<Window*> all;
    for (Window* w = GetFirstChild(); w; w = w->GetNextSibling()) {
        all.push_back(w);
    }
    for (size_t i = 0; i < all.size(); ++i) {
        char mnemonic = 0;
        Theme::StripMnemonic(all[i]->GetText(), &mnemonic);
        if (mnemonic == 0 || mnemonic != key || !IsTabCandidate(*all[i])) {
            continue;
        }
        int32_t code = int32_t(all[i]->Send(MessageKind::GetDialogCode));
        // Tested before the cast to Button, because a group box is a Button that answers as static
        // and must pass the focus on rather than be clicked.
        if (code & DialogCode::Static) {
            // A label's mnemonic goes to the control after it.
            for (size_t j = i + 1; j < all.size(); ++j) {
                if ((all[j]->GetStyle() & WindowStyle::TabStop) && IsTabCandidate(*all[j])) {
                    FocusControl(*all[j]);
                    return true;
                }
            }
            return false;
        }
        if (auto* button = dynamic_cast<Button*>(all[i])) {
            button->SetFocus();
            button->Click(Button::Delivery::Send);
            return true;
        }
        FocusControl(*all[i]);
        return true;
    }
    return false;
}

bool Dialog::HandleDialogKey(Window& from, int32_t key) {
    Dialog* outer = GetOutermost();
    // The outermost dialog handles the keys for its pages too, so one tab order, one default
    // button and one Cancel serve them all. OnDialogKey is therefore asked of the outermost dialog
    // only.
    if (outer != this) {
        return outer->HandleDialogKey(from, key);
    }
    if (OnDialogKey(from, key)) {
        return true;
    }
    int32_t code = &from == this ? 0 : int32_t(from.Send(MessageKind::GetDialogCode));
    switch (key) {
    case Key::Tab:
        // A control that wants Tab for itself gets it back by the false. Otherwise the key counts
        // as taken even when there is no tab stop to go to.
        if (code & DialogCode::WantTab) {
            return false;
        }
        if (Window* next = NextTabStop(&from, ShiftHeld())) {
            FocusControl(*next);
        }
        return true;
    case Key::Left:
    case Key::Up:
    case Key::Right:
    case Key::Down:
        if ((code & DialogCode::WantArrows) || &from == this) {
            return false;
        }
        return MoveInGroup(from, key == Key::Left || key == Key::Up);
    case Key::Enter: {
        // A focused push button is clicked in preference to the default one. Without either, Enter
        // is sent as a click on OK and goes through OnCommand to OnOK.
        if (auto* button = dynamic_cast<Button*>(&from); button && button->IsPushButton()) {
            button->Click(Button::Delivery::Send);
            return true;
        }
        Window* target = GetDefaultButton();
        if (auto* button = dynamic_cast<Button*>(target)) {
            button->Click(Button::Delivery::Send);
        } else if (!target) {
            Send(MessageKind::Command, DialogResult::Ok, Notify::Clicked);
        }
        return true;
    }
    case Key::Escape:
        // A disabled Cancel button blocks Escape, and the key is used up. A dialog with no Cancel
        // control can still be cancelled.
        if (Window* cancel = GetItem(DialogResult::Cancel); cancel && !cancel->IsEnabled()) {
            return true;
        }
        Send(MessageKind::Command, DialogResult::Cancel, Notify::Clicked);
        return true;
    default:
        // Without Alt, a letter or digit counts as a mnemonic only from a button or a static,
        // which have no use for typed text; in an edit it must stay a typed character.
        if (AltHeld() || ((code & DialogCode::Static) || (code & DialogCode::Button))) {
            if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
                return HandleMnemonic(key);
            }
        }
        return false;
    }
}

} // namespace Platform
