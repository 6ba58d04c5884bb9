// The main window: the program's top-level frame. It hosts the menu bar, the View and its viewport and the
// property panel, lays them out, paints the skin's background without flicker, routes the numbered
// commands of the menus, the accelerators and the bars to their handlers (AppCommands.cpp), keeps the
// menus in step with the document (UpdateUI, AppMenus.cpp), keeps the App's active flag and the sizing
// state, and saves its placement when it closes.
#pragma once

#include "core/App.h"
#include "document/Forward.h"
#include "objects/ambient/MovieRecorder.h"
#include "platform/Forward.h"
#include "platform/widgets/Forward.h"
#include "platform/widgets/Menu.h"
#include "platform/window/Bitmap.h"
#include "platform/window/Window.h"
#include "render/Forward.h"
#include "ui/Forward.h"
#include "ui/Viewport.h"

#include <array>
#include <memory>
#include <string>

class AppWin final : public Platform::Window,
                     public Viewport::MainWindowLink,
                     public App::FrameHost,
                     public Platform::MenuListener {
public:
    // The device the viewport makes goes into deviceOwner, which outlives the window.
    explicit AppWin(std::unique_ptr<Device>& deviceOwner);
    ~AppWin() override;

    // The program's main window while it exists, else null.
    static AppWin* Get();

    // Makes the window (hidden) with its View and viewport; false when the window or the view cannot
    // be made.
    bool CreateFrame();
    // Shows the window as the stored placement says, maximised when there is none.
    void ShowAtStoredPlacement();
    void Layout();

    View* GetView() const { return view; }
    Viewport* GetViewport() const { return viewport.get(); }
    // The client rectangle of the view (the viewport) inside the main window.
    Platform::Rect GetViewRect() const { return viewRect; }

    // ---- the tool table (ToolTable.h) ----
    int32_t GetClassImage(int32_t objectClassId) const;
    int32_t GetToolCommand(int32_t toolClassId) const;

    // ---- the property panel ----
    // Replaces the panel; null makes the empty panel, unless the current one is empty already.
    void SetPropertyPanel(std::unique_ptr<PropDlg> panel);
    PropDlg* GetPropertyPanel() const { return propertyPanel.get(); }
    // Shows or hides the menu bar, the bars and the panel (the walkthrough runs without them).
    void ShowPanels(bool show);
    bool ArePanelsShown() const { return panelsShown; }

    // ---- menus and commands ----
    Platform::Menu* GetMainMenu() const { return mainMenu.get(); }
    Platform::Menu* GetContextMenu() const { return contextMenu.get(); }
    // The context menu's first pop-up at a screen point; nothing during the walkthrough.
    void ShowContextMenu(Platform::Point screen);
    // Runs a command's handler; false for a command that is not the main window's or that cannot run
    // now (IsCommandAvailable says no; its menu item is greyed).
    bool ExecuteCommand(int32_t commandId);
    // Whether the program has what the command needs; commands that cannot run stay greyed.
    bool IsCommandAvailable(int32_t commandId) const;
    // Whether a command's menu item and tool button are enabled now: it is available, and Undo and Redo
    // have a command to take back or do again.
    bool IsCommandEnabled(int32_t commandId) const;
    // Keys before they reach the focused window: the menu bar's keys, the help key, and the accelerators
    // while the viewport has the focus. True when the key was taken.
    bool PreTranslateMessage(const Platform::Message& message);
    // The help key: on a window, the crash test or the context help; on a menu item, the help contents.
    void OnHelp(bool onMenuItem);
    // Opens the help at a numbered topic; nothing during the walkthrough.
    void ShowHelpTopic(int32_t topic);
    // The program's help pages, in the install folder's help folder (read on first use).
    Platform::HelpBook& GetHelp();
    // Shows a notice (a string id with its argument, and the reason on a line of its own unless it is
    // empty) once the message loop runs again: for answers that come while the loop is translating system
    // events.
    void PostNotice(int32_t stringId, const std::string& argument, const std::string& reason = {});
    // A warning told later in the same way: the string-table text, then the reason on a second line.
    void PostWarning(int32_t stringId, const std::string& reason);
    // The screen-saver set-up: with no movie (the menu's) it asks first whether to go on or make one,
    // with a movie just made whether to play that one; then it says that it cannot.
    void SetUpScreenSaver(const std::string& movieFile);
    // Posts the command once the view has presented its first frame (at once when it has already).
    void PostAfterFirstFrame(int32_t commandId);
    // The text the status bar shows now.
    std::string GetStatusText() const;
    // The bars, for the layout's users and for tests.
    StatusBar* GetStatusBar() const { return statusBar.get(); }
    TabBar* GetCategoryTabs() const { return categoryTabs.get(); }
    TabBar* GetViewTabs() const { return viewTabs.get(); }
    ToolButtonBar* GetCategoryBar(int32_t index) const;
    ToolButtonBar* GetViewBar() const { return viewBar.get(); }
    // Opens a document the program is asked to open from outside the garden's own commands (a recent
    // document, a second start, a drop on the view): only while the walkthrough is not running, and
    // only after the user had the chance to save the garden that is open. False when it did not open.
    bool OpenDocumentFile(const std::string& path);
    // The scene a document from outside may replace now (as OpenDocumentFile asks); null when none may.
    Scene* SceneToReplace();
    // The recent documents, newest first; a document that is opened or saved goes to the top.
    void AddRecentFile(const std::string& path);
    const Platform::RecentFileList& GetRecentFiles() const { return *recentFiles; }

    // Viewport::MainWindowLink
    bool IsSizingOrMoving() const override { return movingOrSizing; }
    void SelectViewTab(int32_t commandId) override;
    // The title, the tool prompt, the tool buttons, the Undo and Redo texts, the ticks and the enabling
    // of both menus, as the document stands.
    void UpdateUI() override;
    // The walkthrough settings; on OK the chosen camera's path plays and the walkthrough may start.
    bool ShowRealtimeSettings() override;
    void OpenDroppedFile(const std::string& path) override { OpenDocumentFile(path); }

    // App::FrameHost
    bool CanRunFrame() const override;
    bool RenderIfDirty() override;

    // The main window may not be dragged smaller than this.
    static constexpr int MinimumSize = 600;
    // The gap of skin background around every panel.
    static constexpr int PanelGap = 8;
    // The panel column: the panel's width and its scroll bar, with the gap on both sides.
    static constexpr int PanelColumnWidth = 243 + 10;
    // The program's own messages after an activation change, handled once the loop runs again.
    static constexpr Platform::MessageKind ActivatedMessage = Platform::UserMessage(5);   // 0x405
    static constexpr Platform::MessageKind DeactivatedMessage = Platform::UserMessage(6); // 0x406
    // A notice for the user that came while the loop was translating system events (a browser that did
    // not open): shown once the loop runs again.
    static constexpr Platform::MessageKind NoticeMessage = Platform::UserMessage(7);

protected:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(Platform::Size size) override;
    bool OnEraseBackground(Platform::Canvas& canvas) override;
    void OnActivate(bool active, Platform::WindowId other) override;
    void OnSetFocus(Platform::WindowId previous) override;
    void OnEnterSizeMove() override;
    void OnExitSizeMove() override;
    void OnCaptureChanged(Platform::WindowId holder) override;
    void OnClose() override;
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;
    int64_t OnMessage(const Platform::Message& message) override;

    // Platform::MenuListener
    void OnMenuSelect(int32_t commandId) override;
    void OnMenuHelp(int32_t commandId) override;

private:
    void PaintBackground();
    void EndSizeMove();
    void CreateMenus();
    void CreateBars();
    void ShowStatusText(const char* text);
    void ShowToolPrompt();
    void UpdateToolButtons(Scene& scene);
    void UpdateTitle(Scene& scene);
    void UpdateMenuStates(Scene& scene);
    void OnActivated();
    void OnDeactivated();

    // Command handlers (AppCommands.cpp).
    void OnFileCommand(int32_t id);
    void OnEditCommand(int32_t id);
    void OnToolCommand(int32_t id);
    void OnSettingsCommand(int32_t id);
    void OnViewCommand(int32_t id);
    void OnHelpCommand(int32_t id);
    // Opens a recent document; one that is gone leaves the list.
    void OpenRecentFile(int32_t id);
    // Prints a screen shot that a walkthrough saved, chosen in an open dialog.
    void PrintSavedScreenShot();
    // Records a movie along a realtime camera path; offers to place a camera when there is none.
    void StartMovie();
    // Shows the tool bar of a category tab (1900 to 1904) and hides the other four.
    void SelectCategory(int32_t commandId);
    void ShowAbout();
    // The welcome screen, and the command its choice stands for.
    void ShowWelcome();
    // The pond or the house wizard.
    void RunStyleWizard(bool pond);
    // The garden wizard, after the save question.
    void RunGardenWizard();
    struct CommandHandler;
    static const CommandHandler* FindHandler(int32_t commandId);

    std::unique_ptr<Device>& deviceOwner;
    bool movingOrSizing = false;
    std::unique_ptr<PanelColumn> panelColumn;
    std::unique_ptr<PropDlg> propertyPanel;
    std::unique_ptr<Platform::Menu> mainMenu;
    std::unique_ptr<Platform::Menu> contextMenu;
    std::unique_ptr<Platform::MenuBar> menuBar;
    std::unique_ptr<Platform::AcceleratorTable> accelerators;
    std::unique_ptr<Platform::RecentFileList> recentFiles;
    int messageFilter = 0;
    int32_t selectedCategory = 0;
    bool panelsShown = true;
    std::unique_ptr<StatusBar> statusBar;
    std::unique_ptr<TabBar> categoryTabs;
    std::unique_ptr<TabBar> viewTabs;
    // The button faces and their mask, the icons and their mask.
    std::array<std::unique_ptr<SkinBitmap>, 4> buttonImages;
    std::array<std::unique_ptr<ToolButtonBar>, 5> categoryBars;
    std::unique_ptr<ToolButtonBar> viewBar;
    std::string printer;
    std::unique_ptr<Platform::HelpBook> help;
    // Notices waiting for the loop: a string id and its argument.
    struct Notice {
        int32_t stringId = 0;
        std::string argument;
        std::string reason;
        unsigned flags = 0;
    };
    std::vector<Notice> pendingNotices;
    bool backgroundStale = true;
    bool firstFramePresented = false;
    std::vector<int32_t> afterFirstFrame;
    Platform::Bitmap background;
    View* view = nullptr; // an engine object, owned by the App's table
    std::unique_ptr<Viewport> viewport;
    Platform::Rect viewRect;
    Platform::Rect panelRect;
    Platform::Rect categoryBand;
    // While a movie is recorded the view has the movie's frame size, and the path it follows.
    Platform::Size movieSize;
    std::unique_ptr<MovieCameraPath> moviePath;
};
