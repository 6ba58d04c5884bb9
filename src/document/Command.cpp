// The command base and the undo stack.
#include "document/Command.h"

#include "core/App.h"
#include "document/DocumentStrings.h"
#include "document/Object.h"
#include "document/SceneHost.h"
#include "document/UndoStack.h"

Command::Command(int nameId) : name(DocumentStringFirstPart(nameId)) {}

namespace {

// Every program that can make a command has the stack to push it on from the start, so that the App's
// undo calls, which the core answers, always reach it.
[[maybe_unused]] const bool s_undoStackInstalled = (UndoStack::Get(), true);

void Redraw(bool modifies, bool redraw) {
    if (SceneHost* host = GetSceneHost()) {
        if (redraw) {
            host->SetRedraw();
        }
        host->SetModified(modifies);
    }
}

} // namespace

UndoStack& UndoStack::Get() {
    App& app = App::Get();
    if (app.GetUndoService() == nullptr) {
        app.SetUndoService(std::make_unique<UndoStack>());
    }
    // Only the document installs an undo service.
    return static_cast<UndoStack&>(*app.GetUndoService());
}

void UndoStack::PushCommand(std::unique_ptr<Command>&& command) {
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
