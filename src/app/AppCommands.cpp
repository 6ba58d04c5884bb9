// The main window's command handlers: what every command of the menus, the accelerators and the bars
// does. Most only forward to the Scene, the View or the App. A command whose part of the program is not
// there has no handler; its menu item stays greyed and its accelerator does nothing.
#include "app/AppWin.h"
#include "app/BuildStamp.h"

#include "app/AppMenus.h"
#include "app/ToolTable.h"
#include "core/ClassRegistry.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "core/StringTable.h"
#include "core/Website.h"
#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/FileDialogs.h"
#include "document/Scene.h"
#include "document/View.h"
#include "objects/ambient/MovieRecorder.h"
#include "objects/ambient/RealtimeCamera.h"
#include "objects/landscape/RegionOrderCommand.h"
#include "objects/landscape/Terrain.h"
#include "platform/desktop/Help.h"
#include "platform/desktop/PrintJob.h"
#include "platform/desktop/Shell.h"
#include "platform/ResourceIds.h"
#include "platform/session/DesktopSession.h"
#include "platform/system/FileSystem.h"
#include "platform/system/System.h"
#include "platform/system/Version.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/PrintDialog.h"
#include "platform/widgets/PrintSetupDialog.h"
#include "platform/widgets/RecentFileList.h"
#include "platform/window/BitmapFile.h"
#include "platform/window/Screenshot.h"
#include "render/Device.h"
#include "render/MovieCapture.h"
#include "render/TextureLibrary.h"
#include "ui/EnvironmentSettings.h"
#include "ui/GardenWizardPages.h"
#include "ui/IntroDlg.h"
#include "ui/MovieDlg.h"
#include "ui/ProgramSettings.h"
#include "ui/ShowHideDlg.h"
#include "ui/SnapSettings.h"
#include "ui/StyleWizardPages.h"
#include "ui/TerrainSettings.h"
#include "ui/WizardDlg.h"

#include <algorithm>
#include <cstdio>

namespace {

// The help pages' folder in the install folder.
constexpr const char* HelpFolder = "help";

// Where the maker can be reached: a value of the program's machine-wide settings, so that a distributor
// can change it without a new build.
constexpr const char* SupportContactValue = "SupportContact";
constexpr const char* DefaultSupportContact = "support@tessaly.example";

// An empty value counts as unset, so a setting that is present but blank still gives the fallback.
// The value is looked at only after GetString has reported success.
std::string MachineSetting(const char* name, const char* fallback) {
    std::string value;
    if (!App::Get().GetSettingsBackend().GetString(SettingsScope::Machine, MachineProgramKey, name, value) ||
        value.empty()) {
        value = fallback;
    }
    return value;
}

class AboutBox final : public Platform::Dialog {
public:
    AboutBox() : Dialog(DialogId::About) {}

protected:
    bool OnInitDialog() override {
        char version[128];
        // snprintf cuts the text at 127 characters and a terminator, so a long product name or
        // build stamp shortens what is shown and cannot run past the buffer.
        std::snprintf(version, sizeof version, "%s\nVersion %d.%d, built %s", LoadString(StringId::ProductName),
                      Platform::VersionMajor, Platform::VersionMinor, GetBuildStamp());
        SetItemText(ControlId::AboutVersion, version);
        return true;
    }
};

// Printing as the main window offers it to the view: the print dialog over the main window, starting
// from the printer of the print set-up (and changing it), and the page sent to the print service.
class FramePrinter final : public ViewPrinter {
public:
    // The printer name is held by reference: it is the caller's own string, so a choice made in
    // the dialog outlives this object. The window and the string must therefore both outlive the
    // printer.
    FramePrinter(AppWin& window, std::string& chosen, std::string title) : owner(window), printer(chosen) {
        options.title = std::move(title);
    }

    bool ShowPrintDialog() override {
        // The dialog works on the options, and the name goes back to the caller's string only
        // after it is accepted. Cancelling leaves the remembered printer as it was.
        options.printer = printer;
        if (!Platform::ShowPrintDialog(&owner, options)) {
            return false;
        }
        printer = options.printer;
        return true;
    }

