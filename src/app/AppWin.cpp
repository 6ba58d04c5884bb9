// The main window: creation of the menus, the View and its viewport, layout, the skinned background, the
// property panel, UpdateUI, activation, the sizing loop, closing and the stored placement.
#include "app/AppWin.h"

#include "app/AppMenus.h"
#include "app/ToolTable.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "core/StringTable.h"
#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/Scene.h"
#include "document/Tool.h"
#include "document/View.h"
#include "objects/ambient/RealtimeCamera.h"
#include "platform/desktop/Help.h"
#include "platform/font/Font.h"
#include "platform/ResourceIds.h"
#include "platform/system/Clock.h"
#include "platform/widgets/Accelerators.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/RecentFileList.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"
#include "render/backends/DeviceBackEnds.h"
#include "render/Device.h"
#include "ui/InterfaceText.h"
#include "ui/PanelColumn.h"
#include "ui/PropDlg.h"
#include "ui/RealtimeSettings.h"
#include "ui/SkinBitmap.h"
#include "ui/StatusBar.h"
#include "ui/TabBar.h"
#include "ui/ToolButtonBar.h"
#include "ui/UISkin.h"
#include "ui/WindowPlacement.h"

#include <csignal>

namespace {

// The constructor sets this pointer and the destructor clears it only while it still names the
// window being destroyed, so a window made later keeps its registration when an earlier one goes.
AppWin* s_mainWindow = nullptr;

// The view-mode tabs and the category tabs: their faces (normal, selected, hover).
constexpr int32_t ViewTabCount = 3;
// The order inside both face arrays is fixed: OnCreate and CreateBars pass the entries to TabBar
// by position, as normal, selected and hover.
constexpr int32_t ViewTabFaces[] = {SkinBitmapId::ViewTab, SkinBitmapId::ViewTabSelected, SkinBitmapId::ViewTabHover};
constexpr int32_t CategoryTabFaces[] = {SkinBitmapId::CategoryTab, SkinBitmapId::CategoryTabSelected,
                                        SkinBitmapId::CategoryTabHover};
// The tool buttons' faces and their mask, the icons and their mask.
constexpr int32_t ButtonImageIds[] = {SkinBitmapId::ToolButtonFaces, SkinBitmapId::ToolButtonMask,
                                      SkinBitmapId::ToolIcons, SkinBitmapId::ToolIconsMask};
// Leaving the full-screen walkthrough this soon after entering it is the desktop taking the activation
// back while the display mode changes, not the user switching away.
constexpr uint32_t FullscreenSettleMs = 3001;

} // namespace

// The device owner is held by reference and handed on to the Viewport in OnCreate, so the caller's
// unique_ptr must outlive this window. Apart from the recent-file list, the window's parts wait
// for CreateMenus and OnCreate.
AppWin::AppWin(std::unique_ptr<Device>& owner)
    : deviceOwner(owner), recentFiles(std::make_unique<Platform::RecentFileList>()) {
    s_mainWindow = this;
}

// Destroying the window here, rather than leaving it to the base class, matters: once this
// destructor has ended, a virtual call no longer reaches the handlers overridden in AppWin, and
// the teardown in OnDestroy could not run.
AppWin::~AppWin() {
    Destroy();
    if (s_mainWindow == this) {
        s_mainWindow = nullptr;
    }
}

AppWin* AppWin::Get() { return s_mainWindow; }

// The leading :: selects the free function. Without it the name would find this member again and
// the call would recurse without end; the same holds for GetToolCommand below.
int32_t AppWin::GetClassImage(int32_t objectClassId) const { return ::GetClassImage(objectClassId); }

int32_t AppWin::GetToolCommand(int32_t toolClassId) const { return ::GetToolCommand(toolClassId); }

// A window alone is not success: the result also asks for the View, which OnCreate makes. The
// window starts with the screen's rectangle, and ShowAtStoredPlacement later gives it its real
// place. A caption that cannot be loaded becomes an empty one.
bool AppWin::CreateFrame() {
    using namespace Platform::WindowStyle;
    const Platform::Rect screen = Platform::GetScreenRect();
    const char* caption = LoadString(StringId::ProductName);
    if (!CreateTopLevel(nullptr, screen, Caption | Resizable, caption != nullptr ? caption : "")) {
        return false;
    }
    SetMinimumSize({MinimumSize, MinimumSize});
    return view != nullptr;
}

// A menu or accelerator table that cannot be loaded is replaced by an empty one. UpdateMenuStates
// relies on this: it dereferences both menus without testing them.
void AppWin::CreateMenus() {
    mainMenu = Platform::Menu::Load(MenuId::Main);
    if (mainMenu == nullptr) {
        mainMenu = std::make_unique<Platform::Menu>();
    }
    contextMenu = Platform::Menu::Load(MenuId::Context);
    if (contextMenu == nullptr) {
        contextMenu = std::make_unique<Platform::Menu>();
    }
    recentFiles->Load();
    // The recent files go into the menu before the menu bar receives it, so the bar starts with
    // the complete menu.
    recentFiles->UpdateMenu(*mainMenu, CommandIds::FirstRecentFile);

    menuBar = std::make_unique<Platform::MenuBar>();
    // The height of 20 is only a starting value; Layout replaces it with the bar's own
    // GetBarHeight.
    menuBar->CreateChild(*this, {0, 0, GetClientRect().Width(), 20}, 0, Platform::WindowStyle::Visible);
    Platform::Theme::SetWindowFont(*menuBar, Platform::Theme::GetDialogFont());
    // The bar gets a bare pointer while mainMenu keeps the ownership. OnDestroy releases the bar
    // and leaves the menu alone, so the pointer stays valid for as long as the bar exists.
    menuBar->SetMenu(mainMenu.get());
    menuBar->SetListener(this);

    accelerators = Platform::AcceleratorTable::Load(AcceleratorsId::Main);
    if (accelerators == nullptr) {
        accelerators = std::make_unique<Platform::AcceleratorTable>();
    }
    // The accelerators are single keys and Ctrl combinations that an edit field needs for itself, so
    // they only act while the 3D view has the keyboard focus.
    accelerators->SetGate([this] {
        const Platform::Window* focus = Platform::Window::GetFocus();
        // The viewport is tested because the table is made before it and outlives it: CreateMenus
        // runs ahead of the viewport's creation in OnCreate, and OnDestroy resets the viewport but
        // not the accelerators. In both spans the gate is closed.
        return viewport != nullptr && focus != nullptr && (focus == viewport.get() || focus->IsDescendantOf(*viewport));
    });
    // The filter captures this window, so it must be removed before the window goes. OnDestroy
    // does that with the id kept here, where 0 stands for no filter.
    messageFilter =
        Platform::AddMessageFilter([this](const Platform::Message& message) { return PreTranslateMessage(message); });
}

