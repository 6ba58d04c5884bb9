// The dialog manager: dialogs made from templates (modal with their own message loop, modeless, or as a
// child inside another window), laid out in dialog units of the dialog's font; keyboard navigation (Tab
// and Shift+Tab through the tab stops, arrows inside groups of radio buttons, Enter for the default
// button, Escape for Cancel, Alt with a mnemonic); data exchange between the controls and the dialog's
// values with validation; and control classes that the program can put in place of the standard ones.
#pragma once

#include "platform/Forward.h"
#include "platform/resource/ResourceStore.h"
#include "platform/widgets/Forward.h"
#include "platform/window/Window.h"

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

namespace DialogResult {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace DialogResult

// Dialog units: across, a quarter of the font's average character width; down, an eighth of its height.
struct DialogUnits {
    int baseX = 6;
    int baseY = 13;

    // The average width is that of the 52 letters A to Z and a to z, halved after rounding up, as
    // dialog layouts have always measured it.
    static DialogUnits FromFont(Font* font);
    int ToPixelsX(int units) const { return units * baseX / 4; }
    int ToPixelsY(int units) const { return units * baseY / 8; }
    Rect ToPixels(const Rect& units) const;
};

// Control classes by the names templates use ("button", "edit", ...).
using ControlFactory = std::function<std::unique_ptr<Window>()>;
std::unique_ptr<Window> CreateControlOfClass(std::string_view name);

class Dialog : public Window {
public:
    // A dialog of the program's resource store (GetResources); a missing template makes creation fail.
    explicit Dialog(int32_t templateId);
    explicit Dialog(DialogTemplate dialogTemplate);
    ~Dialog() override;

    // Shows the dialog modal to its owner (disabled meanwhile) and runs its own message loop until the
    // dialog ends; returns the result, or -1 when the dialog could not be made. A quit request ends the
    // loop with Cancel and is passed on to the outer loop.
    int DoModal(Window* owner);
    // The modal dialog in front: the one whose loop runs innermost, or null while none runs. A box asked
    // for while one runs belongs to it, as the window that waits for the answer.
    static Dialog* GetModalInFront();
    // Shows the dialog and returns at once; it ends (and destroys its window) with EndDialog.
    bool CreateModeless(Window* owner);
    // Makes the dialog a child window of a parent window (a page of a larger dialog); its controls join
    // the keyboard navigation of the dialog around it.
    bool CreateAsChild(Window& parent, Point topLeft, int32_t controlId = 0);
    void EndDialog(int result);
    bool IsEnded() const { return ended; }
    int GetResult() const { return result; }

    // Makes the template's control of that id with this object in place of its class's (call before
    // the dialog is created; the object is borrowed and must outlive the dialog's window).
    void AttachControl(int32_t id, Window& control);
    // A control of the dialog (child dialogs searched as well).
    Window* GetItem(int32_t id) const;
    std::string GetItemText(int32_t id) const;
    void SetItemText(int32_t id, std::string_view text);
    // Which way the data exchange runs: the members into the controls, or the controls' values back into
    // the members (checked on the way).
    enum class Direction { LoadIntoControls, SaveFromControls };
    // Runs the data exchange; saving, false when a value is refused (the user has been told, and the
    // control has the focus).
    bool UpdateData(Direction direction);
    const DialogUnits& GetUnits() const { return units; }
    Font* GetDialogFont() const { return font; }
    const DialogTemplate& GetTemplate() const { return dialogTemplate; }

    // Keyboard navigation, called by controls with the keys they do not use; true when taken.
    bool HandleDialogKey(Window& from, int32_t key);
    // Moves the focus to the next (or previous) tab stop; returns the window that got it.
    Window* NextTabStop(Window* from, bool backwards);
    Window* GetDefaultButton() const;
    // Gives the focus to a control; an edit's text is then selected.
    void FocusControl(Window& control);

protected:
    // Called once the controls exist and the values have been loaded; false when the dialog has set the
    // focus itself.
    virtual bool OnInitDialog() { return true; }
    virtual void DoDataExchange(DataExchange&) {}
    // OK saves the values and ends the dialog with Ok when they are all accepted; Cancel ends it.
    virtual void OnOK();
    virtual void OnCancel();
    // A key that a control of the dialog (or the dialog itself) leaves to the dialog, before the
    // dialog's own navigation sees it (a help key, say); true when taken.
    virtual bool OnDialogKey(Window& from, int32_t key) {
        (void)from;
        (void)key;
        return false;
    }

    bool OnCreate() override;
    void OnPaint(Canvas& canvas) override;
    bool OnEraseBackground(Canvas&) override { return true; }
    bool OnCommand(int32_t id, int32_t code, WindowId source) override;
    void OnClose() override;
    void OnKeyDown(const KeyEvent& key) override { HandleDialogKey(*this, key.key); }
    void OnActivate(bool active, WindowId other) override;
    void OnSetFocus(WindowId other) override;

private:
    Dialog* GetOutermost();
    void CollectTabOrder(std::vector<Window*>& order);
    bool BuildControls();
    bool Begin(Window* owner);
    void Finish();
    bool MoveInGroup(Window& from, bool backwards);
    bool HandleMnemonic(int32_t key);

    DialogTemplate dialogTemplate;
    bool hasTemplate = true;
    DialogUnits units;
    std::unique_ptr<Font> ownFont;
    Font* font = nullptr;
    std::vector<std::pair<int32_t, Window*>> attached;
    std::vector<std::unique_ptr<Window>> controls;
    Window* dialogOwner = nullptr;
    WindowId previousFocus = 0; // where the focus goes back to when a modal dialog ends
    bool ownerWasEnabled = false;
    bool modal = false;
    bool ended = false;
    int result = DialogResult::Cancel;
};

// Moves values between a dialog's controls and its variables. The first refused value stops the
// exchange; the later exchange calls then do nothing.
class DataExchange {
public:
    DataExchange(Dialog& source, Dialog::Direction direction)
        : dialog(source), saving(direction == Dialog::Direction::SaveFromControls) {}
    bool IsSaving() const { return saving; }
    bool Failed() const { return failedId != 0; }
    int32_t GetFailedId() const { return failedId; }
    const std::string& GetMessage() const { return message; }
    Dialog& GetDialog() { return dialog; }
    // The control of an id, or null (logged) when the dialog has none.
    Window* Item(int32_t id);
    void Fail(int32_t id, std::string message);

private:
    Dialog& dialog;
    bool saving;
    int32_t failedId = 0;
    std::string message;
};

void ExchangeText(DataExchange& dx, int32_t id, std::string& value);
// Whole numbers within limits; a text that is not a whole number, or lies outside the limits, is refused
// with a message that says what is wanted.
void ExchangeInt(DataExchange& dx, int32_t id, int& value, int minimum = INT_MIN, int maximum = INT_MAX);
// The selected entry of a list box, combo box or list view (-1 for none).
void ExchangeSelection(DataExchange& dx, int32_t id, int& index);

// How refused values are reported; the default shows a notice owned by the dialog.
void SetValidationReporter(std::function<void(Dialog& dialog, const std::string& message)> reporter);

// For tests: called with every dialog once it is shown, so that the test can answer it with injected
// input. Without an observer, a modal dialog on a display that nobody sees ends at once with Cancel.
void SetDialogObserver(std::function<void(Dialog& dialog)> observer);
bool HasDialogObserver();

} // namespace Platform
