// The App's undo stack: made on the document floor, where commands live.
#include "core/App.h"
#include "document/UndoStack.h"

// Makes the App's undo stack on first use and hands the undo calls on to it. Pushing, undoing and
// redoing create the stack when needed; the name queries and ClearUndo do not, and before then
// give null or do nothing.
UndoStack& App::GetUndoStack() {
    if (!undoStack) {
        undoStack =
            std::unique_ptr<UndoStack, void (*)(UndoStack*)>(new UndoStack, [](UndoStack* stack) { delete stack; });
    }
    return *undoStack;
}

void App::PushCommand(std::unique_ptr<Command> command) { GetUndoStack().PushCommand(std::move(command)); }

void App::Undo() { GetUndoStack().Undo(); }

void App::Redo() { GetUndoStack().Redo(); }

const char* App::GetUndoName() const { return undoStack ? undoStack->GetUndoName() : nullptr; }

const char* App::GetRedoName() const { return undoStack ? undoStack->GetRedoName() : nullptr; }

void App::ClearUndo() {
    if (undoStack) {
        undoStack->ClearUndo();
    }
}
