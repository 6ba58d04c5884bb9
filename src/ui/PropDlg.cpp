// The property panel: its rows, the merge of the selected objects' rows, the layout of its sections,
// the edits that end in OnControl, the property-change command they make and the focus order.
#include "ui/PropDlg.h"

#include "core/App.h"
#include "core/TextFormat.h"
#include "document/Object.h"
#include "document/Scene.h"
#include "document/SceneHost.h"
#include "platform/ResourceIds.h"
#include "ui/ColorSwatch.h"
#include "ui/InterfaceText.h"
#include "ui/PanelColumn.h"
#include "ui/PropertyChangeCommand.h"
#include "ui/SkinControlsLocal.h"
#include "ui/UIArtGroups.h"
#include "ui/UIFloatGroup.h"
#include "ui/UIGroups.h"
#include "ui/UIPanelLocal.h"
#include "ui/UIValueRows.h"

namespace {

constexpr int SectionLeft = 3;
constexpr int SectionGap = 6;

} // namespace

PropDlg::PropDlg() : UIControl(nullptr, 1) { ownsChildren = true; }

// The table is read and written in place while the panel lives, so it must outlive the panel.
PropDlg::PropDlg(Props* toolRows, int32_t objectClassId)
    : UIControl(nullptr, 1), rows(toolRows), classId(objectClassId) {
    ownsChildren = true;
}

// objectHandles is built from objects after the move, which works because the class declares
// objects first and so initialises it first. The panel's later work on the objects goes through
// the handles.
PropDlg::PropDlg(std::vector<Object*> selected)
    : UIControl(nullptr, 1), objects(std::move(selected)), objectHandles(HandlesOf(objects)), toolPanel(false) {
    ownsChildren = true;
    if (!objects.empty() && objects.front() != nullptr) {
        classId = objects.front()->GetClassId();
    }
}

// The pending edit is completed while the rows still exist; only then does closing make OnControl
// ignore whatever the dying controls report.
PropDlg::~PropDlg() {
    FinishPendingEdit();
    closing = true;
    // Later rows first: the rows inside a section go before it.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        delete *it;
    }
    // Both lists still hold the deleted pointers, so they are emptied before the window goes. The
    // implicit section is not among the children and goes on its own, after the rows inside it.
    children.clear();
    focusList.clear();
    implicitSection.reset();
    Destroy();
}

// Multiplying first keeps the precision of the integer division: a character height of 13 gives
// 13000 / 8 = 1625.
int32_t PropDlg::GetPanelHeight() { return UIPanelLocal::CharHeight() * 1000 / 8; }

Scene* PropDlg::GetScene() { return Scene::Get(); }

std::vector<Object*> PropDlg::GetLiveObjects() const { return ResolveObjects(objectHandles); }

bool PropDlg::Create(Platform::Window& parent) {
    if (!toolPanel) {
        ownedRows = std::make_unique<Props>();
        rows = ownedRows.get();
        MergeProps();
    }
    const int32_t height = GetPanelHeight();
    if (!CreateChild(parent, {0, 0, Width, height}, ChildId, 0)) {
        App::Get().FatalError("Error creating property dlg");
        return false;
    }
    layoutRect = {SectionLeft, 5, Width - SectionLeft, height};
    // Rows sit inside their section's frame, clear of its right edge.
    rowRect = {SectionLeft, 5, Width - 3 * SectionLeft, height};
    currentSection = nullptr;
    if (rows != nullptr) {
        for (const Prop& row : *rows) {
            AddChild(CreateRow(row));
        }
    }
    currentSection = nullptr;
    // Until here OnControl ignored anything the new controls reported while they were being made,
    // so building the panel changes no object.
    creating = false;
    Layout();
    return true;
}

