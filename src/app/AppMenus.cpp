// What the menus show.
#include "app/AppMenus.h"

#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/Object.h"
#include "platform/widgets/Menu.h"

// The selection is scanned once to gather facts in an EditCommandState, and the point-edit mode
// then masks them. ApplyEditCommandState carries the finished flags to a menu and decides nothing
// itself. The text, menu-walk and path helpers work from their arguments alone and share no state.
EditCommandState GetEditCommandState(const std::vector<Object*>& selected, bool pointMode, bool canPaste) {
    EditCommandState state;
    int32_t topLevel = 0;
    for (const Object* object : selected) {
        state.deleteSelection = true;
        state.regionOrder = state.regionOrder || object->IsKindOf(ClassIds::Region);
        const bool inGroup = object->GetGroup().Index != -1;
        // One selected group outside any other group is enough; nested groups neither enable
        // Ungroup nor block it.
        state.ungroup = state.ungroup || (object->IsKindOf(ClassIds::Group) && !inGroup);
        if (object->IsTopLevel()) {
            ++topLevel;
        }
    }
    // Read before any masking; deleteSelection itself is never masked, so Delete survives point
    // mode.
    state.cutCopy = state.deleteSelection && !pointMode;
    state.paste = canPaste && !pointMode;
    state.regionOrder = state.regionOrder && !pointMode;
    // Two top-level objects selected with a third that is not still count 2, so Group stays
    // enabled.
    state.group = topLevel >= 2 && !pointMode;
    state.ungroup = state.ungroup && !pointMode;
    return state;
}

void ApplyEditCommandState(Platform::Menu& menu, const EditCommandState& state) {
    using namespace CommandIds;
    menu.EnableCommand(Cut, state.cutCopy);
    menu.EnableCommand(Copy, state.cutCopy);
    menu.EnableCommand(Paste, state.paste);
    menu.EnableCommand(BringToTop, state.regionOrder);
    menu.EnableCommand(SendToBottom, state.regionOrder);
    menu.EnableCommand(Delete, state.deleteSelection);
    menu.EnableCommand(Group, state.group);
    menu.EnableCommand(Ungroup, state.ungroup);
}

// A null name leaves "&Undo " followed directly by the tab and shortcut.
std::string UndoMenuText(const char* name) { return std::string("&Undo ") + (name ? name : "") + "\tCtrl+Z"; }

std::string RedoMenuText(const char* name) { return std::string("&Redo ") + (name ? name : "") + "\tCtrl+Shift+Z"; }

void ForEachCommandItem(Platform::Menu& menu, const std::function<void(int32_t command)>& visit) {
    for (size_t i = 0; i < menu.GetCount(); ++i) {
        Platform::MenuItem& item = menu.GetItem(i);
        // An item with a pop-up is only descended into; its own command, if set, is not visited.
        if (item.subMenu != nullptr) {
            ForEachCommandItem(*item.subMenu, visit);
        } else if (!item.separator && item.command != 0) {
            visit(item.command);
        }
    }
}

std::string FileNameOfPath(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    // "a/b\c.x" gives "c.x", and a path ending in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