// The four images come first because the tool bars take them by reference; OnDestroy releases them
// in the opposite order, bars before images. Each row of bars is placed from the rectangle of the
// row made before it, so the order of creation also counts.
void AppWin::CreateBars() {
    for (size_t i = 0; i < buttonImages.size(); ++i) {
        buttonImages[i] = std::make_unique<SkinBitmap>(ButtonImageIds[i], std::string(), 0);
    }
    statusBar = std::make_unique<StatusBar>();
    statusBar->Create(*this);
    categoryTabs = std::make_unique<TabBar>(*this, CommandIds::FirstCategory, CategoryCount, CategoryTabFaces[0],
                                            CategoryTabFaces[1], CategoryTabFaces[2], false);
    categoryTabs->Show(Platform::ShowMode::ShowNoActivate);
    // The category bars share one origin because they take turns in the same place: SelectCategory
    // shows the chosen one and hides the others.
    const Platform::Point barOrigin{0, categoryTabs->GetRectInParent().bottom + PanelGap};
    for (int32_t category = 0; category < CategoryCount; ++category) {
        std::vector<ToolButtonItem> items;
        // The :: is needed here too: the member of the same name returns a finished ToolButtonBar,
        // while the free function gives the cells from which one is built.
        for (const ToolBarCell& cell : ::GetCategoryBar(category)) {
            items.push_back({cell.commandId, cell.imageIndex});
        }
        categoryBars[static_cast<size_t>(category)] =
            std::make_unique<ToolButtonBar>(*this, items, *buttonImages[0], *buttonImages[1], *buttonImages[2],
                                            *buttonImages[3], ToolBarCellSize, false, barOrigin);
        categoryBars[static_cast<size_t>(category)]->Show(Platform::ShowMode::ShowNoActivate);
    }
    std::vector<ToolButtonItem> viewItems;
    for (const ToolBarCell& cell : ::GetViewBar()) {
        viewItems.push_back({cell.commandId, cell.imageIndex});
    }
    const Platform::Point viewOrigin{0, categoryBars[0]->GetRectInParent().bottom};
    viewBar = std::make_unique<ToolButtonBar>(*this, viewItems, *buttonImages[0], *buttonImages[1], *buttonImages[2],
                                              *buttonImages[3], ToolBarCellSize, true, viewOrigin);
    viewBar->Show(Platform::ShowMode::ShowNoActivate);
}

// An index outside 0 to CategoryCount - 1 gives null, and so does a valid one before CreateBars
// has run or after OnDestroy.
ToolButtonBar* AppWin::GetCategoryBar(int32_t index) const {
    return index >= 0 && index < CategoryCount ? categoryBars[static_cast<size_t>(index)].get() : nullptr;
}

// Builds the window's parts in order of dependence: the View before the viewport that is linked to
// it, and the panel column before the first SetPropertyPanel, which returns without effect when
// there is no column. A false result reports failure, and OnDestroy copes with the parts that were
// not made by then.
bool AppWin::OnCreate() {
    CreateMenus();
    viewTabs = std::make_unique<TabBar>(*this, CommandIds::TopDown, ViewTabCount, ViewTabFaces[0], ViewTabFaces[1],
                                        ViewTabFaces[2], true);
    viewTabs->Show(Platform::ShowMode::ShowNoActivate);
    // The View's engine part is made through the class registry, like every engine object; the viewport
    // it looks through is this window's child and makes the render device.
    view = static_cast<View*>(App::Get().CreateControl(ClassIds::View));
    if (view == nullptr) {
        App::Get().FatalError("Error creating view");
        return false;
    }
    // The 32 by 32 rectangle only gives the viewport a non-empty size to start with; Layout sets
    // the real one.
    viewport = std::make_unique<Viewport>(*this, Platform::Rect{0, 0, 32, 32}, GetDeviceBackEnds(), deviceOwner);
    viewport->SetMainWindowLink(this);
    view->SetWindow(&viewport->GetViewWindow());
    // The tab's command is TopDown plus the view mode, so mode 0 selects TopDown itself and mode 1
    // the command after it. UpdateUI and UpdateMenuStates use the same sum, so the command ids
    // must stay consecutive and in the order of the view modes.
    viewTabs->SelectTab(CommandIds::TopDown + view->GetViewMode());
    CreateBars();
    SelectCategory(CommandIds::FirstCategory);
    panelColumn = std::make_unique<PanelColumn>();
    if (!panelColumn->Create(*this)) {
        App::Get().FatalError("Error creating property dlg");
        return false;
    }
    // There is no panel yet, so the early return in SetPropertyPanel does not apply: an empty
    // panel is made and the first full Layout runs. That is why this call comes last.
    SetPropertyPanel(nullptr);
    return true;
}

