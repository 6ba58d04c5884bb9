// The stack of done and undone commands. The undo index names the command that Undo would revert;
// the commands above it are the redo tail, which a new push cuts off. There is no limit on the number
// of commands.
#pragma once

#include "core/AppServices.h"
#include "document/Command.h"

#include <memory>
#include <vector>

class UndoStack final : public UndoService {
public:
    // The document's stack, which the App owns and forwards its undo calls to; made on first use.
    static UndoStack& Get();

    // Cuts off the redo tail, appends the command and does it; the scene then redraws, and is marked
    // modified when the command modifies the document.
    void PushCommand(std::unique_ptr<Command>&& command) override;
    void Undo() override;
    void Redo() override;
    // The names for the Edit menu; null when there is nothing to undo or redo.
    const char* GetUndoName() const override;
    const char* GetRedoName() const override;
    // Deletes every command (new and opened documents).
    void ClearUndo() override;

    int32_t GetUndoIndex() const { return undoIndex; }
    int32_t GetCount() const { return static_cast<int32_t>(commands.size()); }

private:
    std::vector<std::unique_ptr<Command>> commands;
    int32_t undoIndex = -1;
};