    void PrintPage(const Platform::Bitmap& frame) override {
        // A submitted page gives no message; each other result has an error box of its own. The
        // two results that concern the chosen printer also pass its name to the message.
        switch (Platform::SubmitPrintJob(frame, options)) {
        case Platform::PrintResult::Submitted:
            break;
        case Platform::PrintResult::NoPrintService:
            App::Get().ErrorBox(StringId::NoPrintService, nullptr);
            break;
        case Platform::PrintResult::BadOptions:
            App::Get().ErrorBox(StringId::BadPrinter, options.printer.c_str());
            break;
        case Platform::PrintResult::WriteFailed:
            App::Get().ErrorBox(StringId::PageNotWritten, nullptr);
            break;
        case Platform::PrintResult::Refused:
            App::Get().ErrorBox(StringId::PrinterRefused, options.printer.c_str());
            break;
        }
    }

private:
    AppWin& owner;
    std::string& printer;
    Platform::PrintOptions options;
};

// The wallpaper takes the view's frame as printing captures it, written as a PNG into the user's data
// folder, where the desktop can read it for as long as it shows it.
class WallpaperWriter final : public ViewPrinter {
public:
    // There is no printer to choose for a wallpaper, so this answers as an accepted dialog would
    // and the caller can go on to PrintPage.
    bool ShowPrintDialog() override { return true; }
    void PrintPage(const Platform::Bitmap& frame) override {
        const std::string folder = Platform::UserDataFolder();
        // The mode 0700 gives access to the user alone. Without a folder the method returns with
        // path still empty, which is how the caller learns of the failure.
        if (folder.empty() || !Platform::MakeFolders(folder, 0700)) {
            App::Get().Log("WallpaperWriter::PrintPage: no folder for the wallpaper");
            return;
        }
        // The picture is the program's own: one that is there, or a link put in its place, is replaced.
        const std::string candidate = folder + "wallpaper.png";
        if (Platform::WritePng(frame, candidate, {.followLinks = false, .mode = std::nullopt})) {
            path = candidate;
        } else {
            App::Get().Log("WallpaperWriter::PrintPage: the wallpaper could not be written to %s", candidate.c_str());
        }
    }
    std::string path; // empty until the picture is written
};

} // namespace

// One row of the command table: a range of command ids, both ends included, and the method that
// serves it. A single command has the same id twice. The method is given the id, so one handler
// can serve many rows and tell the commands apart in its own switch.
struct AppWin::CommandHandler {
    int32_t first;
    int32_t last;
    void (AppWin::*run)(int32_t id);
};

// Searches the rows from the top and returns the first whose range holds the id, or null for a
// command without a handler. The rows are static, so the pointer stays valid. A new command needs
// a row here as well as a case in the handler. Rows with a range depend on the numbering in
// CommandIds: an id placed between PondWizard and GardenWizard would go to OnFileCommand too.
const AppWin::CommandHandler* AppWin::FindHandler(int32_t id) {
    using namespace CommandIds;
    static constexpr CommandHandler s_handlers[] = {
        {New, New, &AppWin::OnFileCommand},
        {Open, Open, &AppWin::OnFileCommand},
        {Save, Save, &AppWin::OnFileCommand},
        {SaveAs, SaveAs, &AppWin::OnFileCommand},
        {OpenSample, OpenSample, &AppWin::OnFileCommand},
        {WelcomeMenu, WelcomeMenu, &AppWin::OnFileCommand},
        {PondWizard, GardenWizard, &AppWin::OnFileCommand},
        {PrintSetup, PrintSetup, &AppWin::OnFileCommand},
        {PrintScreenShot, PrintScreenShot, &AppWin::OnFileCommand},
        {Print, Print, &AppWin::OnViewCommand},
        {FirstRecentFile, LastRecentFile, &AppWin::OpenRecentFile},
        {Exit, Exit, &AppWin::OnFileCommand},
        {Undo, Undo, &AppWin::OnEditCommand},
        {Redo, Redo, &AppWin::OnEditCommand},
        {Cut, Cut, &AppWin::OnEditCommand},
        {Copy, Copy, &AppWin::OnEditCommand},
        {Paste, Paste, &AppWin::OnEditCommand},
        {Delete, SelectNone, &AppWin::OnEditCommand},
        {Group, Ungroup, &AppWin::OnEditCommand},
        {BringToTop, SendToBottom, &AppWin::OnEditCommand},
        {CommandIds::FirstAdd, CommandIds::LastAdd, &AppWin::OnToolCommand},
        {CommandIds::AddRealtimeCamera, CommandIds::AddRealtimeCamera, &AppWin::OnToolCommand},
        {CommandIds::AddTreeEditor, CommandIds::AddTreeEditor, &AppWin::OnToolCommand},
        {CommandIds::Move, CommandIds::Orbit, &AppWin::OnToolCommand},
        {Dimensions, AngleSnap, &AppWin::OnSettingsCommand},
        {SnapSettingsMenu, SnapSettingsMenu, &AppWin::OnSettingsCommand},
        {Wallpaper, TerrainSettingsMenu, &AppWin::OnSettingsCommand},
        {ProgramSettingsMenu, ProgramSettingsMenu, &AppWin::OnSettingsCommand},
        {EnvironmentSettingsMenu, EnvironmentSettingsMenu, &AppWin::OnSettingsCommand},
        {TopDown, Walkthrough, &AppWin::OnViewCommand},
        {ShowHide, ShowHide, &AppWin::OnViewCommand},
        {CreateMovie, CreateMovie, &AppWin::OnViewCommand},
        {CommandIds::ZoomToSelection, CommandIds::ZoomToSelection, &AppWin::OnViewCommand},
        {CommandIds::FirstCategory, CommandIds::FirstCategory + CategoryCount - 1, &AppWin::OnViewCommand},
        {HelpContents, HelpContents, &AppWin::OnHelpCommand},
        {HelpSearch, HelpSearch, &AppWin::OnHelpCommand},
        {ContextHelp, ContextHelp, &AppWin::OnHelpCommand},
        {HelpIndex, HelpIndex, &AppWin::OnHelpCommand},
        {TechnicalSupport, TechnicalSupport, &AppWin::OnHelpCommand},
        {Website, Website, &AppWin::OnHelpCommand},
        {About, About, &AppWin::OnHelpCommand},
    };
    for (const CommandHandler& handler : s_handlers) {
        if (id >= handler.first && id <= handler.last) {
            return &handler;
        }
    }
    return nullptr;
}