// Takes the parts down so that nothing keeps a pointer to something already freed: the column lets
// go of the panel before the panel is deleted, the View loses its window before the viewport that
// supplies it, and the bars go before their images. The null tests allow for a creation that
// stopped halfway.
void AppWin::OnDestroy() {
    if (messageFilter != 0) {
        Platform::RemoveMessageFilter(messageFilter);
        messageFilter = 0;
    }
    if (panelColumn != nullptr) {
        panelColumn->SetPanel(nullptr);
    }
    propertyPanel.reset();
    panelColumn.reset();
    if (view != nullptr) {
        // The View is only detached here, not deleted.
        view->SetWindow(nullptr);
    }
    viewport.reset();
    statusBar.reset();
    categoryTabs.reset();
    for (std::unique_ptr<ToolButtonBar>& bar : categoryBars) {
        bar.reset();
    }
    viewBar.reset();
    viewTabs.reset();
    for (std::unique_ptr<SkinBitmap>& image : buttonImages) {
        image.reset();
    }
    menuBar.reset();
}

// Without a stored placement the record stays empty and the window opens maximised, as on a first
// start. The final Update paints the window now instead of waiting for the message loop.
void AppWin::ShowAtStoredPlacement() {
    std::vector<uint8_t> bytes;
    std::optional<WindowPlacementRecord> record;
    if (App::Get().GetSettingsBackend().GetBinary(SettingsScope::User, UserSettingsKey, WindowPlacementValue, bytes)) {
        record = ReadWindowPlacement(bytes);
    }
    if (record) {
        ApplyWindowPlacement(*this, *record);
    } else {
        Show(Platform::ShowMode::Maximize);
    }
    Update();
}

// Shares out the client area by cutting strips off r, the space still free, so the order of the
// steps decides who gets the corners. In a client area 600 high, a menu bar of 20 moves r.top to
// 20 and a status bar of 32 moves r.bottom to 568; the tool rows, the panel column, the view bar
// and the view tabs follow, and the view gets the rest. Hidden windows take no space.
void AppWin::Layout() {
    bool moved = false;
    auto place = [&moved](Platform::Window& window, const Platform::Rect& rect) {
        // A window already in its place is not moved, and moved stays false. A Layout that changes
        // nothing, such as one after a mere change of selection, therefore causes no repaint of
        // the background.
        if (window.GetRectInParent() != rect) {
            window.Move(rect);
            moved = true;
        }
    };
    // A window's own visibility: the main window itself is still hidden while it is being made.
    auto shown = [](const auto& window) {
        return window != nullptr && (window->GetStyle() & Platform::WindowStyle::Visible) != 0;
    };
    Platform::Rect r = GetClientRect();
    if (shown(menuBar)) {
        place(*menuBar, {r.left, r.top, r.right, r.top + menuBar->GetBarHeight()});
        r.top += menuBar->GetBarHeight();
    }
    if (shown(statusBar)) {
        // Two lines of the interface font; the dialog font's height stands in before it is set.
        Platform::Font* font = GetInterfaceFont();
        const int height = 2 * (font != nullptr ? Platform::FontCharHeight(*font) : Platform::DialogUnits().baseY);
        place(*statusBar, {r.left, r.bottom - height, r.right, r.bottom});
        r.bottom -= height;
    }
    r.bottom -= PanelGap;
    // The band is emptied first so that PaintBackground draws no strip when the tabs are hidden.
    // Otherwise it grows in two steps: the tab row here below, then the bar row once its height is
    // known.
    categoryBand = {};
    if (shown(categoryTabs)) {
        const int tabHeight = categoryTabs->GetHeight();
        place(*categoryTabs, {r.left, r.top, r.right, r.top + tabHeight});
        categoryBand = {0, r.top, r.right, r.top + tabHeight};
        r.top += tabHeight + PanelGap;
        // The first bar's height serves the whole row, so the view does not jump when the category
        // changes. Hidden bars are placed as well, which lets SelectCategory switch by showing and
        // hiding alone.
        const int barHeight = categoryBars[0] != nullptr ? categoryBars[0]->GetClientRect().Height() : 0;
        for (std::unique_ptr<ToolButtonBar>& bar : categoryBars) {
            if (bar != nullptr) {
                place(*bar, {0, r.top, r.right, r.top + barHeight});
            }
        }
        r.top += barHeight;
        categoryBand.bottom = r.top;
    }
    const int viewTabHeight = shown(viewTabs) ? viewTabs->GetRectInParent().Height() : 0;
    if (propertyPanel != nullptr && propertyPanel->IsCreated()) {
        // The gaps lie inside the column's strip. With r.right at 1000, a PanelColumnWidth of 250
        // and a PanelGap of 4, the panel would span 754 to 996, and the space left for the view
        // would end at 750.
        Platform::Rect column{r.right - PanelColumnWidth + PanelGap, r.top + PanelGap, r.right - PanelGap,
                              r.bottom - viewTabHeight + PanelGap - PanelGap};
        // In a very low window the strips above and below can overlap; the column then shrinks to
        // no height instead of turning upside down. The view's rectangle gets the same treatment
        // below, in both directions.
        if (column.bottom < column.top) {
            column.bottom = column.top;
        }
        panelRect = column;
        place(*panelColumn, column);
        panelColumn->Show(Platform::ShowMode::ShowNoActivate);
        propertyPanel->Show(Platform::ShowMode::ShowNoActivate);
        r.right -= PanelColumnWidth;
    } else {
        // An empty panelRect tells PaintBackground to draw no frame for the panel, and the view
        // takes over the column's width.
        panelRect = {};
        if (panelColumn != nullptr) {
            panelColumn->Show(Platform::ShowMode::Hide);
        }
    }
    if (shown(viewBar)) {
        const Platform::Rect bar = viewBar->GetRectInParent();
        place(*viewBar, Platform::Rect::FromSize({r.left, r.top}, {bar.Width(), bar.Height()}));
        r.left += bar.Width();
    }
    if (shown(viewTabs)) {
        const Platform::Rect tabs = viewTabs->GetRectInParent();
        place(*viewTabs,
              Platform::Rect::FromSize({r.left + PanelGap, r.bottom - tabs.Height()}, {tabs.Width(), tabs.Height()}));
        r.bottom -= tabs.Height();
    }
    // No gap is subtracted at the bottom because r.bottom already gave one up after the status bar
    // was placed.
    Platform::Rect target{r.left + PanelGap, r.top + PanelGap, r.right - PanelGap, r.bottom};
    if (target.right < target.left) {
        target.right = target.left;
    }
    if (target.bottom < target.top) {
        target.bottom = target.top;
    }
    const Scene* scene = Scene::Get();
    // A movie size holds only during the walkthrough. The first Layout outside it clears the size,
    // and the view fills its share of the window again.
    if (movieSize.width > 0 && scene != nullptr && scene->IsRealtime()) {
        // The screen capture copies the whole view, so the view is exactly one movie frame.
        target = Platform::Rect::FromSize({target.left, target.top}, movieSize);
    } else {
        movieSize = {};
    }
    viewRect = target;
    if (viewport != nullptr) {
        place(*viewport, viewRect);
    }
    // Moved windows uncover or cover parts of the background and shift the frames drawn around
    // them, so the stored picture must be painted afresh.
    if (moved) {
        backgroundStale = true;
        Invalidate();
    }
}

