// The command base and the undo stack.
#include "document/Command.h"

#include "document/DocumentStrings.h"
#include "document/Object.h"
#include "document/SceneHost.h"
#include "document/UndoStack.h"

Command::Command(int nameId) : name(DocumentStringFirstPart(nameId)) {}

namespace {

void Redraw(bool modifies, bool redraw) {
    if (SceneHost* host = GetSceneHost()) {
        if (redraw) {
            host->SetRedraw();
        }
        host->SetModified(modifies);
    }
}

} // namespace

void UndoStack::PushCommand(std::unique_ptr<Command> command) {
    if (command == nullptr) {
        return;
    }
    commands.resize(static_cast<size_t>(undoIndex + 1));
    commands.push_back(std::move(command));
    undoIndex = static_cast<int32_t>(commands.size()) - 1;
    Command& pushed = *commands.back();
    pushed.Do();
    Redraw(pushed.Modifies(), false);
}

void UndoStack::Undo() {
    if (undoIndex < 0) {
        return;
    }
    Command& command = *commands[static_cast<size_t>(undoIndex)];
    --undoIndex;
    command.Undo();
    Redraw(command.Modifies(), true);
}

void UndoStack::Redo() {
    if (undoIndex + 1 >= static_cast<int32_t>(commands.size())) {
        return;
    }
    ++undoIndex;
    Command& command = *commands[static_cast<size_t>(undoIndex)];
    command.Do();
    Redraw(command.Modifies(), true);
}

const char* UndoStack::GetUndoName() const {
    return undoIndex >= 0 ? commands[static_cast<size_t>(undoIndex)]->GetName().c_str() : nullptr;
}

const char* UndoStack::GetRedoName() const {
    const size_t next = static_cast<size_t>(undoIndex + 1);
    return next < commands.size() ? commands[next]->GetName().c_str() : nullptr;
}

void UndoStack::ClearUndo() {
    commands.clear();
    undoIndex = -1;
}