bool AppWin::IsCommandAvailable(int32_t id) const {
    if (FindHandler(id) == nullptr) {
        return false;
    }
    if (id >= CommandIds::FirstRecentFile && id <= CommandIds::LastRecentFile) {
        // Only as many recent-file ids are available as the list has entries: with three entries
        // FirstRecentFile + 2 passes and FirstRecentFile + 3 does not. OpenRecentFile indexes the
        // list without a check of its own and relies on this one.
        return static_cast<size_t>(id - CommandIds::FirstRecentFile) < recentFiles->GetEntries().size();
    }
    // A tool command works once its tool is part of the program.
    if (const int32_t toolClass = GetCommandTool(id); toolClass != 0) {
        return !ClassRegistry::Get().IsPlaceholder(toolClass);
    }
    return true;
}

// The gate in front of the handlers. They use Scene::Get() without testing it for null, so the
// scene check here must come before the call. True means that a handler was run, not that it
// changed something: New during a realtime run still returns true.
bool AppWin::ExecuteCommand(int32_t id) {
    const CommandHandler* handler = FindHandler(id);
    if (handler == nullptr || !IsCommandAvailable(id) || Scene::Get() == nullptr) {
        return false;
    }
    (this->*handler->run)(id);
    // Handlers can run modal dialogs, so whether the window still exists is asked after the
    // handler returns, not before.
    if (IsCreated()) {
        UpdateUI();
    }
    return true;
}

bool AppWin::OnCommand(int32_t id, int32_t, Platform::WindowId) {
    // A tab selects itself before its command runs; one whose command cannot run goes back.
    if (!ExecuteCommand(id) && IsCreated()) {
        UpdateUI();
    }
    return true;
}

void AppWin::OnFileCommand(int32_t id) {
    Scene& scene = *Scene::Get();
    switch (id) {
    case CommandIds::New:
        // The realtime test comes first, so the user is not asked about saving when New would be
        // refused anyway. A false answer from the question keeps the current document.
        if (!scene.IsRealtime() && scene.QuerySaveModified(StringId::SaveChanges)) {
            scene.New();
        }
        break;
    case CommandIds::Open:
        scene.OpenDocument();
        break;
    case CommandIds::OpenSample:
        scene.OpenDocument(Scene::OpenFrom::Samples);
        break;
    case CommandIds::Save:
    case CommandIds::SaveAs:
        // The path is read after the save has succeeded, so Save As enters the new name in the
        // recent files. A save that fails or is cancelled adds nothing.
        if (id == CommandIds::Save ? scene.SaveDocument() : scene.SaveDocumentAs()) {
            AddRecentFile(scene.GetPath());
        }
        break;
    case CommandIds::WelcomeMenu:
        ShowWelcome();
        break;
    case CommandIds::PondWizard:
    case CommandIds::HouseWizard:
        if (!scene.IsRealtime()) {
            RunStyleWizard(id == CommandIds::PondWizard);
        }
        break;
    case CommandIds::GardenWizard:
        // This wizard first asks about unsaved changes, with a message of its own. The pond and
        // house wizards above start without that question.
        if (!scene.IsRealtime() && scene.QuerySaveModified(StringId::SaveBeforeWizard)) {
            RunGardenWizard();
        }
        break;
    case CommandIds::PrintSetup:
        Platform::ShowPrintSetup(this, printer);
        break;
    case CommandIds::PrintScreenShot:
        if (!scene.IsRealtime()) {
            PrintSavedScreenShot();
        }
        break;
    case CommandIds::Exit:
        // Leaving goes through the window's Close message, the same one that the exit choice of
        // the welcome dialog posts, so there is one way out for both.
        Post(Platform::MessageKind::Close);
        break;
    default:
        break;
    }
}

