// What the menus show: which edit commands the selection allows, the Undo and Redo texts, and the walk
// over a menu that greys the commands the program cannot run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Object;

namespace Platform {
class Menu;
}

namespace MenuCommands {
constexpr int32_t New = 57600;
constexpr int32_t Open = 57601;
constexpr int32_t Save = 57603;
constexpr int32_t SaveAs = 57604;
constexpr int32_t PrintSetup = 57606;
constexpr int32_t Print = 57607;
constexpr int32_t FirstRecentFile = 57616;
constexpr int32_t LastRecentFile = 57631;
constexpr int32_t Exit = 57665;
constexpr int32_t Undo = 57643;
constexpr int32_t Redo = 57644;
constexpr int32_t Cut = 57635;
constexpr int32_t Copy = 57634;
constexpr int32_t Paste = 57637;
constexpr int32_t Delete = 3000;
constexpr int32_t SelectAll = 3001;
constexpr int32_t SelectNone = 3002;
constexpr int32_t BringToTop = 3003;
constexpr int32_t SendToBottom = 3004;
constexpr int32_t Group = 1229;
constexpr int32_t Ungroup = 1230;
constexpr int32_t Dimensions = 1401;
constexpr int32_t GridSnap = 1402;
constexpr int32_t AngleSnap = 1403;
constexpr int32_t TopDown = 2200;
constexpr int32_t Perspective = 2201;
constexpr int32_t Walkthrough = 2202;
constexpr int32_t ShowHide = 1400;
constexpr int32_t CreateMovie = 3107;
constexpr int32_t PrintScreenShot = 3136;
constexpr int32_t WelcomeMenu = 3157;
constexpr int32_t OpenSample = 3158;
constexpr int32_t SnapSettingsMenu = 1404;
constexpr int32_t Wallpaper = 1405;
constexpr int32_t ScreenSaver = 1406;
constexpr int32_t TerrainSettingsMenu = 1407;
constexpr int32_t EnvironmentSettingsMenu = 3152;
constexpr int32_t ProgramSettingsMenu = 3154;
constexpr int32_t PondWizard = 3141;
constexpr int32_t HouseWizard = 3142;
constexpr int32_t GardenWizard = 3143;
constexpr int32_t ContextHelp = 3165;
constexpr int32_t HelpContents = 3161;
constexpr int32_t HelpSearch = 3163;
constexpr int32_t HelpIndex = 57666;
constexpr int32_t TechnicalSupport = 3171;
constexpr int32_t Website = 3173;
constexpr int32_t About = 57664;
} // namespace MenuCommands

// The question before a command replaces or closes a modified document.
constexpr int32_t SaveChangesString = 3501;

// The edit commands that the selection allows.
struct EditCommandState {
    bool cutCopy = false; // Cut and Copy
    bool paste = false;
    bool regionOrder = false; // Bring to top and Send to bottom
    bool deleteSelection = false;
    bool group = false;
    bool ungroup = false;
};

// Cut and Copy want a selection, Paste the program's clipboard format; Bring to top and Send to bottom a
// selected region; Group two selected objects that belong to no group; Ungroup a selected group that is
// not itself in a group. In the point-edit mode only Delete stays (it deletes the selected points).
EditCommandState GetEditCommandState(const std::vector<Object*>& selected, bool pointMode, bool canPaste);
// Greys or enables the edit commands of a menu.
void ApplyEditCommandState(Platform::Menu& menu, const EditCommandState& state);

// "&Undo %s\tCtrl+Z" and "&Redo %s\tCtrl+Shift+Z" with the command's name, empty for none.
std::string UndoMenuText(const char* name);
std::string RedoMenuText(const char* name);

// Calls the function with every command item of the menu and its pop-ups.
void ForEachCommandItem(Platform::Menu& menu, const std::function<void(int32_t command)>& visit);

// The document's name for the title: the file name without its folder (either kind of slash).
std::string FileNameOfPath(const std::string& path);