// Takes ownership of the new panel; null asks for an empty one. If an empty panel is already up,
// the call ends at once, which spares rebuilding the window each time nothing is selected. When
// there is no column, the panel passed in is simply released.
void AppWin::SetPropertyPanel(std::unique_ptr<PropDlg> panel) {
    if (panel == nullptr && propertyPanel != nullptr && propertyPanel->IsEmpty()) {
        return;
    }
    if (panelColumn == nullptr) {
        return;
    }
    // The column must forget the old panel before that panel is deleted, as it would otherwise
    // hold a dangling pointer until the call further down.
    panelColumn->SetPanel(nullptr);
    propertyPanel.reset();
    propertyPanel = panel != nullptr ? std::move(panel) : std::make_unique<PropDlg>();
    if (!panelsShown) {
        // The walkthrough shows no panel; the next selection change after it makes one again.
        propertyPanel.reset();
    } else if (!propertyPanel->Create(*panelColumn)) {
        App::Get().Log("AppWin::SetPropertyPanel: the panel's window could not be made");
        propertyPanel.reset();
    }
    // After a failed creation or during the walkthrough this passes null; Layout then hides the
    // column and gives its width to the view.
    panelColumn->SetPanel(propertyPanel.get());
    Layout();
}

// Switches between the full interface and the bare view. The flag is set before anything else
// because SelectCategory and SetPropertyPanel read it to decide whether their windows may appear.
void AppWin::ShowPanels(bool show) {
    if (panelsShown == show) {
        return;
    }
    panelsShown = show;
    const Platform::ShowMode mode = show ? Platform::ShowMode::ShowNoActivate : Platform::ShowMode::Hide;
    for (Platform::Window* window : std::initializer_list<Platform::Window*>{
             menuBar.get(), statusBar.get(), categoryTabs.get(), viewBar.get(), viewTabs.get()}) {
        if (window != nullptr) {
            window->Show(mode);
        }
    }
    for (std::unique_ptr<ToolButtonBar>& bar : categoryBars) {
        if (bar != nullptr) {
            bar->Show(mode);
        }
    }
    if (show) {
        // The loop above has just shown every category bar on the same spot; this call hides the
        // ones that are not selected.
        SelectCategory(selectedCategory);
        SetPropertyPanel(nullptr);
    } else {
        panelColumn->SetPanel(nullptr);
        propertyPanel.reset();
    }
    // Set by hand because Layout marks the background only when a window moves, and showing or
    // hiding windows changes the frames even if none does.
    backgroundStale = true;
    Layout();
    Invalidate();
}

// Takes a command id, not an index: FirstCategory + 2 shows bar 2 and hides the others. Ids
// outside the range are ignored and leave the selection as it was. During the walkthrough the
// choice is remembered but no bar appears, and ShowPanels applies it afterwards.
void AppWin::SelectCategory(int32_t commandId) {
    const int32_t index = commandId - CommandIds::FirstCategory;
    if (index < 0 || index >= CategoryCount) {
        return;
    }
    selectedCategory = commandId;
    if (categoryTabs != nullptr) {
        categoryTabs->SelectTab(commandId);
    }
    const bool barsShown = panelsShown && categoryTabs != nullptr;
    for (int32_t i = 0; i < CategoryCount; ++i) {
        if (ToolButtonBar* bar = categoryBars[static_cast<size_t>(i)].get()) {
            bar->Show(barsShown && i == index ? Platform::ShowMode::ShowNoActivate : Platform::ShowMode::Hide);
        }
    }
}

// The tab chosen here lasts only if the View is really in that mode: with a document open,
// UpdateUI selects the tab again from the View's current mode.
void AppWin::SelectViewTab(int32_t commandId) {
    if (viewTabs != nullptr) {
        viewTabs->SelectTab(commandId);
    }
    UpdateUI();
}

std::string AppWin::GetStatusText() const { return statusBar != nullptr ? statusBar->GetShownText() : std::string(); }

void AppWin::ShowStatusText(const char* text) {
    if (statusBar != nullptr) {
        statusBar->SetText(text);
    }
}

void AppWin::ShowToolPrompt() {
    if (statusBar != nullptr) {
        statusBar->ShowToolPrompt();
    }
}

