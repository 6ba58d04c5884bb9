// What the menus show: which edit commands the selection allows, the Undo and Redo texts, and the walk
// over a menu that greys the commands the program cannot run.
#pragma once

#include "document/CommandIds.h"
#include "document/Forward.h"
#include "platform/widgets/Forward.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