// Title and section hang directly from the panel and are returned early. A section becomes
// currentSection, so the rows after it go into it until the next section comes.
UIControl* PropDlg::CreateRow(const Prop& row) {
    const int32_t type = int32_t(row.type);
    if (type == int32_t(PropType::PropTitle)) {
        return new UITitleGroup(this, row.id, {0, 0, Width, GetPanelHeight()}, row.value, classId);
    }
    if (type == int32_t(PropType::PropGroup)) {
        auto* section = new UIGroup(this, row.id, layoutRect, row.value, !row.params.empty());
        currentSection = section;
        return section;
    }
    if (type < 0 || type > int32_t(PropType::PropRadio)) {
        App::Get().FatalError("Invalid property type %d", type);
        return nullptr;
    }
    if (currentSection == nullptr) {
        // A row with no section above it gets a plain section of its own, so that it is still laid
        // out and reachable.
        App::Get().Log("PropDlg::CreateRow: row %d of class %d comes before any section", row.id, classId);
        // Made once and kept out of children, so that child i still shows row i.
        if (!implicitSection) {
            implicitSection = std::make_unique<UIGroup>(this, 0, layoutRect, std::string(), false);
        }
        currentSection = implicitSection.get();
    }
    UIGroup* section = currentSection;
    UIControl* control = nullptr;
    switch (row.type) {
    case PropType::PropStatic:
        control = new UIStaticGroup(section, row.id, rowRect, row.value, row.params);
        break;
    case PropType::PropString:
        control = new UIStringGroup(section, row.id, rowRect, row.value, row.params);
        break;
    case PropType::PropFloat: {
        const FloatParams p = ParseFloatParams(row);
        control = new UIFloatGroup(section, row.id, rowRect, row.value, p.hardMin, p.hardMax, p.sliderMin, p.sliderMax,
                                   p.precision, p.label, p.unit);
        break;
    }
    case PropType::PropTexture:
        control = new UITextureGroup(section, row.id, rowRect, row.value, row.params, row.extra);
        break;
    case PropType::PropModel:
        control = new UIModelGroup(section, row.id, rowRect, row.value, row.params, row.extra);
        break;
    case PropType::PropStyle:
        control = new UIStyleGroup(section, row.id, rowRect, row.value, row.params, row.extra);
        break;
    case PropType::PropButton:
        control = new UIButtonGroup(section, row.id, rowRect, row.value, EqualNoCase(row.params, "1"));
        break;
    case PropType::PropToggle:
        control = new UIToggleGroup(section, row.id, rowRect, 0, row.value);
        break;
    case PropType::PropCheckbox:
        control = new UICheckbox(section, row.id, rowRect, row.value, row.params);
        break;
    case PropType::PropChoice: {
        std::string label;
        std::vector<std::string> options;
        ParseChoiceParams(row, label, options);
        control = new UIListboxGroup(section, row.id, rowRect, row.value, label, options);
        break;
    }
    case PropType::PropColor:
        control = new UIColorGroup(section, row.id, rowRect, ParseColorText(row.value), row.params);
        break;
    case PropType::PropCamera:
        control = new UICameraGroup(section, row.id, rowRect);
        break;
    case PropType::PropText:
        control = new UITextGroup(section, row.id, rowRect, row.value);
        break;
    case PropType::PropRadio:
        control = new UIRadioGroup(section, row.id, rowRect, row.value, row.params);
        break;
    default:
        break;
    }
    // The row is now in its section, through which Layout reaches it. Create also puts the
    // returned control among the panel's children, where it is found, refreshed and deleted.
    section->AddChild(control);
    return control;
}

void PropDlg::MergeProps() {
    if (ownedRows) {
        const std::vector<Object*> live = GetLiveObjects();
        ::MergeProps(live, *ownedRows);
    }
}

// The old drag is completed first, while the pending command and the begun edits still match the
// old objects. The controls are kept, not made again, which is why the new objects must be of the
// same class.
void PropDlg::SetObjects(std::vector<Object*> selected) {
    FinishPendingEdit();
    objects = std::move(selected);
    objectHandles = HandlesOf(objects);
    MergeProps();
    Refresh();
}