// The sign of the id picks the text: a positive id shows part 1 of that command's string, 0 clears
// the line, and a negative id brings back the prompt of the current tool.
void AppWin::OnMenuSelect(int32_t commandId) {
    if (commandId > 0) {
        ShowStatusText(Platform::GetResources().GetStringPart(commandId, 1).c_str());
    } else if (commandId == 0) {
        ShowStatusText(nullptr);
    } else {
        ShowToolPrompt();
    }
}

// Rebuilds the button marks from nothing on each call: clear, disable what cannot run, then check
// the current tool. The tool's command id decides which kind of bar shows it: FirstAdd to LastAdd
// belongs to the category bars, Move to LastView to the view bar.
void AppWin::UpdateToolButtons(Scene& scene) {
    std::vector<ToolButtonBar*> bars;
    for (std::unique_ptr<ToolButtonBar>& bar : categoryBars) {
        bars.push_back(bar.get());
    }
    bars.push_back(viewBar.get());
    const Tool* tool = scene.GetTool();
    const int32_t current = tool != nullptr ? ToolCommandShown(tool->GetClassId()) : 0;
    const bool topDown = view != nullptr && view->IsTopDown();
    for (ToolButtonBar* bar : bars) {
        if (bar == nullptr) {
            continue;
        }
        bar->ClearChecked();
        const bool isViewBar = bar == viewBar.get();
        for (int32_t i = 0; i < bar->GetButtonCount(); ++i) {
            const int32_t command = bar->GetButtonCommand(i);
            if (command != 0 && !IsCommandEnabled(command)) {
                bar->SetChecked(command, ToolButtonBar::Disabled);
            }
        }
        const bool categoryTool = current >= CommandIds::FirstAdd && current <= CommandIds::LastAdd;
        const bool viewTool = current >= CommandIds::Move && current <= CommandIds::LastView;
        if ((isViewBar && viewTool) || (!isViewBar && categoryTool)) {
            bar->SetChecked(current, ToolButtonBar::Checked);
        }
        // Orbiting has no meaning when looking straight down.
        if (isViewBar && topDown) {
            // This follows the checked mark on purpose, so that for Orbit the disabled state is
            // the last one set when looking straight down.
            bar->SetChecked(CommandIds::Orbit, ToolButtonBar::Disabled);
        }
    }
}

// Two questions in turn: whether the program can run the command at all, and, for Undo and Redo,
// whether there is a named step to take back or repeat. The tool buttons and the Undo and Redo
// menu items both ask here.
bool AppWin::IsCommandEnabled(int32_t commandId) const {
    if (!IsCommandAvailable(commandId)) {
        return false;
    }
    switch (commandId) {
    case CommandIds::Undo:
        return App::Get().GetUndoName() != nullptr;
    case CommandIds::Redo:
        return App::Get().GetRedoName() != nullptr;
    default:
        return true;
    }
}

void AppWin::UpdateTitle(Scene& scene) {
    // The title names the document by its file name; a new document shows its title ("Untitled").
    const std::string title = std::string(LoadString(StringId::ProductName)) + " - " + FileNameOfPath(scene.GetTitle());
    // UpdateUI comes through here often, so the caption is set only when the text differs.
    if (GetText() != title) {
        SetText(title);
    }
}

// Works in layers, where each later step may overrule the one before: what the program can run,
// then what the selection and the clipboard allow, then the items with a state of their own. The
// order must be kept, or the general first pass would undo the finer ones.
void AppWin::UpdateMenuStates(Scene& scene) {
    Settings* settings = App::Get().GetSettings();
    std::vector<Object*> selected;
    scene.GetSelection(selected, true);
    const EditCommandState edit = GetEditCommandState(selected, scene.IsPointMode(), scene.CanPaste());
    const int32_t viewMode = view != nullptr ? view->GetViewMode() : View::PerspectiveMode;
    for (Platform::Menu* menu : {mainMenu.get(), contextMenu.get()}) {
        // Everything the program can run first; then what the document allows of that.
        ForEachCommandItem(
            *menu, [this, menu](int32_t command) { menu->EnableCommand(command, IsCommandAvailable(command)); });
        ApplyEditCommandState(*menu, edit);
        // The edit state looks at the document alone and may enable these two although the program
        // cannot run them, so they are checked once more.
        for (int32_t command : {CommandIds::BringToTop, CommandIds::SendToBottom}) {
            if (!IsCommandAvailable(command)) {
                menu->EnableCommand(command, false);
            }
        }
    }
    const char* undoName = App::Get().GetUndoName();
    const char* redoName = App::Get().GetRedoName();
    mainMenu->SetCommandText(CommandIds::Undo, UndoMenuText(undoName));
    mainMenu->EnableCommand(CommandIds::Undo, IsCommandEnabled(CommandIds::Undo));
    mainMenu->SetCommandText(CommandIds::Redo, RedoMenuText(redoName));
    mainMenu->EnableCommand(CommandIds::Redo, IsCommandEnabled(CommandIds::Redo));

    if (settings != nullptr) {
        mainMenu->CheckCommand(CommandIds::Dimensions, settings->IsAutoDim());
        mainMenu->CheckCommand(CommandIds::GridSnap, settings->gridSnap);
        mainMenu->CheckCommand(CommandIds::AngleSnap, settings->angleSnap);
    }
    // Works like a group of radio items: of the consecutive view commands, the one at TopDown plus
    // the mode is checked and the rest are cleared. Without a View, the mode stands at
    // perspective.
    for (int32_t command = CommandIds::TopDown; command <= CommandIds::Walkthrough; ++command) {
        mainMenu->CheckCommand(command, command == CommandIds::TopDown + viewMode);
    }
}