// Runs the pond or the house wizard in one common frame. The pages of both are constructed, but
// only the three chosen ones are added. Pages are declared after the frame and so are destroyed
// before it, and they all stay alive until RunModal has returned.
void AppWin::RunStyleWizard(bool pond) {
    constexpr int32_t PondHelp = 154;
    constexpr int32_t HouseHelp = 153;
    WizardDlg frame(DialogId::Wizard, this, pond ? PondHelp : HouseHelp);
    PondWelcomePage pondWelcome(&frame);
    PondStylePage pondStyle(&frame);
    PondFinishPage pondFinish(&frame);
    HouseWelcomePage houseWelcome(&frame);
    HouseStylePage houseStyle(&frame);
    HouseFinishPage houseFinish(&frame);
    // The order of this array is the order in which the pages are added: welcome, style, finish.
    // It starts with the house pages, and the pond replaces all three.
    WizardPage* chosen[3] = {&houseWelcome, &houseStyle, &houseFinish};
    if (pond) {
        chosen[0] = &pondWelcome;
        chosen[1] = &pondStyle;
        chosen[2] = &pondFinish;
    }
    for (WizardPage* page : chosen) {
        frame.AddPage(*page, page->GetTemplateId());
    }
    frame.RunModal();
    // The wizard's result is not looked at, so the view is redrawn after a cancel as well.
    if (viewport != nullptr) {
        viewport->redrawRequested = true;
    }
}

void AppWin::RunGardenWizard() {
    GardenWizardPages wizard(this);
    // Only a finished wizard refreshes the interface; the redraw below is requested however the
    // wizard ended.
    if (wizard.frame.RunModal() == ControlId::Finish) {
        UpdateUI();
    }
    if (viewport != nullptr) {
        viewport->redrawRequested = true;
    }
}

void AppWin::ShowWelcome() {
    int result = IntroDlg::NoArea;
    {
        // The inner block destroys the dialog before the choice is acted on, so the command, which
        // may open dialogs of its own, runs with the welcome dialog already gone. Only the result
        // is carried out of the block.
        IntroDlg intro(this);
        result = intro.RunModal();
    }
    // Each choice runs as its command would from the menu, with the command's own checks.
    switch (result) {
    // A result of 0 is taken like a click on the sample area. A result that has no case leaves the
    // document as it is.
    case 0:
    case IntroDlg::OpenSampleArea:
        ExecuteCommand(CommandIds::OpenSample);
        break;
    case IntroDlg::GardenWizardArea:
        ExecuteCommand(CommandIds::GardenWizard);
        break;
    case IntroDlg::NewGardenArea:
        ExecuteCommand(CommandIds::New);
        break;
    case IntroDlg::ExitArea:
        Post(Platform::MessageKind::Close);
        break;
    case IntroDlg::OpenSavedArea:
        ExecuteCommand(CommandIds::Open);
        break;
    default:
        break;
    }
}

// Opens an entry of the recent files. The id must belong to an existing entry, which
// IsCommandAvailable checks when the call comes through ExecuteCommand.
void AppWin::OpenRecentFile(int32_t id) {
    // A copy: the opened document moves to the top of the list it is taken from.
    const std::string path = recentFiles->GetEntries()[static_cast<size_t>(id - CommandIds::FirstRecentFile)];
    Scene* scene = SceneToReplace();
    // Goes on only when the open failed and the file does not exist. A refused replacement, a
    // document that opened, and a file that is there but would not open all leave the list
    // untouched here.
    if (scene == nullptr || scene->Open(path) || Platform::FileExists(path)) {
        return;
    }
    // The garden is gone: its item could only fail again. A damaged file keeps its place.
    const std::vector<std::string>& entries = recentFiles->GetEntries();
    // The entry is looked up again by its path, because the position taken from the id may be out
    // of date: the save question and the attempt to open came in between.
    const auto at = std::find(entries.begin(), entries.end(), path);
    if (at == entries.end()) {
        return;
    }
    // The shortened list is saved at once, then the menu is brought in line with it, so the ids of
    // the items match the positions in the list again.
    recentFiles->Remove(static_cast<size_t>(at - entries.begin()));
    recentFiles->Save();
    if (mainMenu != nullptr) {
        recentFiles->UpdateMenu(*mainMenu, CommandIds::FirstRecentFile);
    }
}

// Returns the scene if its document may be replaced now, otherwise null. The save question is the
// last test, so it is not shown when there is no scene or a realtime run is on. As the call can
// show a dialog, make it once, just before opening.
Scene* AppWin::SceneToReplace() {
    Scene* scene = Scene::Get();
    if (scene == nullptr || scene->IsRealtime() || !scene->QuerySaveModified(StringId::SaveChanges)) {
        return nullptr;
    }
    return scene;
}

