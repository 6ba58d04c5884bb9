// The property panel's demonstration window and what it stands on.
#include "PanelDemo.h"

#include "core/App.h"
#include "core/ClassInfo.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "document/DocumentClasses.h"
#include "document/PanelFactory.h"
#include "document/Scene.h"
#include "document/SceneServices.h"
#include "platform/resource/ResourceStore.h"
#include "platform/system/Clock.h"
#include "platform/system/FileSystem.h"
#include "platform/window/Canvas.h"
#include "ui/ClassPanels.h"
#include "ui/InterfaceText.h"
#include "ui/MovieDoneDlg.h"
#include "ui/PanelClasses.h"
#include "ui/ProgressDlg.h"
#include "ui/PromptDlg.h"
#include "ui/ShowHideDlg.h"
#include "ui/TextDlg.h"
#include "ui/UIGroups.h"

#include <algorithm>

namespace PanelDemo {

namespace {

// Nothing below refers to this object by name. DemoWindow::Create casts what App::CreateControl
// returns for ClassIds::Pond straight to DemoPond, so the class information behind that id has to
// be the one for DemoPond.
ClassInfoOf<DemoPond> s_pondInfo;

constexpr int Gap = 8;
// The scroll bar gets a strip of its own beside the panel, so a panel keeps its full width whether
// or not the bar is shown.
constexpr int ColumnWidth = PropDlg::Width + PanelColumn::ScrollBarWidth;
constexpr int ButtonHeight = 22;
constexpr uint32_t Lawn = 0x5E8A48;

// The sixteen row types: the pond's own rows cover fifteen, the fountain's table adds the rest.
std::vector<Prop> PondRows() {
    // The ids are what other code holds on to: DemoWindow::Create overrides row 7 and collapses
    // group 3, and the values map is keyed by them. Keep them unique within the list.
    return {
        Prop(0, "Edit Pond", PropType::PropTitle),
        Prop(1, "Shape", PropType::PropGroup, "1"),
        Prop(6, "Edit points", PropType::PropToggle),
        MakeFloatProp(7, UnitKind::Length, 18.0f, 0, 0.0f, 120.0f, "Depth"),
        MakeFloatProp(8, UnitKind::Angle, 10.0f, 0, 0.0f, 60.0f, "Bank slope"),
        MakeChoiceProp(13, 1, "Rock edge", PropType::PropCheckbox),
        Prop(20, "Smooth", PropType::PropButton),
        Prop(21, "Reset", PropType::PropButton, "1"),
        Prop(2, "Water", PropType::PropGroup, "1"),
        MakeIntProp(22, 0, PropType::PropChoice, "Water,Clear,Green,Murky"),
        MakeColorProp(23, 0xFF3C8CB4u, PropType::PropColor, "Tint"),
        MakeIntRangeProp(24, 40, 0, 100, "Ripples"),
        MakeChoiceProp(25, 1, "Fish", PropType::PropRadio),
        Prop(3, "Planting", PropType::PropGroup, "1"),
        Prop(26, "data\\terrain\\lawn.jpg", PropType::PropTexture, "Liner", "data\\terrain\\"),
        Prop(27, "data\\skybox\\skybox.qvm", PropType::PropModel, "Edge plant", "data\\"),
        Prop(4, "Notes", PropType::PropGroup),
        Prop(29, "Koi pond", PropType::PropString, "Name"),
        Prop(30, "96 sq ft", PropType::PropStatic, "Area"),
        Prop(31, "Fed twice a day.\nNet in autumn.", PropType::PropText),
        Prop(32, "", PropType::PropCamera),
    };
}

void FountainTable(Props& table) {
    // The temporary vector lives until the loop ends, and each row is copied out of it before it
    // is added. PropStyle in row 9 is the one type that the pond's rows lack.
    for (Prop row : std::vector<Prop>{
             Prop(0, "Add Fountain", PropType::PropTitle),
             Prop(1, "Placement", PropType::PropGroup, "1"),
             MakeChoiceProp(5, 1, "Align to ground", PropType::PropCheckbox),
             MakeFloatProp(10, UnitKind::Angle, 0.0f, 0, -45.0f, 45.0f, "Tilt X"),
             MakeFloatProp(12, UnitKind::Angle, 0.0f, 0, -45.0f, 45.0f, "Tilt Z"),
             MakeFloatProp(11, UnitKind::Angle, 90.0f, 0, 0.0f, 360.0f, "Turn"),
             Prop(2, "Spray", PropType::PropGroup, "1"),
             Prop(9, "data\\default\\default.sty", PropType::PropStyle, "Style", "data\\"),
             MakeIntProp(14, 1, PropType::PropChoice, "Height,Low,Medium,High"),
             MakeFloatProp(15, UnitKind::Seconds, 2.5f, 1, 0.5f, 10.0f, "Cycle"),
         }) {
        table.Add(row);
    }
}

// Overrides nothing, so the scene gets whatever SceneServices itself does for each service.
class DemoServices : public SceneServices {};

} // namespace

// ---- DemoPond ----

DemoPond::DemoPond(int32_t index, uint32_t magic) : Object(index, magic) {}

// Builds the default rows afresh on each call and lays the stored texts over them by id. The map
// holds just what was set: with values[7] at "24.000000", row 7 reports that instead of its
// default of 18, and the other rows keep theirs.
void DemoPond::GetProps(Props& list) {
    for (Prop row : PondRows()) {
        if (auto it = values.find(row.id); it != values.end()) {
            row.value = it->second;
        }
        list.Add(row);
    }
}

// Goes through GetProps rather than the map, so a row that was never set still answers with its
// default text. The blob is left untouched.
void DemoPond::GetPropText(int32_t id, std::string& text, Blob*) {
    Props rows;
    GetProps(rows);
    text = rows.GetString(id, "");
}

// ---- Environment ----

Environment::Environment(const std::string& buildFolder) {
    DataFileSystem::Options options;
    options.installFolder = buildFolder;
    // The file system is given the build folder before InstallFolder() is asked for the resource
    // path on the next line.
    files = std::make_unique<DataFileSystem>(options);
    Platform::GetResources().LoadFolder(Platform::HostPath(InstallFolder()) + "/data/resources");
    if (!Platform::InitWindowing()) {
        // Without a window system the constructor still completes, with ready false and the skin,
        // font, services and scene null. The destructor therefore runs as well and has to cope
        // with the missing scene; callers must ask IsReady() first.
        return;
    }
    skin = std::make_unique<UISkin>();
    font = Platform::Font::Create("MS Shell Dlg", 8);
    // The font is handed over as a plain pointer while this object keeps ownership, which is why
    // the destructor clears it before it releases the font.
    SetInterfaceFont(font.get());
    App& app = App::Get();
    // The App object is shared by the whole process, so its state is set up again for each
    // Environment, for instance one per test.
    app.SetShuttingDown(false);
    // The backend has to be in place before CreateSettings runs.
    app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    app.CreateSettings(nullptr);
    // Both registrations come before the first CreateControl call, which picks the class by its
    // id.
    RegisterDocumentClasses();
    RegisterPanelClasses();
    services = std::make_unique<DemoServices>();
    scene = static_cast<Scene*>(app.CreateControl(ClassIds::Scene));
    scene->SetServices(services.get());
    scene->InstallServices();
    ready = scene != nullptr && font != nullptr;
}

// Takes things down in the reverse order of use: the undo list while the scene still exists, then
// the scene and its pending deletes, then the settings, and the skin and file system last. The
// services are not released here; as a member they go after this body, so they outlive the scene
// that points to them.
Environment::~Environment() {
    App& app = App::Get();
    app.ClearUndo();
    if (scene != nullptr) {
        app.DestroyControl(scene);
    }
    app.FlushDeletes();
    app.DeleteSettings();
    app.SetSettingsBackend(nullptr);
    SetInterfaceFont(nullptr);
    font.reset();
    skin.reset();
    files.reset();
}

// ---- DemoWindow ----

DemoWindow::DemoWindow() { FountainTable(toolTable); }

// The host and the skin's main window are plain pointers to this window, so they are cleared
// first. The skin belongs to the Environment, so the window must be destroyed before it.
DemoWindow::~DemoWindow() {
    SetUIHost(nullptr);
    if (UISkin* skin = UISkin::Get()) {
        skin->SetMainWindow(nullptr);
    }
    // The columns let go of their panels before the panels are deleted, so neither column is left
    // with a dangling pointer.
    toolColumn->SetPanel(nullptr);
    objectColumn->SetPanel(nullptr);
    toolPanel.reset();
    objectPanel.reset();
    // The ponds are the scene's: they go with it.
    Destroy();
}

bool DemoWindow::Create(const Platform::Rect& screen, bool withCaption) {
    namespace Style = Platform::WindowStyle;
    const uint32_t style = (withCaption ? Style::Caption : Style::Popup) | Style::Visible;
    if (!CreateTopLevel(nullptr, screen, style, "Quillmere - panels")) {
        return false;
    }
    // The host and the skin's main window are set before any panel or button is created, so those
    // find them in place.
    SetUIHost(this);
    if (UISkin* skin = UISkin::Get()) {
        skin->SetMainWindow(this);
    }
    Scene* scene = Scene::Get();
    for (int i = 0; i < 2; ++i) {
        auto* pond = static_cast<DemoPond*>(App::Get().CreateControl(ClassIds::Pond));
        if (scene != nullptr) {
            scene->AddObject(pond, true);
        }
        pond->SetSelected(true);
        objects.push_back(pond);
    }
    // The two ponds disagree on their depth: the row shows no value until the user sets one.
    static_cast<DemoPond*>(objects[1])->values[7] = "24.000000";

    toolColumn = std::make_unique<PanelColumn>();
    objectColumn = std::make_unique<PanelColumn>();
    toolColumn->Create(*this);
    objectColumn->Create(*this);
    // The panel gets a pointer to the member table, which is declared before the panels and so
    // outlives them.
    toolPanel.reset(CreateToolPanel(ClassIds::Fountain, &toolTable));
    // One panel edits both ponds. It is made after the depth override above, so it meets 18 in the
    // first pond and 24 in the second.
    objectPanel.reset(objects.front()->CreatePropDlg(objects));
    toolPanel->Create(*toolColumn);
    objectPanel->Create(*objectColumn);
    toolColumn->SetPanel(toolPanel.get());
    objectColumn->SetPanel(objectPanel.get());
    // Shown without activation, so neither panel takes the activation from the window.
    toolPanel->Show(Platform::ShowMode::ShowNoActivate);
    objectPanel->Show(Platform::ShowMode::ShowNoActivate);
    if (auto* planting = dynamic_cast<UIGroup*>(objectPanel->FindControl(3))) {
        planting->SetExpanded(false);
    }
    const std::vector<std::string>& names = GetDialogNames();
    // Runs parallel to GetDialogNames(): same order, same length. Button i has id 100 + i, so
    // "Progress" at index 4 has id 104 and OnCommand opens names[4], "progress". A new dialog
    // needs an entry in both lists and a branch in Open.
    static const char* const s_captions[] = {"OK",       "Yes / No",  "OK / Cancel", "Yes / No / Cancel",
                                             "Progress", "Show/hide", "Edit text",   "Movie done"};
    for (size_t i = 0; i < names.size(); ++i) {
        auto button = std::make_unique<SkinButton>();
        button->Create(*this, {0, 0, 96, ButtonHeight}, int32_t(100 + i), s_captions[i]);
        buttons.push_back(std::move(button));
    }
    // The buttons were created at a placeholder position and the columns with none, so everything
    // is placed here once it exists.
    LayoutColumns();
    return true;
}

// Works inwards from the right and bottom edges. In a client area 640 high the columns end at 594,
// their frames at 602, and the buttons run from 610 to 632. The 24 pixels between the columns hold
// two frames of 8 with 8 free between them.
void DemoWindow::LayoutColumns() {
    const Platform::Rect client = GetClientRect();
    const int bottom = client.bottom - ButtonHeight - 3 * Gap;
    objectRect = {client.right - ColumnWidth - 2 * Gap, 2 * Gap, client.right - 2 * Gap, bottom};
    toolRect = {objectRect.left - 3 * Gap - ColumnWidth, 2 * Gap, objectRect.left - 3 * Gap, bottom};
    // A size message can arrive before Create has made the columns. Both are allocated together
    // before either is created, so testing one is enough.
    if (toolColumn) {
        toolColumn->Move(toolRect);
        objectColumn->Move(objectRect);
    }
    int x = 2 * Gap;
    for (auto& button : buttons) {
        button->Move({x, client.bottom - ButtonHeight - Gap, x + 96, client.bottom - Gap});
        x += 96 + Gap;
    }
    // OnPaint draws the frames from the rectangles set here, so the old picture is stale after
    // each layout.
    Invalidate();
}

void DemoWindow::OnSize(Platform::Size) { LayoutColumns(); }

// Paints the whole client area itself, since OnEraseBackground reports the erasing as done. The
// skin calls are given screen positions: the window's origin for the background, and that origin
// plus the frame's corner for each frame.
void DemoWindow::OnPaint(Platform::Canvas& canvas) {
    const Platform::Rect client = GetClientRect();
    const UISkin* skin = UISkin::Get();
    if (skin == nullptr) {
        return;
    }
    const Platform::Point origin = ClientToScreen(Platform::Point{});
    skin->FillBackground(canvas, client, origin);
    // The view is what the two columns leave over on the left, so a narrow window can make it
    // empty or turn it inside out. At width 0 it still grows to a frame 16 wide, which is drawn,
    // while the lawn is skipped by the test below.
    const Platform::Rect view{2 * Gap, 2 * Gap, toolRect.left - 3 * Gap, toolRect.bottom};
    for (const Platform::Rect& inner : {view, toolRect, objectRect}) {
        const Platform::Rect outer = inner.Inflate(Gap, Gap);
        if (!outer.IsEmpty()) {
            skin->DrawPanelFrame(canvas, outer, origin + outer.TopLeft(), FrameKind::Whole);
        }
    }
    if (!view.IsEmpty()) {
        canvas.FillSolid(view, Lawn);
    }
}

bool DemoWindow::OnCommand(int32_t id, int32_t code, Platform::WindowId) {
    const std::vector<std::string>& names = GetDialogNames();
    // Only the ids handed out in Create pass, 100 to 107 for the eight names. The lower bound is
    // tested before the subtraction is turned into an unsigned index.
    if (code == Platform::Notify::Clicked && id >= 100 && size_t(id - 100) < names.size()) {
        Open(names[size_t(id - 100)]);
        return true;
    }
    return false;
}

int32_t DemoWindow::GetClassImage(int32_t classId) {
    // The pictures of the pond's and the fountain's Add tools.
    switch (classId) {
    case ClassIds::Pond:
        return 29;
    case ClassIds::Fountain:
        return 41;
    default:
        return -1;
    }
}

const std::vector<std::string>& DemoWindow::GetDialogNames() {
    static const std::vector<std::string> s_names{"prompt0",  "prompt24", "prompt31", "prompt3",
                                                  "progress", "showhide", "text",     "movie"};
    return s_names;
}

// A name that matches no branch opens nothing and returns 0. The demonstration program passes its
// argument straight in, so a misspelt name is silently ignored.
int DemoWindow::Open(const std::string& what) {
    if (what == "prompt0") {
        return PromptDlg(this, 3514, nullptr, 0).RunModal();
    }
    if (what == "prompt24") {
        return PromptDlg(this, 3512, nullptr, PromptFlags::YesNo | PromptFlags::IconQuestion).RunModal();
    }
    if (what == "prompt31") {
        return PromptDlg(this,
                         "The walkthrough builds the shadows and the lighting of the garden first. This can "
                         "take a minute on a large garden.",
                         PromptFlags::OkCancel | PromptFlags::IconWarning)
            .RunModal();
    }
    if (what == "prompt3") {
        return PromptDlg(this, 3501, nullptr, PromptFlags::YesNoCancel).RunModal();
    }
    if (what == "progress") {
        ProgressDlg progress;
        bool cancelled = false;
        // The window keeps the address of the flag, so the flag must live as long as the loop. It
        // can turn true during PumpMessages, which is why messages are handled at each step.
        progress.Start("Calculating shadows & lighting...", &cancelled);
        progress.SetRange(400);
        // This loop stands in for RunModal. It makes 401 steps of 25 ms, so the bar takes at least
        // ten seconds to fill.
        for (int step = 0; step <= 400 && !cancelled; ++step) {
            progress.SetPos(step);
            if (!PumpMessages()) {
                break;
            }
            Platform::SleepMs(25);
        }
        // Reaching the end and leaving because PumpMessages returned false both give Ok; only the
        // flag gives Cancel.
        return cancelled ? PromptResult::Cancel : PromptResult::Ok;
    }
    if (what == "showhide") {
        return ShowHideDlg(this).RunModal();
    }
    if (what == "text") {
        return TextDlg(this, "Fed twice a day.\nNet in autumn, before the leaves fall.\nWater lilies: three pots.")
            .RunModal();
    }
    if (what == "movie") {
        return MovieDoneDlg(this, "/home/gardener/Movies/koi pond.avi").RunModal();
    }
    return 0;
}

} // namespace PanelDemo
