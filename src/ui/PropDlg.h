// The property panel: the column beside the view in which the user reads and edits the rows of the
// selected objects or of the current Add tool.
//
// A tool panel shows a tool's default property table (the table stays the tool's): edits change only
// the table's values, which the tool reads when it builds its next object. An object panel shows the
// merged rows of the selected objects of one class: every edit goes to each object through
// Object::SetProp and becomes one "Property Change" undo step. A typed value arrives as one final
// change; a slider drag as changes that are not final, applied live inside one BeginEdit / EndEdit
// bracket per object, and one final change that pushes the command holding the values from before the
// drag. While such a drag is pending the panel is busy: the scene then makes a new panel rather than
// hand this one new objects, and a panel that is replaced, given new objects or destroyed during a
// drag first completes it (one undo step, EndEdit for exactly the objects that had BeginEdit).
//
// The panel turns each row into one group window by the row's type (UIGroups.h, UIFloatGroup.h,
// UIValueRows.h, UIArtGroups.h): child i shows row i. The rows of a list begin with a title and a
// section; every further row belongs to the section above it.
//
// Objects must not mark the scene changed from SetProp: the command does that once it is pushed, and a
// scene change during a drag would replace the panel under the user's hand.
#pragma once

#include "core/Handle.h"
#include "document/Forward.h"
#include "document/Props.h"
#include "platform/window/Window.h"
#include "ui/UIControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class PropertyChangeCommand;
class UIGroup;

// Sent to the panel's parent after every layout: param1 is the height the panel's sections take.
constexpr Platform::MessageKind PanelLayoutMessage = Platform::UserMessage(0x201);

class PropDlg : public Platform::Window, public UIControl {
public:
    static constexpr int32_t Width = 227;
    static constexpr int32_t ChildId = 9999;
    static constexpr int32_t DefaultHelpTopic = 635;

    // The empty panel: no rows, class 0.
    PropDlg();
    // A tool panel over a default table (not owned; none makes the empty panel) of the object class.
    PropDlg(Props* rows, int32_t classId);
    // An object panel over the selected objects (the list is the panel's); its class is the first
    // object's.
    explicit PropDlg(std::vector<Object*> objects);
    ~PropDlg() override;

    // Makes the window in the parent and one group window per row. A window that cannot be made, or a
    // row of a type the panel does not know, ends the program.
    virtual bool Create(Platform::Window& parent);
    // New objects of the same class: the rows are merged again and shown.
    virtual void SetObjects(std::vector<Object*> objects);
    // The help topic context help opens while the panel is shown.
    virtual int32_t GetHelpTopic() const { return DefaultHelpTopic; }
    // Shows every row's value again.
    virtual void Refresh();

    bool IsEmpty() const { return rows == nullptr || rows->GetCount() == 0; }
    // The first child of that id, or null.
    UIControl* FindControl(int32_t rowId);
    // Merges the rows of the objects into the panel's own list.
    void MergeProps();
    // Completes an interrupted drag: its command is pushed as one undo step and every object that had
    // BeginEdit gets its EndEdit.
    void FinishPendingEdit();

    int32_t GetClassId() const { return classId; }
    bool IsToolPanel() const { return toolPanel; }
    bool IsBusy() const { return pending != nullptr; }
    bool IsEditBegun() const { return editBegun; }
    const std::vector<Object*>& GetObjects() const { return objects; }
    // The selected objects that are still alive.
    std::vector<Object*> GetLiveObjects() const;
    const Props* GetRows() const { return rows; }
    // The height that the title and the sections take after the last layout.
    int32_t GetContentHeight() const { return contentHeight; }
    // The panel window's height: the interface font's average character height times 1000 / 8.
    static int32_t GetPanelHeight();

    // UIControl
    void OnControl(int32_t rowId, const std::string& text, bool final) override;
    void Layout() override;
    void FocusNext(UIControl* control) override;
    void RegisterFocusable(UIControl* control) override;
    Platform::Window* GetWnd() override { return this; }
    Platform::Window* GetPanelWnd() override { return this; }
    void Enable(bool) override {}
    bool IsEnabled() override { return true; }
    void OnButton(int32_t) override {}

protected:
    // Enables or disables the row of that id, when the panel has it.
    void EnableRow(int32_t rowId, bool enable);
    // The document the panel's rules read (null without one).
    static Scene* GetScene();

    void OnSize(Platform::Size size) override;
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas& canvas) override;
    void OnLButtonDown(const Platform::MouseEvent&) override {}
    void OnLButtonDoubleClick(const Platform::MouseEvent&) override {}
    bool OnControlColour(Platform::ControlColour& request) override;

private:
    UIControl* CreateRow(const Prop& row);
    void BeginEdits();
    void EndEdits();

    Platform::Rect layoutRect;
    Platform::Rect rowRect;
    UIGroup* currentSection = nullptr;
    // A plain section for rows that come before any section of their own.
    std::unique_ptr<UIGroup> implicitSection;
    Props* rows = nullptr;
    std::unique_ptr<Props> ownedRows;
    std::vector<Object*> objects;
    std::vector<Handle> objectHandles;
    bool toolPanel = true;
    std::unique_ptr<PropertyChangeCommand> pending;
    bool creating = true;
    // Set from the destructor on: nothing that the dying windows report is applied.
    bool closing = false;
    int32_t classId = 0;
    bool editBegun = false;
    // The objects that had BeginEdit for the drag in progress.
    std::vector<Handle> editedObjects;
    std::vector<UIControl*> focusList;
    int32_t contentHeight = 0;
};