bool AppWin::OpenDocumentFile(const std::string& path) {
    Scene* scene = SceneToReplace();
    // False covers both a replacement that was refused and a file that could not be opened; the
    // caller cannot tell them apart.
    return scene != nullptr && scene->Open(path);
}

void AppWin::OnEditCommand(int32_t id) {
    Scene& scene = *Scene::Get();
    switch (id) {
    case CommandIds::Undo:
        App::Get().Undo();
        break;
    case CommandIds::Redo:
        App::Get().Redo();
        break;
    case CommandIds::Cut:
        scene.Cut();
        break;
    case CommandIds::Copy:
        scene.Copy();
        break;
    case CommandIds::Paste:
        scene.Paste();
        break;
    case CommandIds::Delete:
        scene.DeleteSelection();
        break;
    case CommandIds::SelectAll:
    case CommandIds::SelectNone:
        // One call serves both commands: true selects everything, false clears the selection.
        scene.SelectAll(id == CommandIds::SelectAll);
        break;
    case CommandIds::Group:
        scene.GroupSelection();
        break;
    case CommandIds::Ungroup:
        scene.UngroupSelection();
        break;
    case CommandIds::BringToTop:
    case CommandIds::SendToBottom:
        RunRegionOrderCommand(id);
        break;
    default:
        break;
    }
}

void AppWin::OnToolCommand(int32_t id) {
    Scene& scene = *Scene::Get();
    // The tool class comes from the same lookup that IsCommandAvailable uses. In point mode only
    // Move, Rotate and Scale are exchanged below; the other tool commands keep the class found
    // here.
    int32_t toolClass = GetCommandTool(id);
    // In the point-edit mode the object tools work on the selected points.
    if (scene.IsPointMode()) {
        switch (id) {
        case CommandIds::Move:
            toolClass = ClassIds::SubMoveTool;
            break;
        case CommandIds::Rotate:
            toolClass = ClassIds::SubRotateTool;
            break;
        case CommandIds::Scale:
            toolClass = ClassIds::SubScaleTool;
            break;
        default:
            break;
        }
    }
    scene.SetToolOf(toolClass);
}

void AppWin::OnSettingsCommand(int32_t id) {
    Settings* settings = App::Get().GetSettings();
    // Without settings none of these commands runs, including those that do not use the settings
    // object themselves.
    if (settings == nullptr) {
        return;
    }
    switch (id) {
    case CommandIds::GridSnap:
        // The snap switches only flip their flag. The interface follows through the UpdateUI that
        // ExecuteCommand calls after the handler, and no redraw of the view is requested, unlike
        // for Dimensions below.
        settings->gridSnap = !settings->gridSnap;
        break;
    case CommandIds::AngleSnap:
        settings->angleSnap = !settings->angleSnap;
        break;
    case CommandIds::Dimensions:
        settings->SetAutoDim(!settings->IsAutoDim());
        if (viewport != nullptr) {
            viewport->redrawRequested = true;
        }
        break;
    case CommandIds::Wallpaper: {
        WallpaperWriter writer;
        if (view != nullptr) {
            view->Print(writer);
        }
        // An empty path stands for every way this can fail: no view, no folder, or a picture that
        // was not written. One test and one warning therefore cover them all.
        if (writer.path.empty()) {
            App::Get().ShowPrompt(StringId::WallpaperFailed, nullptr, PromptFlags::Ok | PromptFlags::IconWarning,
                                  LoadString(StringId::WallpaperNotSaved));
            break;
        }
        // The desktop asks the user in a preview of its own; the answer comes later, while this window
        // may have gone.
        Platform::SetDesktopWallpaper(writer.path, [](Platform::WallpaperResult result) {
            // The window is looked up when the answer arrives instead of being captured, since a
            // captured pointer could outlive it. If the window is gone, or the wallpaper was set,
            // nothing is reported.
            AppWin* window = AppWin::Get();
            if (window == nullptr || result == Platform::WallpaperResult::Set) {
                return;
            }
            // NoPortal and Declined have their own texts; any other result that is not Set is
            // reported as refused.
            const int32_t reason = result == Platform::WallpaperResult::NoPortal   ? StringId::WallpaperNoPortal
                                   : result == Platform::WallpaperResult::Declined ? StringId::WallpaperDeclined
                                                                                   : StringId::WallpaperRefused;
            App::Get().Log("AppWin::OnSettingsCommand: the wallpaper was not set: %s", LoadString(reason));
            window->PostWarning(StringId::WallpaperFailed, LoadString(reason));
        });
        break;
    }
    case CommandIds::ScreenSaver:
        // The empty name selects the general question, as no movie has just been made.
        SetUpScreenSaver({});
        break;
    case CommandIds::EnvironmentSettingsMenu: {
        EnvironmentSettings dialog(this);
        dialog.RunModal();
        break;
    }
    case CommandIds::TerrainSettingsMenu: {
        Scene& scene = *Scene::Get();
        auto* terrain = static_cast<Terrain*>(scene.GetTerrain());
        if (terrain == nullptr) {
            break;
        }
        const Texture* current = terrain->GetGroundTexture();
        // Terrain without a ground texture starts the dialog with the name of the default one, so
        // the dialog is given a name in both cases.
        TerrainSettings dialog(this, current != nullptr ? current->GetName() : std::string(Terrain::DefaultTexture));
        if (dialog.RunModal() == Platform::DialogResult::Ok) {
            terrain->SetTexture(GetTexture(dialog.GetFile(), false));
            // The document is marked as modified only after the dialog is accepted; a cancel
            // changes neither the texture nor the mark.
            scene.SetModified(true);
        }
        break;
    }
    case CommandIds::SnapSettingsMenu:
    case CommandIds::ProgramSettingsMenu: {
        // Each dialog is a temporary that lives until its RunModal has returned. Both share what
        // follows: the interface is updated only on Ok, while the redraw is requested after a
        // cancel too.
        const int result =
            id == CommandIds::SnapSettingsMenu ? SnapSettings(this).RunModal() : ProgramSettings(this).RunModal();
        if (result == Platform::DialogResult::Ok) {
            UpdateUI();
        }
        if (viewport != nullptr) {
            viewport->redrawRequested = true;
        }
        break;
    }
    default:
        break;
    }
}