// Returns true only when the user confirmed the dialog. Without a device the list of screen modes
// is empty, but the dialog still opens.
bool AppWin::ShowRealtimeSettings() {
    Settings* settings = App::Get().GetSettings();
    Scene* scene = Scene::Get();
    if (settings == nullptr || scene == nullptr) {
        return false;
    }
    std::vector<ScreenSize> modes;
    if (viewport != nullptr && viewport->GetDevice() != nullptr) {
        modes = viewport->GetDevice()->GetFullscreenModes();
    }
    std::vector<RealtimeCamera*> cameras;
    std::vector<std::string> names;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (auto* camera = dynamic_cast<RealtimeCamera*>(object)) {
            // Both lists grow together, so the index the dialog returns for a name also finds its
            // camera.
            cameras.push_back(camera);
            names.push_back(camera->GetName());
        }
    }
    RealtimeSettings dialog(this, modes, names);
    if (dialog.RunModal() != Platform::DialogResult::Ok) {
        return false;
    }
    // The chosen camera's path plays; every other one stands still.
    for (size_t position = 0; position < cameras.size(); ++position) {
        // An index that matches no position, such as -1, stops all the cameras.
        cameras[position]->SetPlaying(int(position) == dialog.GetCameraIndex());
    }
    return true;
}

// Brings the interface into line with the document, the current tool and the View. It reads their
// state and keeps none of its own, so it can be called after any change; without a document it
// does nothing.
void AppWin::UpdateUI() {
    Scene* scene = Scene::Get();
    if (scene == nullptr || mainMenu == nullptr) {
        return;
    }
    ShowToolPrompt();
    UpdateTitle(*scene);
    UpdateToolButtons(*scene);
    UpdateMenuStates(*scene);
    // A tab whose command could not run (the walkthrough) does not stay selected.
    if (viewTabs != nullptr && view != nullptr) {
        viewTabs->SelectTab(CommandIds::TopDown + view->GetViewMode());
    }
    if (menuBar != nullptr) {
        menuBar->Invalidate();
    }
    // A selectedCategory of 0 means that none has been chosen yet. In the walkthrough the bars
    // stay as they are.
    if (!scene->IsRealtime() && selectedCategory != 0) {
        SelectCategory(selectedCategory);
    }
}

void AppWin::AddRecentFile(const std::string& path) {
    if (path.empty()) {
        return;
    }
    recentFiles->Add(path);
    // The list is saved at once, so it does not depend on the program ending in an orderly way.
    recentFiles->Save();
    if (mainMenu != nullptr) {
        recentFiles->UpdateMenu(*mainMenu, CommandIds::FirstRecentFile);
    }
}

void AppWin::ShowContextMenu(Platform::Point screen) {
    const Scene* scene = Scene::Get();
    if (scene == nullptr || scene->IsRealtime() || contextMenu == nullptr) {
        return;
    }
    Platform::Menu* popup = contextMenu->GetSubMenu(0);
    if (popup == nullptr) {
        return;
    }
    // The states are refreshed before the menu opens, so its items match the selection under the
    // mouse at this moment.
    UpdateUI();
    // A result of 0 means the menu was closed without a choice.
    if (const int32_t command = Platform::TrackPopupMenu(*popup, screen, *this, this); command != 0) {
        ExecuteCommand(command);
    }
}

// Sees messages before their windows do; returning true consumes them. Messages for windows under
// another top-level window pass untouched, so a dialog keeps its own keys. The rest are offered to
// the menu bar, then tested for the wheel and F1, and last given to the accelerators.
bool AppWin::PreTranslateMessage(const Platform::Message& message) {
    Platform::Window* target = Platform::Window::FromId(message.window);
    if (target == nullptr || target->GetTopLevel() != this) {
        return false;
    }
    if (menuBar != nullptr && menuBar->IsVisible() && menuBar->PreTranslate(message)) {
        return true;
    }
    if (message.kind == Platform::MessageKind::MouseWheel && panelColumn != nullptr) {
        // The wheel over the property panel scrolls the panel, wherever the keyboard focus is.
        Platform::Window* under = Platform::Window::FromPoint(Platform::GetCursorPos());
        // If the wheel message is already addressed to the window under the cursor, it takes its
        // normal way. Otherwise a copy is sent there with the point converted to that window's
        // coordinates, and the original is consumed so that the focused window does not scroll
        // too.
        if (under != nullptr && under != target &&
            (under == panelColumn.get() || under->IsDescendantOf(*panelColumn))) {
            Platform::Message forward = message;
            forward.window = under->GetId();
            forward.point = under->ScreenToClient(Platform::GetCursorPos());
            under->Dispatch(forward);
            return true;
        }
    }
    if (message.kind != Platform::MessageKind::KeyDown) {
        return false;
    }
    // F1 is handled here and not through the accelerators, whose gate needs the focus in the 3D
    // view; help therefore also works from an edit field.
    if (message.param1 == Platform::Key::F1) {
        // In the walkthrough F1 is the walkthrough's own key (its key help); only the crash test takes it.
        const Scene* scene = Scene::Get();
        const bool crashTest = App::Get().GetSwitches().crashTest && Platform::IsKeyDown(Platform::Key::Control);
        if (scene != nullptr && scene->IsRealtime() && !crashTest) {
            return false;
        }
        OnHelp(false);
        return true;
    }
    return accelerators != nullptr && accelerators->Translate(message, *this);
}

void AppWin::OnHelp(bool onMenuItem) {
    Scene* scene = Scene::Get();
    const bool realtime = scene != nullptr && scene->IsRealtime();
    // Tested ahead of the walkthrough check below, so the crash test also works during a
    // walkthrough. It needs both the start switch and the Control key, and it never runs from a
    // menu item.
    if (!onMenuItem && App::Get().GetSwitches().crashTest && Platform::IsKeyDown(Platform::Key::Control)) {
        App::Get().Log("CrashTest: Forcing a crash");
        // The signal of a bad memory access, so that the crash capture runs exactly as it would for one.
        std::raise(SIGSEGV);
        return;
    }
    if (realtime || scene == nullptr) {
        return;
    }
    if (onMenuItem) {
        GetHelp().Show(Platform::HelpPage::Contents);
    } else {
        scene->ShowContextHelp();
    }
}