UIControl* PropDlg::FindControl(int32_t rowId) {
    for (UIControl* child : children) {
        if (child != nullptr && child->GetRowId() == rowId) {
            return child;
        }
    }
    return nullptr;
}

void PropDlg::EnableRow(int32_t rowId, bool enable) {
    if (UIControl* control = FindControl(rowId)) {
        control->Enable(enable);
    }
}

void PropDlg::Refresh() {
    if (children.empty() || rows == nullptr || rows->IsEmpty()) {
        return;
    }
    // The shorter of the two counts, as a new merge may leave a number of rows other than the
    // controls were made for.
    const size_t count = std::min(children.size(), size_t(rows->GetCount()));
    for (size_t i = 0; i < count; ++i) {
        const Prop& row = (*rows)[int32_t(i)];
        UIControl* child = children[i];
        if (child == nullptr) {
            continue;
        }
        child->SetValue(row.value, true, false);
        if (row.type == PropType::PropChoice) {
            if (auto* list = dynamic_cast<UIListboxGroup*>(child)) {
                std::string label;
                std::vector<std::string> options;
                ParseChoiceParams(row, label, options);
                list->SetOptions(options);
            }
        }
    }
    if (SceneHost* host = GetSceneHost()) {
        host->SetRedraw();
    }
}

// Keeps its own copy of the handles, so that EndEdits closes the objects begun here whatever the
// selection is by then; one that died meanwhile is left out.
void PropDlg::BeginEdits() {
    editedObjects = objectHandles;
    for (Object* object : GetLiveObjects()) {
        object->BeginEdit(EditKind::Property);
    }
    editBegun = true;
}

void PropDlg::EndEdits() {
    if (!editBegun) {
        return;
    }
    // The flag and the list are cleared before the calls, so a call back into EndEdits finds
    // nothing left to end.
    editBegun = false;
    const std::vector<Object*> edited = ResolveObjects(editedObjects);
    editedObjects.clear();
    for (Object* object : edited) {
        object->EndEdit();
    }
}

void PropDlg::FinishPendingEdit() {
    if (pending) {
        // Taken out of pending first, so the panel is no longer busy during the push and a nested
        // call cannot push it twice. At shutdown, or with no object alive, the command is dropped,
        // but EndEdits still runs.
        std::unique_ptr<PropertyChangeCommand> command = std::move(pending);
        // The change the objects show is kept as one undo step, so that the document is marked
        // modified and nothing of it is lost.
        if (!App::Get().IsShuttingDown() && command->HasLiveObjects()) {
            App::Get().PushCommand(std::move(command));
        }
    }
    EndEdits();
}

// In a tool panel a change ends with the new value in the table. In an object panel a drag from 1
// to 3 runs so: the first step begins the edits and makes the command, each step applies its value
// with Do, and the final change pushes that one command and ends the edits.
void PropDlg::OnControl(int32_t rowId, const std::string& text, bool final) {
    if (creating || closing || IsEmpty()) {
        return;
    }
    int32_t position = rows->Find(rowId);
    if (position < 0) {
        return;
    }
    if (pending && pending->GetPropId() != rowId) {
        // A change of another row while a drag is pending: the drag's change is completed first, and
        // this one is handled as a change of its own.
        App::Get().Log("PropDlg::OnControl: property %d changed while a change of property %d was "
                       "pending; the pending change was completed first",
                       rowId, pending->GetPropId());
        FinishPendingEdit();
    }
    Prop& row = (*rows)[position];
    // An unchanged value is dropped just when nothing is pending. The final change of a drag may
    // repeat the last step's text, and must still get through to push the command.
    if (EqualNoCase(row.value, text) && !pending) {
        return;
    }
    row.value = text;
    if (!toolPanel) {
        // A typed value is final at once, so it makes no BeginEdit, and the EndEdits below returns
        // without doing anything.
        if (!final && !editBegun) {
            BeginEdits();
        }
        if (!pending) {
            // Made once per drag, before its first step is applied, so that the values it keeps
            // are those from before the drag.
            pending = std::make_unique<PropertyChangeCommand>(GetLiveObjects(), rowId, StringId::PropertyChange);
        }
        pending->SetNewText(text);
        if (!final) {
            pending->Do();
        } else {
            App::Get().PushCommand(std::move(pending));
            EndEdits();
        }
    }
    Refresh();
}