void AppWin::OnViewCommand(int32_t id) {
    // Categories are handled before the view is tested because they do not need one. The upper
    // bound is excluded here, which matches the last id in the handler table, FirstCategory +
    // CategoryCount - 1.
    if (id >= CommandIds::FirstCategory && id < CommandIds::FirstCategory + CategoryCount) {
        SelectCategory(id);
        return;
    }
    if (view == nullptr) {
        return;
    }
    switch (id) {
    case CommandIds::TopDown:
        view->SelectTopDown();
        break;
    case CommandIds::Perspective:
        view->SelectPerspective();
        break;
    case CommandIds::Walkthrough:
        view->StartWalkthrough();
        break;
    case CommandIds::ZoomToSelection:
        view->ZoomToSelection();
        break;
    case CommandIds::Print: {
        // The window's own printer string is handed over by reference, so a printer chosen for
        // this page is also the starting choice for the next one. The document's title becomes the
        // title of the print job.
        FramePrinter framePrinter(*this, printer, Scene::Get()->GetTitle());
        view->Print(framePrinter);
        break;
    }
    case CommandIds::CreateMovie:
        StartMovie();
        break;
    case CommandIds::ShowHide: {
        ShowHideDlg dialog(this);
        if (dialog.RunModal() == Platform::DialogResult::Ok) {
            UpdateUI();
        }
        if (viewport != nullptr) {
            viewport->redrawRequested = true;
        }
        break;
    }
    default:
        break;
    }
}

// Prints a picture file instead of the view. No view takes part, so this method itself makes the
// two calls of the printer interface: first the dialog, then, if it was accepted, the page.
void AppWin::PrintSavedScreenShot() {
    std::string path;
    if (!ScreenshotOpenDialog(path, this)) {
        return;
    }
    const std::unique_ptr<Platform::Bitmap> shot = Platform::LoadBitmapFile(Platform::HostPath(path));
    // A file that could not be loaded and one that gave an empty picture are reported alike,
    // before a print dialog is shown.
    if (shot == nullptr || shot->IsEmpty()) {
        App::Get().ErrorBox(StringId::ErrorOpening, path.c_str());
        return;
    }
    // Either kind of slash can separate the folders, so the job's title is what follows the last
    // of both: shots\pond.png gives pond.png. A path without a separator is used whole.
    const size_t separator = path.find_last_of("/\\");
    FramePrinter shotPrinter(*this, printer, separator == std::string::npos ? path : path.substr(separator + 1));
    if (shotPrinter.ShowPrintDialog()) {
        shotPrinter.PrintPage(*shot);
    }
}