void AppWin::OnMenuHelp(int32_t) { OnHelp(true); }

// OnActivated and OnDeactivated maintain the active flag read here, so frames stop while the user
// works in another program.
bool AppWin::CanRunFrame() const { return IsCreated() && !IsMinimized() && App::Get().IsAppActive(); }

// The first frame that is really drawn releases the commands held back by PostAfterFirstFrame, in
// the order they came. They are posted, not run, so they start from the message loop after this
// call has returned.
bool AppWin::RenderIfDirty() {
    const bool rendered = viewport != nullptr && viewport->RenderIfDirty();
    if (rendered && !firstFramePresented) {
        firstFramePresented = true;
        for (const int32_t command : afterFirstFrame) {
            Post(Platform::MessageKind::Command, command);
        }
        afterFirstFrame.clear();
    }
    return rendered;
}

void AppWin::PostAfterFirstFrame(int32_t commandId) {
    if (firstFramePresented) {
        Post(Platform::MessageKind::Command, commandId);
    } else {
        afterFirstFrame.push_back(commandId);
    }
}

void AppWin::OnSize(Platform::Size) {
    backgroundStale = true;
    // A movie's frames must all have one size: resizing the window ends the recording as aborted.
    if (Scene* scene = Scene::Get(); scene != nullptr && scene->IsRecordingMovie()) {
        scene->AbortMovie();
    }
    Layout();
}

// Paints into a bitmap that OnEraseBackground copies to the window, so the skin is not drawn again
// at each erase. Each piece is drawn with its position on the screen, origin plus its own corner.
void AppWin::PaintBackground() {
    const Platform::Rect client = GetClientRect();
    // An empty client area still gets a bitmap of 1 by 1.
    background.Resize(std::max(client.Width(), 1), std::max(client.Height(), 1));
    Platform::Canvas canvas(background);
    const Platform::Point origin = ClientToScreen(Platform::Point{0, 0});
    if (const UISkin* skin = UISkin::Get()) {
        skin->FillBackground(canvas, client, origin);
        // The frames are left out while the user drags the window or its border; EndSizeMove has
        // the full picture painted afterwards.
        if (!movingOrSizing) {
            auto frame = [&](const Platform::Rect& inner, FrameKind kind) {
                // The frame fills the gap that Layout left around the window. With a PanelGap of
                // 4, an inner rectangle from (10, 10) to (110, 60) gets a frame from (6, 6) to
                // (114, 64).
                const Platform::Rect outer{inner.left - PanelGap, inner.top - PanelGap, inner.right + PanelGap,
                                           inner.bottom + PanelGap};
                skin->DrawPanelFrame(canvas, outer, origin + outer.TopLeft(), kind);
            };
            if (!categoryBand.IsEmpty()) {
                const Platform::Rect band{0, categoryBand.top, client.right, categoryBand.bottom + PanelGap};
                skin->DrawPanelFrame(canvas, band, origin + band.TopLeft(), FrameKind::BottomStrip);
            }
            if (statusBar != nullptr && (statusBar->GetStyle() & Platform::WindowStyle::Visible) != 0) {
                const Platform::Rect bar = statusBar->GetRectInParent();
                const Platform::Rect band{0, bar.top - PanelGap, client.right, bar.bottom};
                skin->DrawPanelFrame(canvas, band, origin + band.TopLeft(), FrameKind::TopStrip);
            }
            frame(viewRect, FrameKind::Whole);
            if (propertyPanel != nullptr && !panelRect.IsEmpty()) {
                frame(panelRect, FrameKind::Whole);
            }
        }
    } else {
        canvas.FillSolid(client, 0x808080);
    }
    backgroundStale = false;
}

bool AppWin::OnEraseBackground(Platform::Canvas& canvas) {
    // The size is compared as well as the flag, so a bitmap of the wrong size is never copied.
    // Returning true reports the background as done.
    if (backgroundStale || background.Width() != GetClientRect().Width() ||
        background.Height() != GetClientRect().Height()) {
        PaintBackground();
    }
    canvas.Copy({0, 0}, background, {0, 0, background.Width(), background.Height()});
    return true;
}

void AppWin::OnActivate(bool active, Platform::WindowId other) {
    // Until the device, the document and the view exist there is no walkthrough to look after.
    if (Device::GetCurrent() == nullptr || Scene::Get() == nullptr || view == nullptr) {
        App::Get().SetAppActive(active);
        return;
    }
    // Going full screen hands the activation to the program's own full-screen window, and leaving it
    // hands it back here: the program stays active. (The full-screen window passes its own activation on
    // to this window.)
    const Platform::Window* fullscreen = Device::GetCurrent()->GetFullscreenWindow();
    if (!active &&
        ((fullscreen != nullptr && fullscreen->IsCreated() && fullscreen->GetId() == other) || other == GetId())) {
        return;
    }
    // The change is only posted, and OnMessage passes it to OnActivated or OnDeactivated. By then
    // the activation has settled, and those methods can ask which window really holds it.
    Post(active ? ActivatedMessage : DeactivatedMessage);
}

int64_t AppWin::OnMessage(const Platform::Message& message) {
    if (message.kind == ActivatedMessage) {
        OnActivated();
    } else if (message.kind == DeactivatedMessage) {
        OnDeactivated();
    } else if (message.kind == NoticeMessage && !pendingNotices.empty()) {
        // The notice is copied and taken off the queue before the prompt opens. If another
        // NoticeMessage is handled while the prompt is up, it finds the next notice and not this
        // one again.
        const Notice notice = pendingNotices.front();
        pendingNotices.erase(pendingNotices.begin());
        App::Get().ShowPrompt(notice.stringId, notice.argument.empty() ? nullptr : notice.argument.c_str(),
                              notice.flags, notice.reason);
    }
    return 0;
}