// Stacks the sections from the top: starting at 6, sections 100 and 50 high go to 6 and 112, and
// the content ends at 168, the gap after the last included.
void PropDlg::Layout() {
    int y = SectionGap;
    // A first child that is no section, such as the title, keeps its place, and the sections start
    // below it.
    if (!children.empty() && children.front() != nullptr && !children.front()->IsSection()) {
        y = children.front()->GetWnd()->GetRectInParent().bottom + SectionGap;
    }
    auto place = [&](UIControl& section) {
        section.Layout();
        Platform::Window* window = section.GetWnd();
        const Platform::Rect r = window->GetRectInParent();
        if (r.left != SectionLeft || r.top != y) {
            window->Move(Platform::Rect::FromSize({SectionLeft, y}, r.GetSize()));
        }
        y += window->GetClientRect().Height() + SectionGap;
    };
    if (implicitSection) {
        place(*implicitSection);
    }
    for (UIControl* child : children) {
        if (child != nullptr && child->IsSection()) {
            place(*child);
        }
    }
    contentHeight = children.empty() ? 0 : y;
    if (IsCreated()) {
        Invalidate();
        if (Platform::Window* parent = GetParent()) {
            parent->Send(PanelLayoutMessage, contentHeight);
        }
    }
}

// Walks the registered controls as a ring: with 3 controls and the last one given, (2 + 1) % 3 = 0
// is tried first. At k = n it is back at the given control, so the loop ends even when none can
// take the focus. An unregistered control changes nothing.
void PropDlg::FocusNext(UIControl* control) {
    const auto found = std::find(focusList.begin(), focusList.end(), control);
    if (found == focusList.end()) {
        return;
    }
    const size_t i = size_t(found - focusList.begin());
    const size_t n = focusList.size();
    for (size_t k = 1; k <= n; ++k) {
        UIControl* candidate = focusList[(i + k) % n];
        Platform::Window* window = candidate->GetWnd();
        if (candidate->CanFocus() && window != nullptr && window->IsEnabled()) {
            candidate->SetFocus();
            // The column brings the focused row into view.
            if (Platform::Window* parent = GetParent()) {
                // Rows are nested in section windows, so the rectangle goes through screen
                // coordinates to become relative to the panel.
                const Platform::Rect r = ScreenToClient(window->GetWindowRect());
                parent->Send(PanelRevealMessage, r.top - 4, r.bottom + 4);
            }
            return;
        }
    }
}

// The order of registration is the order of the focus. A second entry would break the ring:
// FocusNext finds the first one, so the controls after the second would never be reached.
void PropDlg::RegisterFocusable(UIControl* control) {
    if (std::find(focusList.begin(), focusList.end(), control) == focusList.end()) {
        focusList.push_back(control);
    }
}

void PropDlg::OnSize(Platform::Size) { Layout(); }

void PropDlg::OnPaint(Platform::Canvas&) {
    // The panel's own surface shows only the background its erase drew.
}

// The panel's origin on the screen goes along, so that the background lines up with the window
// behind it.
bool PropDlg::OnEraseBackground(Platform::Canvas& canvas) {
    // The panel continues the main window's background, so that an empty panel reads as part of it.
    SkinControlsLocal::FillBackground(canvas, GetClientRect(), ClientToScreen(Platform::Point{}));
    return true;
}

// Without a skin or a canvas the request is left unanswered and its brush untouched.
bool PropDlg::OnControlColour(Platform::ControlColour& request) {
    const UISkin* skin = UISkin::Get();
    if (skin == nullptr || request.canvas == nullptr) {
        return false;
    }
    request.brush = skin->OnCtlColor(*request.canvas, Platform::Window::FromId(request.control), request.kind);
    return true;
}