// Makes a movie in steps that each can end it: a camera must exist, the dialog must be accepted,
// the recorder must be created and the realtime run must start. Up to the dialog nothing is
// changed; from the moment the recorder is attached, a failure has to be undone, which the last
// block does.
void AppWin::StartMovie() {
    Scene* scene = Scene::Get();
    if (scene == nullptr || scene->IsRealtime()) {
        return;
    }
    bool hasCamera = false;
    for (const Object* object : scene->GetObjectList().GetObjects()) {
        hasCamera = hasCamera || object->IsKindOf(ClassIds::RealtimeCamera);
    }
    if (!hasCamera) {
        if (App::Get().ShowPrompt(StringId::MovieNeedsCamera, nullptr,
                                  PromptFlags::YesNo | PromptFlags::IconQuestion) == PromptResult::Yes) {
            // Yes only selects the tool for adding a camera. The movie is not continued from here;
            // the user gives the command again once a camera is placed.
            scene->SetToolOf(ClassIds::AddRealtimeCameraTool);
        }
        return;
    }
    // Both lists are filled in the same pass, so an index into the names shown by the dialog is
    // also the index of the camera.
    std::vector<RealtimeCamera*> cameras;
    std::vector<std::string> names;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (auto* camera = dynamic_cast<RealtimeCamera*>(object)) {
            cameras.push_back(camera);
            names.push_back(camera->GetName());
        }
    }
    // The view may take the whole window while the panels are hidden; no more than the screen.
    const Platform::Rect client = GetClientRect();
    const Platform::Rect screen = Platform::GetScreenRect();
    MovieDlg dialog(this, names,
                    {std::min(client.Width(), screen.Width()), std::min(client.Height(), screen.Height())});
    // The index is tested for being negative before it is converted to size_t, where a negative
    // value would become a very large one.
    if (dialog.RunModal() != Platform::DialogResult::Ok || dialog.GetCameraIndex() < 0 ||
        size_t(dialog.GetCameraIndex()) >= cameras.size()) {
        return;
    }
    const MovieSize size = dialog.GetSize();
    Settings* settings = App::Get().GetSettings();
    if (settings != nullptr) {
        settings->rtCameraIndex = dialog.GetCameraIndex();
    }
    // All cameras are stopped, not just the chosen one, before the path for the movie is made.
    for (size_t i = 0; i < cameras.size(); ++i) {
        cameras[i]->SetPlaying(false);
    }
    // The path is a member because the recorder's setup takes only a plain pointer to it. It must
    // stay alive after this method returns, while the realtime run goes on.
    moviePath = std::make_unique<RealtimeCameraPath>(*cameras[size_t(dialog.GetCameraIndex())]);
    MovieRecorderSetup setup;
    setup.fileName = dialog.GetFileName();
    setup.width = size.width;
    setup.height = size.height;
    if (settings != nullptr) {
        setup.codec = settings->movieCodec;
        setup.quality = settings->movieQuality;
    }
    setup.camera = moviePath.get();
    setup.frames = MovieCapture::Create(Device::GetCurrent(), size.width, size.height);
    setup.services = &scene->GetServices();
    std::string reason;
    // The setup is moved into the recorder, so it must not be used afterwards. If no frame capture
    // could be created, the recorder is not attempted and the reason stays empty, which the log
    // message below turns into a text of its own.
    std::unique_ptr<MovieRecorder> recorder =
        setup.frames != nullptr ? MovieRecorder::Create(std::move(setup), reason) : nullptr;
    if (recorder == nullptr) {
        App::Get().Log("AppWin::StartMovie: the movie %s cannot be made: %s", dialog.GetFileName().c_str(),
                       reason.empty() ? "no screen capture" : reason.c_str());
        App::Get().ShowPrompt(StringId::MovieWriteFailed, dialog.GetFileName().c_str(),
                              PromptFlags::Ok | PromptFlags::IconError);
        return;
    }
    // The scene takes ownership in the next line. This plain pointer is kept for the clean-up
    // below and is valid only until the scene's recorder is replaced.
    MovieRecorder* attached = recorder.get();
    scene->SetMovieRecorder(std::move(recorder));
    // The size is set before the realtime run starts and cleared again if the start fails.
    movieSize = {size.width, size.height};
    if (!scene->StartRealtime()) {
        // The lightmaps were cancelled: no movie, and nothing left of it.
        movieSize = {};
        // The order matters: the name is copied while the recorder still exists, the recorder
        // closes its file, the scene lets go of it, and only then is the file deleted. Layout
        // comes last, when the movie size has been cleared.
        const std::string fileName = attached->GetFileName();
        attached->Close();
        scene->SetMovieRecorder(nullptr);
        Platform::DeleteFile(fileName);
        Layout();
    }
}