// Returns at once and leaves the prompt to the message loop. Each queued notice is matched by one
// posted message, and OnMessage shows one notice per message, in the order they were queued;
// PostWarning keeps the same pairing.
void AppWin::PostNotice(int32_t stringId, const std::string& argument, const std::string& reason) {
    pendingNotices.push_back({stringId, argument, reason, PromptFlags::IconInformation});
    Post(NoticeMessage);
}

void AppWin::PostWarning(int32_t stringId, const std::string& reason) {
    pendingNotices.push_back({stringId, {}, reason, PromptFlags::Ok | PromptFlags::IconWarning});
    Post(NoticeMessage);
}

void AppWin::OnActivated() {
    App& app = App::Get();
    // The flag is set before any of the early returns, so CanRunFrame allows frames again even
    // when full screen is not resumed.
    app.SetAppActive(true);
    const Scene* scene = Scene::Get();
    const Settings* settings = app.GetSettings();
    if (scene == nullptr || !scene->IsRealtime() || settings == nullptr || !settings->fullScreenAllowed) {
        return;
    }
    app.Log("App activated during realtime.");
    Platform::Window* active = Platform::Window::GetActive();
    // A dialog that holds the activation would end up behind the full-screen window, so the
    // walkthrough stays on the desktop for now.
    if (dynamic_cast<Platform::Dialog*>(active) != nullptr) {
        app.Log("Activating, but not setting fullscreen (dialog active)");
        return;
    }
    Device* device = Device::GetCurrent();
    if (device == nullptr || device->IsFullscreen()) {
        return;
    }
    // Leaving full screen for the desktop (a system key, or a switch away) hands the activation back to
    // this window, which is minimised by the time the activation is handled: that is not the user coming
    // back. The walk waits until the desktop shows the window again.
    if (IsMinimized()) {
        app.Log("Activating, but not setting fullscreen (minimized)");
        return;
    }
    Show(Platform::ShowMode::Restore);
    app.Log("Returning to fullscreen mode. Active window=%u", active != nullptr ? active->GetId() : 0u);
    device->SetFullscreen(true);
}

// Marks the program as inactive, which stops the frames, and in a full-screen walkthrough also
// gives the desktop back, unless the activation was lost just after full screen began.
void AppWin::OnDeactivated() {
    App& app = App::Get();
    // Under a window manager the activation leaves one window before the next has it, so a deactivation
    // may name no window: when the program's own full-screen window holds the activation by now, the
    // program never left.
    const Device* current = Device::GetCurrent();
    const Platform::Window* active = Platform::Window::GetActive();
    if (active != nullptr && current != nullptr && active == current->GetFullscreenWindow()) {
        return;
    }
    app.SetAppActive(false);
    const Scene* scene = Scene::Get();
    if (scene == nullptr || !scene->IsRealtime()) {
        return;
    }
    app.Log("App deactivated during realtime");
    Device* device = Device::GetCurrent();
    if (device == nullptr || !device->IsFullscreen()) {
        return;
    }
    // The device notes the change on the platform's tick count.
    const uint32_t sinceFullscreen = Platform::TickCountMs() - device->GetFullscreenSince();
    // At 3000 ms the full-screen window gets the focus back; from 3001 ms on the loss counts as
    // the user leaving, and the window is minimised.
    if (sinceFullscreen < FullscreenSettleMs) {
        app.Log("Resetting activation (time since fullscreen=%d)", static_cast<int>(sinceFullscreen));
        if (Platform::Window* fullscreenWindow = device->GetFullscreenWindow()) {
            fullscreenWindow->SetFocus();
        }
        return;
    }
    device->SetFullscreen(false);
    Show(Platform::ShowMode::Minimize);
}

// The main window passes the keyboard focus on to the viewport, which also opens the gate of the
// accelerators.
void AppWin::OnSetFocus(Platform::WindowId) {
    if (viewport != nullptr) {
        viewport->SetFocus();
    }
}

void AppWin::OnEnterSizeMove() { movingOrSizing = true; }

// Both the end of the sizing loop and the loss of the mouse capture lead here. The flag lets the
// first of them do the work and makes the second harmless.
void AppWin::EndSizeMove() {
    if (!movingOrSizing) {
        return;
    }
    movingOrSizing = false;
    backgroundStale = true;
    if (viewport != nullptr) {
        viewport->redrawRequested = true;
    }
    Invalidate();
}

void AppWin::OnExitSizeMove() { EndSizeMove(); }

void AppWin::OnCaptureChanged(Platform::WindowId holder) {
    // Capture that passes to this window itself is not the end of a drag.
    if (holder != GetId()) {
        EndSizeMove();
    }
}

// The order matters: the walkthrough stops before the question about saving, and a refusal leaves
// the window open with the recovery copy intact. The placement is read while the window still
// exists, and the quit message is posted after the window is gone.
void AppWin::OnClose() {
    if (Scene* scene = Scene::Get()) {
        scene->StopRealtime();
        if (!scene->QuerySaveModified(StringId::SaveChanges)) {
            return;
        }
        // The user saved the changes or let them go: the recovery copy has nothing more to keep.
        scene->DiscardRecovery();
    }
    // The placement of a minimised window would bring the program back as an icon.
    if (!IsMinimized()) {
        App::Get().GetSettingsBackend().SetBinary(SettingsScope::User, UserSettingsKey, WindowPlacementValue,
                                                  WriteWindowPlacement(GetWindowPlacement(*this)));
    }
    Destroy();
    Platform::PostQuit(0);
}
