// The stack of done and undone commands. The undo index names the command that Undo would revert;
// the commands above it are the redo tail, which a new push cuts off. There is no limit on the number
// of commands.
#pragma once

#include "document/Command.h"

#include <memory>
#include <vector>

class UndoStack {
public:
    // Cuts off the redo tail, appends the command and does it; the scene then redraws, and is marked
    // modified when the command modifies the document.
    void PushCommand(std::unique_ptr<Command> command);
    void Undo();
    void Redo();
    // The names for the Edit menu; null when there is nothing to undo or redo.
    const char* GetUndoName() const;
    const char* GetRedoName() const;
    // Deletes every command (new and opened documents).
    void ClearUndo();

    int32_t GetUndoIndex() const { return undoIndex; }
    int32_t GetCount() const { return static_cast<int32_t>(commands.size()); }

private:
    std::vector<std::unique_ptr<Command>> commands;
    int32_t undoIndex = -1;
};