void AppWin::SetUpScreenSaver(const std::string& movieFile) {
    // No desktop lets a program make a movie its screen saver: after the question, the user learns so.
    // The question for a movie just made names it instead of asking the user to make one.
    const size_t slash = movieFile.find_last_of('/');
    // Only the file's name appears in the question: garden/walk.avi becomes walk.avi, and a name
    // without a slash stays whole. The last slash is skipped by the + 1.
    const std::string name = slash == std::string::npos ? movieFile : movieFile.substr(slash + 1);
    const int question = movieFile.empty() ? StringId::ScreenSaverQuestion : StringId::MovieScreenSaverQuestion;
    if (App::Get().ShowPrompt(question, movieFile.empty() ? nullptr : name.c_str(),
                              PromptFlags::YesNo | PromptFlags::IconQuestion) == PromptResult::Yes) {
        // Shown only after a Yes. With No the method ends without a further message.
        App::Get().ShowPrompt(StringId::ScreenSaverFailed, nullptr, PromptFlags::Ok | PromptFlags::IconWarning,
                              LoadString(StringId::ScreenSaverNoWay));
    }
}

void AppWin::OnHelpCommand(int32_t id) {
    // No help command runs during a realtime run. The scene is used without a null test because
    // ExecuteCommand has made it.
    if (Scene::Get()->IsRealtime()) {
        return;
    }
    switch (id) {
    case CommandIds::ContextHelp:
        Scene::Get()->ShowContextHelp();
        break;
    case CommandIds::HelpContents:
        GetHelp().Show(Platform::HelpPage::Contents);
        break;
    case CommandIds::HelpIndex:
        GetHelp().Show(Platform::HelpPage::Index);
        break;
    case CommandIds::HelpSearch:
        // The search page opens with an empty query.
        GetHelp().Show(Platform::HelpPage::Search);
        break;
    case CommandIds::TechnicalSupport: {
        const std::string contact = MachineSetting(SupportContactValue, DefaultSupportContact);
        // The contact comes from a setting, so it is checked before it is shown. One that fails is
        // written to the log, and the user gets a different message without it.
        if (Platform::IsPlaceholderAddress(contact)) {
            App::Get().Log("AppWin::OnHelpCommand: the support contact \"%s\" is no address to write to",
                           contact.c_str());
            App::Get().ShowPrompt(StringId::SupportUnset, nullptr, PromptFlags::IconInformation);
            break;
        }
        App::Get().ShowPrompt(StringId::WriteToSupport, contact.c_str(), PromptFlags::IconInformation);
        break;
    }
    case CommandIds::Website: {
        const std::string address = GetWebsiteAddress();
        // The setting must both have the form of a web address and pass the address check before
        // it goes to the desktop.
        if (!IsWebAddress(address) || Platform::IsPlaceholderAddress(address)) {
            App::Get().Log("AppWin::OnHelpCommand: the website setting \"%s\" is no address to open", address.c_str());
            App::Get().ShowPrompt(StringId::WebsiteUnset, nullptr, PromptFlags::IconInformation);
            break;
        }
        // The program stays as it is; the browser comes up beside it.
        // The answer may come after this window is gone (a browser slow to give up).
        const bool started = Platform::ShellOpen(address, [address](bool opened) {
            // The callback holds its own copy of the address, since it may run after this method
            // has returned. It reports only a failure, and only if there is still a window to show
            // it.
            if (AppWin* window = AppWin::Get(); window != nullptr && !opened) {
                window->PostNotice(StringId::WebsiteNotShown, address);
            }
        });
        // A browser that could not be started at all is reported here at once; one that started
        // but did not open the page is reported by the callback above.
        if (!started) {
            App::Get().ShowPrompt(StringId::WebsiteNotShown, address.c_str(), PromptFlags::IconInformation);
        }
        break;
    }
    case CommandIds::About:
        ShowAbout();
        break;
    default:
        break;
    }
}

void AppWin::ShowHelpTopic(int32_t topic) {
    const Scene* scene = Scene::Get();
    // Unlike OnHelpCommand, this allows for there being no scene, in which case the topic is
    // shown.
    if (scene != nullptr && scene->IsRealtime()) {
        return;
    }
    GetHelp().ShowTopic(topic);
}

Platform::HelpBook& AppWin::GetHelp() {
    // The book is made on the first request and kept for later ones, so the install folder is
    // looked up only once.
    if (help == nullptr) {
        std::string folder = Platform::HostPath(InstallFolder());
        // The folder must end in a slash before the help folder's name is added: /opt/garden
        // becomes /opt/garden/help. The empty test also keeps back() from being called on an empty
        // string.
        if (folder.empty() || folder.back() != '/') {
            folder += '/';
        }
        help = std::make_unique<Platform::HelpBook>(folder + HelpFolder);
        // The notice captures this window. The book that holds it is a member of the same window.
        help->SetNotShownNotice([this](const std::string& file) { PostNotice(StringId::HelpNotShown, file); });
    }
    return *help;
}

void AppWin::ShowAbout() {
    AboutBox box;
    box.DoModal(this);
}
